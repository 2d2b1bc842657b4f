#include "data/DatabaseValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace online::database {
namespace {

using nlohmann::json;

bool ParseInt(const std::string& text, int32_t& out) {
    int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    float v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

bool Convert(const json& stored, std::string& out) {
    if (stored.is_null()) return false;
    out = stored.is_string() ? stored.get<std::string>() : stored.dump();
    return true;
}

bool Convert(const json& stored, int32_t& out) {
    if (stored.is_number_integer()) {
        if (stored.is_number_unsigned()) {
            auto v = stored.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
            out = static_cast<int32_t>(v);
            return true;
        }
        auto v = stored.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (stored.is_number_float()) {
        double v = stored.get<double>();
        if (v != std::floor(v) || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return stored.is_string() && ParseInt(stored.get<std::string>(), out);
}

bool Convert(const json& stored, float& out) {
    if (stored.is_number()) {
        double v = stored.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(v);
        return true;
    }
    return stored.is_string() && ParseFloat(stored.get<std::string>(), out);
}

bool Convert(const json& stored, bool& out) {
    if (stored.is_boolean()) {
        out = stored.get<bool>();
        return true;
    }
    if (stored.is_string()) {
        const std::string& t = stored.get_ref<const std::string&>();
        if (t == "true" || t == "True") out = true;
        else if (t == "false" || t == "False") out = false;
        else return false;
        return true;
    }
    return false;
}

bool Convert(const json& stored, std::optional<bool>& out) {
    bool v = false;
    if (!Convert(stored, v)) return false;
    out = v;
    return true;
}

bool Convert(const json& stored, IntList& out) {
    IntList list;
    auto add = [&](const json& item) {
        int32_t v = 0;
        if (!Convert(item, v)) return false;
        list.push_back(v);
        return true;
    };
    if (stored.is_array()) {
        for (const json& item : stored)
            if (!add(item)) return false;
    } else if (stored.is_object()) {
        // Keys 0..n-1 in order; anything else is not a list.
        for (size_t i = 0; i < stored.size(); ++i) {
            auto it = stored.find(std::to_string(i));
            if (it == stored.end() || !add(*it)) return false;
        }
    } else {
        return false;
    }
    out = std::move(list);
    return true;
}

bool Convert(const json& stored, Map& out) {
    if (!stored.is_object()) return false;
    Map map;
    for (auto it = stored.begin(); it != stored.end(); ++it) map[it.key()] = it.value();
    out = std::move(map);
    return true;
}

json ToJson(const std::string& value) { return value; }
json ToJson(int32_t value) { return value; }
json ToJson(float value) { return value; }
json ToJson(bool value) { return value; }
json ToJson(const std::optional<bool>& value) { return value ? json(*value) : json(nullptr); }
json ToJson(const IntList& value) { return value; }
json ToJson(const Map& value) {
    json object = json::object();
    for (const auto& [key, v] : value) object[key] = v;
    return object;
}

std::string Text(const std::string& value) { return value; }
std::string Text(int32_t value) { return std::to_string(value); }
std::string Text(float value) {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(const std::optional<bool>& value) { return value ? Text(*value) : ""; }
std::string Text(const IntList& value) { return ToJson(value).dump(); }
std::string Text(const Map& value) { return ToJson(value).dump(); }

std::optional<std::string> JoinPath(const std::string& path, const std::string& key) {
    std::string joined = key.empty() ? path : path + "/" + key;
    // A leading slash is how some callers write a path from the root; a trailing one is an
    // identifier that is still missing, and refused below like any empty segment.
    size_t begin = joined.find_first_not_of('/');
    if (begin == std::string::npos) return std::nullopt;
    joined = joined.substr(begin);
    size_t start = 0;
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string_view segment(joined.data() + start, slash - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        start = slash + 1;
    }
    return joined;
}

std::string EncodePath(const std::string& joinedPath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : joinedPath) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace online::database
