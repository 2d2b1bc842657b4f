#include "services/ByteRanges.h"

#include <charconv>

namespace services {
namespace {

std::optional<size_t> Number(std::string_view text) {
    size_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::pair<size_t, size_t>> ByteRange(std::string_view header, size_t size) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit) return std::nullopt;
    const std::string_view asked = header.substr(kUnit.size());
    const size_t dash = asked.find('-');
    if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos)
        return std::nullopt;
    const std::string_view from = asked.substr(0, dash), to = asked.substr(dash + 1);
    if (from.empty()) {
        // The last `to` bytes.
        const std::optional<size_t> last = Number(to);
        if (!last) return std::nullopt;
        if (*last == 0 || size == 0) return std::pair{size, size};
        return std::pair{size - std::min(*last, size), size - 1};
    }
    const std::optional<size_t> first = Number(from);
    if (!first) return std::nullopt;
    const std::optional<size_t> last = to.empty() ? std::nullopt : Number(to);
    if (!to.empty() && (!last || *last < *first)) return std::nullopt;
    if (*first >= size) return std::pair{size, size};
    return std::pair{*first, last ? std::min(*last, size - 1) : size - 1};
}

void ServeBytes(const HttpRequest& req, HttpResponse& res, std::string bytes,
                const std::string& contentType) {
    res.set_header("Accept-Ranges", "bytes");
    const std::string asked = req.get_header_value("Range");
    const auto range = asked.empty() ? std::nullopt : ByteRange(asked, bytes.size());
    if (!range) {
        res.status = 200;
        return res.set_content(std::move(bytes), contentType);
    }
    const std::string size = std::to_string(bytes.size());
    if (range->first >= bytes.size()) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + size);
        return res.set_content("", contentType);
    }
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                        std::to_string(range->second) + "/" + size);
    res.set_content(bytes.substr(range->first, range->second - range->first + 1), contentType);
}

}  // namespace services
