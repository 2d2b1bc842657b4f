// The text conversions the browser build uses in place of the floating-point std::from_chars
// and std::to_chars: on any value they must give exactly what the standard's give here, since
// settings, records and replays written in the browser are read by the native build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/web/Charconv.h"

namespace {

template <class T>
void ExpectSameText(T value) {
    char mine[64], theirs[64];
    auto a = engine::charconv::FormatShortest(mine, mine + sizeof mine, value);
    auto b = std::to_chars(theirs, theirs + sizeof theirs, value);
    ASSERT_EQ(a.ec, b.ec);
    ASSERT_EQ(std::string(mine, a.ptr - mine), std::string(theirs, b.ptr));
}

template <class T>
void ExpectSameParse(const std::string& text) {
    T mine = 7, theirs = 7;
    auto a = engine::charconv::ParseFloat(text.data(), text.data() + text.size(), mine);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << "\"" << text << "\"";
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "\"" << text << "\"";
    if (std::isnan(theirs))
        EXPECT_TRUE(std::isnan(mine)) << "\"" << text << "\"";
    else
        EXPECT_EQ(std::memcmp(&mine, &theirs, sizeof(T)), 0) << "\"" << text << "\"";
}

TEST(Charconv, ShortestTextMatchesTheStandardLibrary) {
    using F = std::numeric_limits<float>;
    using D = std::numeric_limits<double>;
    for (float f : {0.0f, -0.0f, 1.0f, 0.1f, 100.0f, 1e7f, 1e8f, 123456.0f, 1.5e-5f, 3.4e38f,
                    F::min(), F::denorm_min(), F::max(), F::infinity(), -F::infinity(),
                    16777216.0f, 0.3f, 2.5e-4f, 1e-4f, 1e-5f})
        ExpectSameText(f);
    for (double d : {0.0, 1e22, 1e23, 5e-324, D::max(), D::min(), 0.1, 123456789012345678.0,
                     9007199254740993.0, 1e15, 1e16, 1e17, 2.0 / 3, -1e-7})
        ExpectSameText(d);
    // Every kind of bit pattern: random ones, and the powers of two where the gap below a
    // number is half the gap above.
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f)) ExpectSameText(f);
        const uint64_t bits64 = random();
        double d;
        std::memcpy(&d, &bits64, sizeof d);
        if (!std::isnan(d)) ExpectSameText(d);
    }
    for (int e = -149; e < 128; ++e) ExpectSameText(std::ldexp(1.0f, e));
    for (int e = -1074; e < 1024; ++e) ExpectSameText(std::ldexp(1.0, e));
    // Too small a buffer is refused as the standard's is.
    char small[3];
    auto r = engine::charconv::FormatShortest(small, small + sizeof small, 0.125f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(Charconv, ParsingMatchesTheStandardLibrary) {
    for (const char* text : {"0", "-0", "1", "0.1", "1e10", "1E-3", "-2.5e+3", ".5", "5.", "1e",
                             "1e+", "1.5x", "+1", " 1", "", "-", ".", "e5", "inf", "-inf",
                             "Infinity", "infx", "nan", "NaN(123)", "nan(", "0x10", "1e39",
                             "1e-50", "1e-46", "3.4028235e38", "3.4028236e38", "1e309", "1e-400",
                             "4.9e-324", "1.17549435e-38", "0000.000100", "1.0000000596046447753906"}) {
        ExpectSameParse<float>(text);
        ExpectSameParse<double>(text);
    }
    // And back: every shortest text reads as the number it came from.
    std::mt19937 random(7);
    for (int i = 0; i < 50000; ++i) {
        const uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isnan(f)) continue;
        char text[64];
        auto w = std::to_chars(text, text + sizeof text, f);
        ExpectSameParse<float>(std::string(text, w.ptr));
    }
}

}  // namespace
