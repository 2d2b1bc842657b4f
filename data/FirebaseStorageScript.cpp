#include "data/FirebaseStorageScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Pictures.h"
#include "data/Transport.h"
#include "kit/Constants.h"

namespace {

constexpr size_t kMaxPicture = 16u << 20;
constexpr size_t kMaxVideo = 64u << 20;
constexpr size_t kMaxPriceList = 64u << 10;

std::string Extension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

size_t LimitFor(const std::string& fileName) {
    const std::string ext = Extension(fileName);
    if (ext == "mp4") return kMaxVideo;
    if (ext.empty()) return kMaxPriceList;
    return kMaxPicture;
}

// A price list: one decimal price per line.
std::string WhyNotAPriceList(const std::string& bytes) {
    size_t start = 0;
    int line = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view text(bytes.data() + start, end - start);
        if (text.ends_with('\r')) text.remove_suffix(1);
        ++line;
        if (text.empty() || text.size() > 9 ||
            text.find_first_not_of("0123456789") != std::string_view::npos)
            return "line " + std::to_string(line) + " is no price";
        start = end + 1;
    }
    return line == 0 ? "the price list is empty" : "";
}

// Writes the bytes next to `path` under a temporary name, flushes them, and renames them over
// `path`. On failure nothing is left behind.
bool StoreWhole(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".download-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : savedErrno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Lowers the count however the download routine ends, also when it is stopped.
struct Downloading {
    Downloading() { ++FirebaseStorageScript::filesDownloading; }
    ~Downloading() { --FirebaseStorageScript::filesDownloading; }
    Downloading(const Downloading&) = delete;
    Downloading& operator=(const Downloading&) = delete;
};

}  // namespace

void FirebaseStorageScript::OnEnable() {
    std::error_code ec;
    std::filesystem::create_directories(Constants::RESOURCES_PATH + "/Resources", ec);
    if (ec)
        engine::Log::Error("Cannot create " + Constants::RESOURCES_PATH +
                           "/Resources: " + ec.message());
}

std::string FirebaseStorageScript::WhyRefused(const std::string& fileName,
                                              const std::string& bytes) {
    const size_t limit = LimitFor(fileName);
    if (bytes.size() > limit)
        return "it is larger than " + std::to_string(limit) + " bytes";
    const std::string ext = Extension(fileName);
    if (ext.empty()) return WhyNotAPriceList(bytes);
    if (ext == "mp4")
        return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0 ? "" : "it is no MP4 video";
    const bool png = bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    const bool jpeg = bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    if (ext == "png" && !png) return "it is no PNG picture";
    if ((ext == "jpg" || ext == "jpeg") && !jpeg) return "it is no JPEG picture";
    if (ext != "png" && ext != "jpg" && ext != "jpeg") return "a ." + ext + " file is not taken";
    std::string why;
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    if (!engine::DecodeImage(data, &why)) return "the picture does not decode: " + why;
    return "";
}

engine::Routine FirebaseStorageScript::DownloadFile(ResourcesGame::MyResource resource) {
    Downloading counted;
    const std::string local = resource.PathLocal();
    const std::string fileName = resource.fileName;
    // The address is looked up on the worker: our own services may still be starting.
    std::shared_ptr<const online::Call> call = online::Transport::Send(
        [resource, fileName] {
            online::HttpRequest request;
            request.url = resource.PathServer();
            request.limits.total = std::chrono::seconds(60);
            request.limits.maxBody = LimitFor(fileName);
            return request;
        },
        online::Retry::AFewTimes,
        [local, fileName](online::HttpResponse& response) {
            if (!response.arrived) return;
            if (response.status != 200) {
                response.error = "status " + std::to_string(response.status);
            } else if (std::string why = WhyRefused(fileName, response.body); !why.empty()) {
                response.error = why;
            } else {
                StoreWhole(local, response.body, response.error);
            }
            response.body.clear();
        });
    co_await engine::NextFrame();
    while (!call->Done()) co_await engine::NextFrame();
    const online::HttpResponse& response = call->response();
    if (!response.arrived || !response.error.empty()) {
        engine::Log::Warning("Download of " + resource.pathRelativeFolder + fileName +
                             " failed: " + response.error);
    } else {
        engine::Log::Info("Downloaded " + resource.pathRelativeFolder + fileName);
    }
}
