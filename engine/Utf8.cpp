#include "engine/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace engine {

std::u32string DecodeUtf8(std::string_view text, bool* broken) {
    std::u32string out;
    if (broken) *broken = false;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        if (c >= 0) {
            out += static_cast<char32_t>(c);
        } else if (broken) {
            *broken = true;
        }
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        uint8_t bytes[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, static_cast<UChar32>(c));
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    return out;
}

}  // namespace engine
