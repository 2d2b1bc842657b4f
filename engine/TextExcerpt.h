#pragma once
// Outside text quoted in an error message: short, in double quotes, with every byte that is not
// printable ASCII (a NUL, an escape sequence, a broken or foreign character) written as \xNN, so
// a message can neither grow huge, nor be cut short, nor drive the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kExcerptBytes = 40;

// "\"draw\\x00x\"", or "\"aaaa...\" (52428800 bytes)" when `text` is longer than `maxBytes`.
std::string Excerpt(std::string_view text, size_t maxBytes = kExcerptBytes);

}  // namespace engine
