#pragma once
// Things that are not a plain file of ours, put where the game expects one: a FIFO (which would
// block a reader for good), a link to /dev/zero (which never ends), a folder, and a file over
// the reader's size limit.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace harness {

enum class UnusualFile { Fifo, DevZeroLink, Folder, OverSize };

struct UnusualFileCase {
    UnusualFile kind;
    const char* label;
    const char* reason;  // what the refusal says
};

inline const std::vector<UnusualFileCase>& UnusualFileCases() {
    static const std::vector<UnusualFileCase> cases = {
        {UnusualFile::Fifo, "FIFO", "is a FIFO, not a regular file"},
        {UnusualFile::DevZeroLink, "link to /dev/zero", "is a character device, not a regular file"},
        {UnusualFile::Folder, "folder", "is a folder, not a regular file"},
        {UnusualFile::OverSize, "over-size file", "is larger than"},
    };
    return cases;
}

// Replaces whatever is at `path`; an over-size file gets `limit` + 1 bytes of `fill`.
inline void MakeUnusualFile(UnusualFile kind, const std::string& path, size_t limit,
                            char fill = 'x') {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
        case UnusualFile::Fifo: ::mkfifo(path.c_str(), 0644); break;
        case UnusualFile::DevZeroLink: std::filesystem::create_symlink("/dev/zero", path, ec); break;
        case UnusualFile::Folder: std::filesystem::create_directory(path, ec); break;
        case UnusualFile::OverSize: {
            std::ofstream out(path, std::ios::binary);
            std::string block(64 << 10, fill);
            for (size_t left = limit + 1; left > 0;) {
                size_t n = std::min(left, block.size());
                out.write(block.data(), static_cast<std::streamsize>(n));
                left -= n;
            }
            break;
        }
    }
}

}  // namespace harness
