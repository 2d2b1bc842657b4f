/*
 * Copies at most maxBytes of the text byte by byte, escaping as it goes, so the limit counts input
 * bytes and the result can be longer.
 */
#include "engine/TextExcerpt.h"

namespace engine {

std::string Excerpt(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const bool cut = text.size() > maxBytes;
    std::string out = "\"";
    for (char c : text.substr(0, maxBytes)) {
        // A plain char may be negative, which would break the kHex index; 0xE9 gives \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out += cut ? "...\"" : "\"";
    if (cut) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
