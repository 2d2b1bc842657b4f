/*
 * Static draws go through the current engine's generator and raise its draw count; a scripted
 * source answers integer draws only, while floats come from the generator.
 */
#include "engine/Random.h"

#include <cmath>

#include "engine/Engine.h"

namespace engine {

Pcg32::Pcg32(uint64_t seed, uint64_t stream) {
    // The increment must be odd for the generator to reach its full period.
    increment_ = (stream << 1u) | 1u;
    Next();
    state_ += seed;
    Next();
}

uint32_t Pcg32::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // With rot at 0 the mask turns an undefined shift by 32 into 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int BoundedInt(Pcg32& generator, int min, int max) {
    if (max <= min) return min;
    // Subtracting as doubles avoids int overflow for spans such as -2147483648 to 2147483647.
    double span = static_cast<double>(max) - static_cast<double>(min);
    auto n = static_cast<int64_t>(std::floor(generator.NextUnit() * span));
    return static_cast<int>(min + n);
}

int Random::NextInt(int min, int max) {
    ++draws_;
    if (source_) return source_(min, max);
    return BoundedInt(generator_, min, max);
}

int Random::Range(int min, int max) { return Engine::Current().random().NextInt(min, max); }

float Random::value() {
    Random& r = Engine::Current().random();
    ++r.draws_;
    return static_cast<float>(r.generator_.NextUnit());
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
