#pragma once
// Text to float and back for a standard library that lacks the floating-point overloads of
// std::from_chars and std::to_chars (the browser build's). Both give what the standard's
// give: the same accepted text, the same correctly rounded value, the same shortest text that
// reads back as the same number (settings, records and replays are written this way, and a
// record made in the browser is checked by the native build).
#include <system_error>

namespace engine::charconv {

struct Parsed {
    const char* ptr;
    std::errc ec;
};

// As std::from_chars(first, last, value) in the general format: no leading space or '+', no
// hexadecimal; `value` is left as it was when nothing parses or the number is out of range.
Parsed ParseFloat(const char* first, const char* last, float& value);
Parsed ParseFloat(const char* first, const char* last, double& value);

// As std::to_chars(first, last, value): the shortest text that reads back exactly, fixed or
// scientific whichever is shorter (fixed on a tie); std::errc::value_too_large when it does not
// fit.
Parsed FormatShortest(char* first, char* last, float value);
Parsed FormatShortest(char* first, char* last, double value);

}  // namespace engine::charconv
