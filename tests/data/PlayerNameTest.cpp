// The rules of a display name: letters and digits of any script (with the marks they combine
// with), at 2 to 20 characters however many bytes or screen columns those take; nothing that
// hides, breaks a line or pretends to be another letter.
#include "data/PlayerName.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerName, AcceptsLettersOfEveryScriptAndKeepsThemTrimmed) {
    const std::pair<const char*, const char*> accepted[] = {
        {"Ada", "Ada"},
        {"  Ada Lovelace \t", "Ada Lovelace"},         // trimmed, inner space kept
        {"O'Brien-Smith_2.0", "O'Brien-Smith_2.0"},   // the few marks
        {"Zoë", "Zoë"},                                // precomposed
        {"Zoe\xcc\x88", "Zoe\xcc\x88"},                // e + combining diaeresis, kept as given
        {"Ωmega Δ", "Ωmega Δ"},                        // Greek
        {"Дмитрий", "Дмитрий"},                        // Cyrillic
        {"محمد علي", "محمد علي"},                      // Arabic, right to left
        {"שרה", "שרה"},                                // Hebrew
        {"हिन्दी", "हिन्दी"},                            // Devanagari: vowel signs and virama
        {"สมชาย", "สมชาย"},                            // Thai
        {"李小龍", "李小龍"},                          // wide letters, three bytes each
        {"さくら", "さくら"},                          // Hiragana
        {"김민준", "김민준"},                          // Hangul
        {"٣٤٥٦", "٣٤٥٦"},                              // Arabic-Indic digits
        {"12", "12"},
        {"𝔘𝔫𝔦", "𝔘𝔫𝔦"},                                // letters outside the first plane
        {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十"},
    };
    for (const auto& [given, kept] : accepted) {
        const online::NameCheck check = online::CheckPlayerName(given);
        EXPECT_TRUE(check.accepted()) << given << ": " << check.reason;
        EXPECT_EQ(check.name, kept) << given;
    }
}

TEST(PlayerName, RefusesWithAReasonThePlayerCanActOn) {
    const std::pair<std::string, const char*> refused[] = {
        {"", "2 to 20 characters"},
        {"A", "2 to 20 characters"},
        {"   A   ", "2 to 20 characters"},                 // short once trimmed
        {"李", "2 to 20 characters"},                      // one wide letter is one character
        {"abcdefghijklmnopqrstu", "2 to 20 characters"},   // 21
        {"一二三四五六七八九十一二三四五六七八九十一", "2 to 20 characters"},
        {"Ann\tBo", "control characters"},
        {"Ann\nBo", "control characters"},
        {std::string("An\0n", 4), "control characters"},
        {"Ann\xe2\x80\x8b" "Bo", "invisible"},            // zero-width space
        {"Ann\xe2\x80\x8d" "Bo", "invisible"},            // zero-width joiner
        {"Ann\xe2\x80\xae" "oB", "invisible"},            // right-to-left override
        {"Ann\xc2\xad" "Bo", "invisible"},                // soft hyphen
        {"Ann\xef\xbb\xbf", "invisible"},                 // byte order mark at the end
        {"Ann\xc2\xa0" "Bo", "plain spaces"},             // no-break space
        {"\xcc\x88" "Ann", "accent"},                     // a mark with nothing under it
        {"<b>Bo</b>", "\"<\" cannot be in a name"},
        {"Ann & Bo", "\"&\" cannot be in a name"},
        {"Ann\xf0\x9f\x98\x80", "cannot be in a name"},   // emoji
        {"Ann\xee\x80\x80", "invisible"},                 // private use
        {"Ann\xc3", "not readable text"},                 // cut in the middle of a letter
        {"Ann\xc0\xaf", "not readable text"},             // overlong '/'
        {"Ann\xed\xa0\x80", "not readable text"},         // a surrogate
    };
    for (const auto& [given, reason] : refused) {
        const online::NameCheck check = online::CheckPlayerName(given);
        EXPECT_FALSE(check.accepted()) << given;
        EXPECT_NE(check.reason.find(reason), std::string::npos) << given << ": " << check.reason;
        EXPECT_TRUE(check.name.empty()) << given;
    }
}

TEST(PlayerName, RefusedWordsMatchWholeWordsWithoutCaseAndRunTogether) {
    const std::vector<std::string> words = {"admin", "ΣΚΥΛΟΣ"};
    for (const char* name : {"Admin", "the ADMIN", "ad-min", "a d m i n", "σκυλος"})
        EXPECT_FALSE(online::CheckPlayerName(name, words).accepted()) << name;
    // Inside a longer word it is another word.
    for (const char* name : {"Badminton", "Administrator", "Ada"})
        EXPECT_TRUE(online::CheckPlayerName(name, words).accepted()) << name;
}

}  // namespace
