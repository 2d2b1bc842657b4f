#include "services/WebPage.h"

#include <zlib.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace services {
namespace {

// What the build folder holds; anything else is not served.
const std::map<std::string, std::string>& Types() {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
    };
    return types;
}

constexpr uintmax_t kMaxFile = 256u << 20;

std::string Gzip(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string();
}

bool AcceptsGzip(const HttpRequest& req) {
    std::string accepted = req.get_header_value("Accept-Encoding");
    for (char& c : accepted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = accepted.find("gzip");
    if (at == std::string::npos) return false;
    // "gzip;q=0" refuses it.
    const size_t end = accepted.find(',', at);
    const std::string item = accepted.substr(at, end == std::string::npos ? end : end - at);
    const size_t q = item.find("q=");
    return q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0;
}

// A file as served: read once per change of its size or time, its gzip made once.
struct Served {
    std::string tag;
    std::string plain;
    std::string gzipped;
};

class Folder {
public:
    explicit Folder(std::filesystem::path root) : root_(std::move(root)) {}

    // The file by its bare name, or nothing when there is none of a served type.
    std::shared_ptr<const Served> Get(const std::string& name) {
        if (name.empty() || name.find('/') != std::string::npos || name.front() == '.')
            return nullptr;
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || !Types().count(name.substr(dot))) return nullptr;
        const std::filesystem::path path = root_ / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        const auto time = std::filesystem::last_write_time(path, ec);
        if (ec || size > kMaxFile) return nullptr;
        std::ostringstream tag;
        tag << '"' << std::hex << size << '-'
            << std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()
            << '"';
        std::lock_guard lock(mutex_);
        auto& kept = files_[name];
        if (kept && kept->tag == tag.str()) return kept;
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return nullptr;
        auto served = std::make_shared<Served>();
        served->tag = tag.str();
        served->gzipped = Gzip(content);
        served->plain = std::move(content);
        kept = served;
        return served;
    }

private:
    const std::filesystem::path root_;
    std::mutex mutex_;  // guards files_
    std::map<std::string, std::shared_ptr<const Served>> files_;
};

}  // namespace

void ServeWebPage(HttpRouter& routes, const std::filesystem::path& root) {
    auto folder = std::make_shared<Folder>(root);
    routes.Get("/play", [](const HttpRequest&, HttpResponse& res) { res.set_redirect("/play/", 301); });
    routes.Get(R"(/play/([^/]*))", [folder](const HttpRequest& req, HttpResponse& res) {
        const std::string name = req.matches[1].empty() ? "cardivo.html" : req.matches[1];
        const std::shared_ptr<const Served> file = folder->Get(name);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain; charset=utf-8");
            return;
        }
        // The page's threads share memory, which browsers allow only in an isolated page.
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        res.set_header("Cross-Origin-Resource-Policy", "same-origin");
        res.set_header("X-Content-Type-Options", "nosniff");
        // Kept, but checked on every load: a new build is seen at once, an unchanged one is 304.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("ETag", file->tag);
        res.set_header("Vary", "Accept-Encoding");
        if (req.get_header_value("If-None-Match") == file->tag) {
            res.status = 304;
            return;
        }
        const std::string& type = Types().at(name.substr(name.rfind('.')));
        if (!file->gzipped.empty() && AcceptsGzip(req)) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(file->gzipped, type);
        } else {
            res.set_content(file->plain, type);
        }
    });
}

}  // namespace services
