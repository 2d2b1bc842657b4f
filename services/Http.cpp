#include "services/Http.h"

#include <strings.h>

#include "engine/Log.h"
#include "services/HttpReplies.h"

namespace services {

bool Caseless::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string HttpRequest::get_header_value(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string HttpRequest::get_param_value(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void HttpResponse::set_header(const std::string& name, const std::string& value) {
    headers.erase(name);
    headers.emplace(name, value);
}

std::string HttpResponse::get_header_value(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void HttpResponse::set_content(std::string content, const std::string& contentType) {
    body = std::move(content);
    set_header("Content-Type", contentType);
}

void HttpResponse::set_redirect(const std::string& location, int code) {
    set_header("Location", location);
    status = code;
}

void HttpRouter::Add(const std::string& method, const std::string& pattern, HttpHandler h) {
    const auto plain = [](std::string_view text) {
        return text.find_first_of(".[]{}()*+?^$|\\") == std::string_view::npos;
    };
    Route route{static_cast<int>(names_.size()), Route::Kind::Pattern, {}, {}, std::move(h)};
    if (plain(pattern)) {
        route.kind = Route::Kind::Exact;
        route.text = pattern;
    } else if (pattern.ends_with(".*") && plain(std::string_view(pattern).substr(0, pattern.size() - 2))) {
        route.kind = Route::Kind::Prefix;
        route.text = pattern.substr(0, pattern.size() - 2);
    } else {
        route.pattern = std::regex(pattern);
    }
    routes_[method].push_back(std::move(route));
    names_.push_back(method + " " + pattern);
}

void HttpRouter::Dispatch(HttpRequest& req, HttpResponse& res) const {
    if (preRouting_ && preRouting_(req, res)) return;
    const auto routes = routes_.find(req.method == "HEAD" ? std::string("GET") : req.method);
    if (routes != routes_.end()) {
        for (const Route& route : routes->second) {
            if (route.kind == Route::Kind::Pattern) {
                std::smatch m;
                if (!std::regex_match(req.path, m, route.pattern)) continue;
                req.matches.assign(m.begin(), m.end());
            } else {
                // ".*" matches no line break, as the regex would not.
                if (route.kind == Route::Kind::Exact ? req.path != route.text
                                                     : !req.path.starts_with(route.text) ||
                                                           req.path.find_first_of("\n\r") !=
                                                               std::string::npos)
                    continue;
                req.matches.assign(1, req.path);
            }
            req.route = route.id;
            route.handler(req, res);
            return;
        }
    }
    Fail(res, 404, "no such address");
}

void StorageFailed(HttpResponse& res, const std::string& detail) {
    engine::Log::Error("storage failed: " + detail);
    res.storageFailed = true;
    Fail(res, 503, "the services' storage is unavailable; try again later");
    res.set_header("Retry-After", std::to_string(kStorageRetrySeconds));
}

std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void ParseTarget(std::string_view target, HttpRequest& req) {
    const size_t q = target.find('?');
    req.path = DecodeUrl(target.substr(0, q), false);
    if (q == std::string_view::npos) return;
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            req.params.emplace(DecodeUrl(pair.substr(0, eq), true),
                               eq == std::string_view::npos ? std::string()
                                                            : DecodeUrl(pair.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace services
