/*
 * Turns slash-separated text into a TreePath, checking it key by key, and renders the path as text
 * or in its stored form. SplitStored reverses Stored without any checks; that works because
 * KeyProblem refuses control bytes, so the separator cannot occur inside a checked key. Child and
 * Joined check nothing either, so limits on the combined path are up to their callers.
 */
#include "services/TreePath.h"

#include "services/BadRequest.h"

namespace services {
namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when it is malformed.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned min = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0)
        n = 2, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        n = 3, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        n = 4, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    // The shift leaves the payload bits of the first byte: five for n = 2, four for 3, three for
    // 4. For the bytes C3 A9 that is 3, then 3 << 6 | 0x29 gives 0xE9, which is above the minimum
    // 0x80, so the length is 2.
    unsigned code = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = code << 6 | (c & 0x3F);
    }
    // A code below min was written with more bytes than it needs, as C0 80 for zero; accepting it
    // would give one character several spellings. Surrogates are not valid in UTF-8 either.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string TreePath::Text() const {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += '/';
        out += k;
    }
    return out;
}

std::string TreePath::Stored() const {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += kSeparator;
        out += keys[i];
    }
    return out;
}

TreePath TreePath::Child(const std::string& key) const {
    TreePath p = *this;
    p.keys.push_back(key);
    return p;
}

TreePath TreePath::Joined(const TreePath& relative) const {
    TreePath p = *this;
    p.keys.insert(p.keys.end(), relative.keys.begin(), relative.keys.end());
    return p;
}

std::string KeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes)
        return "key longer than " + std::to_string(kMaxKeyBytes) + " bytes";
    for (size_t i = 0; i < key.size();) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7F) return "control character in key";
        switch (c) {
            case '.':
            case '$':
            case '#':
            case '[':
            case ']':
            case '/':
                return std::string("key holds '") + static_cast<char>(c) + "'";
            default:
                break;
        }
        const size_t n = Utf8Length(key, i);
        if (n == 0) return "key is not UTF-8";
        // Steps over the whole sequence, so continuation bytes are not tested as characters of
        // their own.
        i += n;
    }
    return {};
}

TreePath ParsePath(std::string_view text) {
    if (text.size() > kMaxPathBytes)
        throw BadRequest("path longer than " + std::to_string(kMaxPathBytes) + " bytes");
    TreePath path;
    if (text.empty()) return path;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view key = text.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, trailing or doubled slash shows up here as an empty key: "a/" yields a and
        // then an empty key, which is refused.
        if (const auto problem = KeyProblem(key); !problem.empty())
            throw BadRequest("bad path: " + problem);
        path.keys.emplace_back(key);
        if (path.keys.size() > kMaxDepth)
            throw BadRequest("path deeper than " + std::to_string(kMaxDepth) + " keys");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return path;
}

std::vector<std::string> SplitStored(std::string_view stored) {
    std::vector<std::string> keys;
    // The root has no keys; without this the loop would return one empty key.
    if (stored.empty()) return keys;
    size_t start = 0;
    while (true) {
        const size_t sep = stored.find(kSeparator, start);
        keys.emplace_back(stored.substr(
            start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return keys;
}

}  // namespace services
