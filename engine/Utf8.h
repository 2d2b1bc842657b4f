#pragma once
// UTF-8 to code points and back (through ICU's macros), for text a player types or names.
#include <string>
#include <string_view>

namespace engine {

// The code points of `text`; a sequence that is not UTF-8 (cut short, overlong, a surrogate)
// is left out, and `broken`, when given, says whether there was one.
std::u32string DecodeUtf8(std::string_view text, bool* broken = nullptr);
// `text` as UTF-8; every code point must be a valid one (as DecodeUtf8 gives them).
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
