// <unicode/uchar.h> for the browser build, which has no ICU (Emscripten's port would be
// downloaded): the character properties the game asks for, from a short table of ranges. It
// is coarser than ICU (letters of any script beyond Latin-1 count as "other letter"); it only
// serves the name field's own first check, and the services check every name again with ICU.
#pragma once
#include <cstdint>

using UChar32 = int32_t;

enum UCharCategory : int8_t {
    U_UNASSIGNED, U_UPPERCASE_LETTER, U_LOWERCASE_LETTER, U_TITLECASE_LETTER, U_MODIFIER_LETTER,
    U_OTHER_LETTER, U_NON_SPACING_MARK, U_ENCLOSING_MARK, U_COMBINING_SPACING_MARK,
    U_DECIMAL_DIGIT_NUMBER, U_SPACE_SEPARATOR, U_CONTROL_CHAR, U_FORMAT_CHAR, U_PRIVATE_USE_CHAR,
    U_SURROGATE, U_OTHER_PUNCTUATION, U_OTHER_SYMBOL
};
enum UProperty { UCHAR_EAST_ASIAN_WIDTH, UCHAR_DEFAULT_IGNORABLE_CODE_POINT };
enum UEastAsianWidth { U_EA_NEUTRAL, U_EA_WIDE, U_EA_FULLWIDTH };
#define U_FOLD_CASE_DEFAULT 0

namespace cardivo_web_unicode {
struct Range {
    UChar32 first, last;
};
template <int N>
inline bool InRanges(UChar32 c, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}
inline constexpr Range kMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903},
    {0x093A, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09D7},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EBC}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF}};
inline constexpr Range kSpaces[] = {{0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
                                    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                                    {0x205F, 0x205F}, {0x3000, 0x3000}};
inline constexpr Range kFormats[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};
inline constexpr Range kIgnorable[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
inline constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
}  // namespace cardivo_web_unicode

inline int8_t u_charType(UChar32 c) {
    using namespace cardivo_web_unicode;
    if (c < 0 || c > 0x10FFFF) return U_UNASSIGNED;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return U_CONTROL_CHAR;
    if (c >= 0xD800 && c <= 0xDFFF) return U_SURROGATE;
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return U_PRIVATE_USE_CHAR;
    if (c >= '0' && c <= '9') return U_DECIMAL_DIGIT_NUMBER;
    if (c >= 'A' && c <= 'Z') return U_UPPERCASE_LETTER;
    if (c >= 'a' && c <= 'z') return U_LOWERCASE_LETTER;
    if (c < 0x80) return c == ' ' ? U_SPACE_SEPARATOR : U_OTHER_PUNCTUATION;
    if (InRanges(c, kSpaces)) return U_SPACE_SEPARATOR;
    if (InRanges(c, kFormats)) return U_FORMAT_CHAR;
    if (InRanges(c, kMarks)) return U_NON_SPACING_MARK;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF)) return U_OTHER_SYMBOL;
    if (c >= 0xC0 && c <= 0xDE) return U_UPPERCASE_LETTER;
    if (c >= 0xDF && c <= 0xFF) return U_LOWERCASE_LETTER;
    return U_OTHER_LETTER;
}

inline int32_t u_getIntPropertyValue(UChar32 c, UProperty) {
    return cardivo_web_unicode::InRanges(c, cardivo_web_unicode::kWide) ? U_EA_WIDE : U_EA_NEUTRAL;
}

inline bool u_hasBinaryProperty(UChar32 c, UProperty) {
    return cardivo_web_unicode::InRanges(c, cardivo_web_unicode::kIgnorable);
}

inline bool u_isUWhiteSpace(UChar32 c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 ||
           cardivo_web_unicode::InRanges(c, cardivo_web_unicode::kSpaces);
}

// Simple case folding of the alphabets a refused word is most likely written in.
inline UChar32 u_foldCase(UChar32 c, uint32_t) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}
