#pragma once
// The shared random source of one match. Every deal is made from its draws, so the order and
// bounds of the calls fix the deck; a seed (or a script) gives the same deck on any compiler.
//
// Range(min, max) = min + floor(u * (max - min)), with u = x / 2^32 and x one 32-bit output of
// the match's Pcg32 stream (engine::Pcg32(seed), default stream), computed in double precision
// (engine::BoundedInt). Every call is one draw and advances the stream by exactly one output.
//
// A scripted source (tools, tests, --draws FILE) replaces the stream with a list of integers
// returned in order; a value outside the bounds asked for, or running out of values, raises
// ScriptedDrawError.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"

namespace platform {

class ScriptedDrawError : public std::runtime_error {
  public:
    ScriptedDrawError(const std::string& message, uint64_t drawNumber, int min, int max)
        : std::runtime_error(message), drawNumber_(drawNumber), min_(min), max_(max) {}
    uint64_t drawNumber() const { return drawNumber_; }  // 1-based
    int min() const { return min_; }
    int max() const { return max_; }

  private:
    uint64_t drawNumber_;
    int min_;
    int max_;
};

class SharedRandom {
  public:
    static SharedRandom Seeded(uint64_t seed);
    static SharedRandom Scripted(std::vector<int> draws);

    // An integer n with min <= n < max. An empty range (max <= min) still takes its draw, so
    // later draws keep their place, and returns min with a warning in the log.
    int Range(int min, int max);
    // Draws made so far; a draw that raised ScriptedDrawError is not counted.
    uint64_t drawCount() const { return draws_; }

  private:
    SharedRandom(engine::Pcg32 stream, std::optional<std::vector<int>> script)
        : stream_(stream), script_(std::move(script)) {}
    int NextScripted(int min, int max);

    engine::Pcg32 stream_;
    std::optional<std::vector<int>> script_;
    uint64_t draws_ = 0;
};

// A draws file is a few hundred numbers a match; a larger one is refused unread.
inline constexpr size_t kMaxDrawsFileBytes = 1u << 20;

// Whitespace-separated decimal integers (each fits 32 bits). On a bad item returns nothing and
// sets `error` to a message naming its line and text.
std::optional<std::vector<int>> ParseScriptedDraws(std::string_view text, std::string& error);
// `what` names the file in messages ("draws file in.txt, line 2: ...").
std::optional<std::vector<int>> ReadScriptedDraws(const std::string& path, std::string& error,
                                                  const std::string& what = "draws file");

}  // namespace platform
