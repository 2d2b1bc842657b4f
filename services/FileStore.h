#pragma once
// The file store: files under one folder, served read-only by relative path. A path that could
// reach outside the folder (dot segments, links out of it) is refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class FileStore {
public:
    explicit FileStore(std::filesystem::path root);

    struct File {
        std::string contentType;
        std::string body;
    };
    // The file at `relative` ("Backs/Back_1.png"); none when absent. Throws BadRequest for a
    // path that is not a plain relative file path.
    std::optional<File> Read(std::string_view relative) const;
    const std::filesystem::path& Root() const { return root_; }

    static std::string ContentType(const std::filesystem::path& file);

private:
    std::filesystem::path root_;  // canonical
};

}  // namespace services
