#pragma once
// The engine's general random generator: PCG32 (O'Neill's permuted congruential generator) and
// our own mapping to bounded integers, so a seed gives the same numbers with any compiler and
// standard library. Tests and tools may substitute a scripted source.
#include <cstdint>
#include <functional>

namespace engine {

class Pcg32 {
public:
    explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL, uint64_t stream = 0xda3e39cb94b95bdbULL);
    uint32_t Next();
    // Uniform in [0, 1), from the top 32 bits of a draw.
    double NextUnit() { return Next() * (1.0 / 4294967296.0); }

private:
    uint64_t state_ = 0;
    uint64_t increment_ = 0;
};

class Random {
public:
    // An integer n with min <= n < max (min when max <= min): min + floor(u * (max - min)).
    static int Range(int min, int max);
    // A float in [min, max].
    static float Range(float min, float max);
    static float value();

    void Seed(uint64_t seed) { generator_ = Pcg32(seed); }
    // Replaces the stream with a scripted one (tests, replays); empty restores the generator.
    void SetSource(std::function<int(int, int)> source) { source_ = std::move(source); }
    int NextInt(int min, int max);
    uint64_t drawCount() const { return draws_; }

private:
    Pcg32 generator_;
    std::function<int(int, int)> source_;
    uint64_t draws_ = 0;
};

int BoundedInt(Pcg32& generator, int min, int max);

}  // namespace engine
