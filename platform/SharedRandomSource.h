#pragma once
// The tournament platform's shared random source as the game reads it: one stream per match,
// Range(min, max) gives min <= n < max. Tests and tools may put a scripted source in its place.
#include <cstdint>
#include <functional>

namespace platform {

int Range(int min, int max);
uint64_t RangeDrawCount();
// Replaces the stream (empty: back to the tournament's own); the draw count restarts.
void SetRangeSource(std::function<int(int, int)> source);

}  // namespace platform
