#include "engine/web/Charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine::charconv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

template <class T>
T ReadText(const std::string& text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

template <class T>
Parsed Parse(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // Infinity and NaN, which strtod reads the same way.
    if (StartsWithNoCase(p, last, "inf")) {
        p += StartsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z')))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    // Digits, a point, digits: at least one digit in all; then an exponent if it is whole.
    bool nonZero = false;
    int digits = 0;
    for (; p != last && IsDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p | 0x20) == 'e') {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    const T read = ReadText<T>(std::string(first, p));
    // Out of range: a finite number read as infinite, or a non-zero one read as zero.
    if (std::isinf(read) || (nonZero && read == 0)) return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc()};
}

template <class T>
Parsed Format(char* first, char* last, T value) {
    std::string out;
    if (std::signbit(value) && !std::isnan(value)) out = "-";
    if (std::isnan(value)) {
        out = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += "0";
    } else {
        // The fewest significant digits that read back as `value`; at each length the closest
        // digits first, then their neighbours (the upper half-interval of a power of two is
        // wider than the lower one, so a neighbour can read back where the closest does not).
        const T magnitude = std::fabs(value);
        constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
        std::string mantissa;
        int exponent = 0;
        char buffer[64];
        for (int n = 1; n <= kMaxDigits && mantissa.empty(); ++n) {
            std::snprintf(buffer, sizeof buffer, "%.*e", n - 1, double(magnitude));
            std::string digits;
            const char* e = std::strchr(buffer, 'e');
            for (const char* c = buffer; c != e; ++c)
                if (IsDigit(*c)) digits += *c;
            const int exp = std::atoi(e + 1);
            auto readsBack = [&](const std::string& d, int x) {
                const std::string text = d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(x);
                return ReadText<T>(text) == magnitude;
            };
            if (readsBack(digits, exp)) {
                mantissa = digits;
                exponent = exp;
                break;
            }
            if (n == kMaxDigits) break;
            // One unit up and down in the last digit, carrying.
            for (int step : {1, -1}) {
                std::string d = digits;
                int x = exp;
                int i = n - 1;
                while (i >= 0) {
                    if (step > 0 && d[i] == '9') { d[i] = '0'; --i; continue; }
                    if (step < 0 && d[i] == '0') { d[i] = '9'; --i; continue; }
                    d[i] = char(d[i] + step);
                    break;
                }
                if (i < 0) {
                    if (step < 0) continue;  // below 1.0...0: not a number of n digits
                    d = "1" + d.substr(0, n - 1);
                    ++x;
                }
                if (d[0] == '0') continue;
                if (readsBack(d, x)) {
                    mantissa = d;
                    exponent = x;
                    break;
                }
            }
        }
        if (mantissa.empty()) {
            std::snprintf(buffer, sizeof buffer, "%.*e", kMaxDigits - 1, double(magnitude));
            mantissa.clear();
            const char* e = std::strchr(buffer, 'e');
            for (const char* c = buffer; c != e; ++c)
                if (IsDigit(*c)) mantissa += *c;
            exponent = std::atoi(e + 1);
        }
        while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
        const int n = static_cast<int>(mantissa.size());
        std::string scientific = mantissa.substr(0, 1);
        if (n > 1) scientific += "." + mantissa.substr(1);
        const int absExp = exponent < 0 ? -exponent : exponent;
        scientific += std::string("e") + (exponent < 0 ? "-" : "+") + (absExp < 10 ? "0" : "") +
                      std::to_string(absExp);
        std::string fixed;
        if (exponent >= n - 1) {
            // A whole number in fixed form is written exactly, not as its shortest digits
            // padded with zeros (the length is the same, so the choice of form is not).
            std::snprintf(buffer, sizeof buffer, "%.0f", double(magnitude));
            fixed = buffer;
        } else if (exponent >= 0) {
            fixed = mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
        } else {
            fixed = "0." + std::string(-exponent - 1, '0') + mantissa;
        }
        out += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (out.size() > size_t(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace

Parsed ParseFloat(const char* first, const char* last, float& value) { return Parse(first, last, value); }
Parsed ParseFloat(const char* first, const char* last, double& value) { return Parse(first, last, value); }
Parsed FormatShortest(char* first, char* last, float value) { return Format(first, last, value); }
Parsed FormatShortest(char* first, char* last, double value) { return Format(first, last, value); }

}  // namespace engine::charconv
