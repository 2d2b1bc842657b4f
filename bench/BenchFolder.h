#pragma once
// A benchmark's own temporary folder: unique to the run, so two runs on one machine never share
// one, and removed with everything in it when it goes.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

class BenchFolder {
public:
    explicit BenchFolder(const std::string& what) {
        std::string name =
            (std::filesystem::temp_directory_path() / ("cardivo-bench-" + what + "-XXXXXX")).string();
        if (!mkdtemp(name.data())) throw std::runtime_error("no temporary folder for " + what);
        path_ = name;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Emptied, for a run that starts afresh.
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::string path_;
};

}  // namespace bench
