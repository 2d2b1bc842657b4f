#pragma once
// The browser build's standard library (Emscripten's libc++ 13) lacks a few C++20 pieces the
// game uses; this header, put before every file of that build, adds them under their standard
// names so the game's code is the same on every build. Nothing here is used natively.
#ifdef __cplusplus
#include <charconv>
#include <cstring>
#include <type_traits>

#include "engine/web/Charconv.h"

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    auto r = engine::charconv::ParseFloat(first, last, value);
    return {r.ptr, r.ec};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    auto r = engine::charconv::ParseFloat(first, last, value);
    return {r.ptr, r.ec};
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    auto r = engine::charconv::FormatShortest(first, last, value);
    return {const_cast<char*>(r.ptr), r.ec};
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    auto r = engine::charconv::FormatShortest(first, last, value);
    return {const_cast<char*>(r.ptr), r.ec};
}
}  // namespace std
#endif
#endif
