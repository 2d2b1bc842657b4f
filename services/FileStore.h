#pragma once
// The file store: files under one folder, served read-only by relative path. A path that could
// reach outside the folder (dot segments, links out of it) is refused.
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class FileStore {
public:
    using Filler =
        std::function<void(const std::filesystem::path& root, const std::atomic<bool>& cancelled)>;
    // `fill` stocks the folder when the first file is asked for (painting takes a while, and
    // a server that never serves a file should not pay for it); that read and those beside it
    // wait for it.
    explicit FileStore(std::filesystem::path root, Filler fill = {});
    // Makes a running fill stop early, for a quick shutdown.
    void Cancel() { cancelled_ = true; }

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
    Filler fill_;
    mutable std::once_flag filled_;
    std::atomic<bool> cancelled_ = false;
};

}  // namespace services
