// <unicode/utf8.h> for the browser build, which has no ICU: the few UTF-8 macros the game uses,
// with the same meaning (a malformed sequence gives a negative code point and is stepped over).
#pragma once
#include <cstdint>

#include "unicode/uchar.h"

#define U8_MAX_LENGTH 4

namespace cardivo_web_unicode {
// The code point at s[i] (i advanced past it), or -1 for a malformed sequence (i advanced by
// at least one byte).
inline UChar32 NextUtf8(const uint8_t* s, int32_t& i, int32_t length) {
    const uint8_t lead = s[i++];
    if (lead < 0x80) return lead;
    int extra = 0;
    UChar32 c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= length || (s[i] & 0xC0) != 0x80) return -1;
        c = (c << 6) | (s[i++] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    return c;
}

inline void AppendUtf8(uint8_t* s, int32_t& i, UChar32 c) {
    if (c < 0x80) {
        s[i++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
        s[i++] = static_cast<uint8_t>(0xC0 | (c >> 6));
        s[i++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s[i++] = static_cast<uint8_t>(0xE0 | (c >> 12));
        s[i++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        s[i++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
        s[i++] = static_cast<uint8_t>(0xF0 | (c >> 18));
        s[i++] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        s[i++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        s[i++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
}
}  // namespace cardivo_web_unicode

#define U8_NEXT(s, i, length, c) ((c) = cardivo_web_unicode::NextUtf8((s), (i), (length)))
#define U8_APPEND_UNSAFE(s, i, c) cardivo_web_unicode::AppendUtf8((s), (i), (c))
