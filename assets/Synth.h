#pragma once
// The small synthesiser behind every sound: a track of float samples that notes are added to,
// table sines, envelopes, seeded noise and one-pole filters. Deterministic: the same clip comes
// out on every run and every machine. The parts step at 44100 Hz unless given another sample
// time `dt`, as the music is, which is made at half the rate and then doubled.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Random.h"

namespace sound {

inline constexpr int kRate = 44100;
inline constexpr float kDt = 1.0f / kRate;
inline constexpr float kTwoPi = 6.28318531f;

// The fraction of a turn, without a library floor call.
inline float Fraction(float turns) {
    const float whole = static_cast<float>(static_cast<int>(turns));
    return turns - (whole > turns ? whole - 1 : whole);
}

inline constexpr int kTableSize = 4096;
// One cycle of a sine and its first sample again, for reading between entries.
extern const std::array<float, kTableSize + 1> kSineTable;

inline float ReadTable(const float* table, float turns) {
    const float x = Fraction(turns) * kTableSize;
    const int i = std::min(static_cast<int>(x), kTableSize - 1);
    return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

// sin(2 pi x) for any x, from a table; far cheaper than the library sine per sample.
inline float Sine(float turns) {
    return ReadTable(kSineTable.data(), turns);
}

// A waveform made of harmonics (amplitude of the 1st, 2nd, ... partial), read like `Sine`.
class Wave {
public:
    explicit Wave(std::initializer_list<float> harmonics);
    float operator()(float turns) const { return ReadTable(table_.data(), turns); }

private:
    std::vector<float> table_;
};

// A phase that follows a frequency, so a voice can glide or wobble without jumps.
struct Phase {
    float turns = 0;
    float Next(float hz, float dt = kDt) {
        const float out = turns;
        turns = Fraction(turns + hz * dt);
        return out;
    }
};

// An exponential fall with time constant `tau` seconds, stepped once per sample.
struct Decay {
    explicit Decay(float tau, float dt = kDt) : step(std::exp(-dt / tau)) {}
    float Next() {
        const float out = level;
        level *= step;
        return out;
    }
    float level = 1;
    float step;
};

// A rise over `attack` seconds and a fall over the last `release` seconds of `length`.
inline float Gate(float t, float length, float attack, float release) {
    float g = 1;
    if (attack > 0 && t < attack) g = t / attack;
    if (release > 0 && t > length - release) g = std::min(g, (length - t) / release);
    return std::max(g, 0.0f);
}

// White noise in [-1, 1] from its own seeded generator.
class Noise {
public:
    explicit Noise(uint64_t seed) : rng_(seed) {}
    float Next() { return static_cast<float>(rng_.Next() >> 8) * (2.0f / 16777216.0f) - 1; }

private:
    engine::Pcg32 rng_;
};

// A one-pole filter: `Low` smooths above `hz`, `High` removes what `Low` keeps.
struct OnePole {
    explicit OnePole(float hz, float dt = kDt) : a(1 - std::exp(-kTwoPi * hz * dt)) {}
    float Low(float x) { return z += a * (x - z); }
    float High(float x) { return x - Low(x); }
    float a, z = 0;
};

// Equal-tempered pitch of a MIDI note number (69 is A 440).
inline float Hz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69) / 12);
}

// A mono track of a fixed length. A looping track wraps what is added past its end round to
// its start, so a loop made on it joins seamlessly.
class Track {
public:
    explicit Track(float seconds, bool loop = false, int rate = kRate);

    size_t size() const { return samples_.size(); }
    // Adds `voice(t)` for `length` seconds from `start`; `t` counts seconds from the note's
    // start, and `voice` is called once per sample in order, so it may keep state.
    template <class Voice>
    void Add(float start, float length, Voice voice) {
        const long n = static_cast<long>(samples_.size());
        const long count = std::lround(length * static_cast<float>(rate_));
        const float dt = 1.0f / static_cast<float>(rate_);
        long at = std::lround(start * static_cast<float>(rate_));
        if (loop_ && n > 0) at = ((at % n) + n) % n;
        for (long i = 0; i < count; ++i, ++at) {
            if (loop_ && at == n) at = 0;
            const float v = voice(static_cast<float>(i) * dt);
            if (at >= 0 && at < n) samples_[static_cast<size_t>(at)] += v;
        }
    }
    // Mixes a finished track of the same rate in at `start` seconds, `gain` times as loud.
    void Mix(const Track& other, float start, float gain = 1);
    // The same sound at twice the sample rate, each new sample interpolated (a cubic through
    // its four neighbours; a looping track interpolates across its seam).
    Track Doubled() const;

    // Scaled so the loudest sample reaches `peak` (of full scale), faded in and out over a few
    // milliseconds unless looping, and converted to 16 bits.
    std::shared_ptr<const engine::AudioClip> Finish(std::string name, float peak) &&;

private:
    std::vector<float> samples_;
    bool loop_;
    int rate_;
};

// A clip whose samples are synthesised the first time a real sound device plays it, so a run
// without sound never makes them. Its length, that of a track of `seconds` at `trackRate`, is
// known before; the clip plays at `clipRate`.
std::shared_ptr<const engine::AudioClip> WhenPlayed(
    std::string name, float seconds, int trackRate, int clipRate,
    std::shared_ptr<const engine::AudioClip> (*synthesise)());

}  // namespace sound
