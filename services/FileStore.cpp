#include "services/FileStore.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "services/BadRequest.h"

namespace services {
namespace {

constexpr size_t kMaxFilePath = 1024;

void CheckRelative(std::string_view relative) {
    if (relative.empty()) throw BadRequest("no file named");
    if (relative.size() > kMaxFilePath) throw BadRequest("file path too long");
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, which is the size, finds an empty part and throws.
    while (start <= relative.size()) {
        const size_t slash = relative.find('/', start);
        const std::string_view part = relative.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading dot covers "." and ".." and hidden files alike.
        if (part.empty() || part.front() == '.') throw BadRequest("bad file path");
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7F)
                throw BadRequest("bad character in file path");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
}

}  // namespace

FileStore::FileStore(std::filesystem::path root, Filler fill) : fill_(std::move(fill)) {
    // canonical() fails on a path that does not exist, so the folder is made first.
    std::filesystem::create_directories(root);
    root_ = std::filesystem::canonical(root);
}

std::string FileStore::ContentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext.empty()) return "text/plain; charset=utf-8";  // the price lists
    return "application/octet-stream";
}

std::optional<FileStore::File> FileStore::Read(std::string_view relative) const {
    CheckRelative(relative);
    std::call_once(filled_, [this] {
        if (!fill_) return;
        try {
            fill_(root_, cancelled_);
        } catch (const std::exception& e) {
            // The store still serves what it has; the catalogue is tried again on the next start.
            engine::Log::Error(std::string("the file store could not be stocked: ") + e.what());
        }
    });
    std::error_code ec;
    const auto full =
        std::filesystem::weakly_canonical(root_ / std::filesystem::path(relative), ec);
    if (ec) return std::nullopt;
    // A link inside the folder must not lead out of it.
    const auto [rootEnd, fullIt] =
        std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
    if (rootEnd != root_.end()) throw BadRequest("file path leaves the store");
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream body;
    body << in.rdbuf();
    return File{ContentType(full), std::move(body).str()};
}

}  // namespace services
