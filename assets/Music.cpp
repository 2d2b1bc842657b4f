#include "assets/Music.h"

#include <array>

#include "assets/Voices.h"

namespace sound {

namespace {

constexpr float kBeat = 60.0f / 84;  // 84 beats a minute: 31500 samples, exactly
constexpr int kBars = 4;
constexpr float kBar = 4 * kBeat;
constexpr float kStab = 1.4f;

struct Chord {
    float bass, fifth;
    std::array<float, 4> notes;
};

// Cmaj7, Am7, Dm7, G7: the last bar leads back into the first.
constexpr Chord kChords[kBars] = {{36, 43, {60, 64, 67, 71}},
                                  {33, 40, {60, 64, 67, 69}},
                                  {38, 45, {60, 62, 65, 69}},
                                  {31, 38, {59, 62, 65, 67}}};

struct Note {
    float beat, pitch;
};

// A few notes of the pentatonic scale over each bar, counted in beats from the loop's start.
constexpr Note kMelody[] = {{0.5f, 76}, {1, 79},      {2.5f, 81},  {4.5f, 79},  {5.5f, 76},
                            {7, 72},    {8.5f, 74},   {9.5f, 77},  {10.5f, 81}, {12.5f, 79},
                            {13.5f, 77}, {14.5f, 74}, {15.5f, 71}};

// A warm held chord: two slightly detuned sines per note, fading in and out slowly.
auto Pad(const Chord& chord, float length) {
    std::array<float, 8> hz{};
    for (size_t i = 0; i < 4; ++i) {
        hz[2 * i] = Hz(chord.notes[i]) * 0.998f;
        hz[2 * i + 1] = Hz(chord.notes[i]) * 1.002f;
    }
    return [hz, length, phases = std::array<Phase, 8>{}](float t) mutable {
        float sum = 0;
        for (size_t i = 0; i < 8; ++i) sum += Sine(phases[i].Next(hz[i]));
        return Gate(t, length, 0.5f, 0.9f) * sum;
    };
}

auto Bass(float pitch, float length) {
    return [hz = Hz(pitch), length, phase = Phase{}, fall = Decay(0.6f)](float t) mutable {
        return Gate(t, length, 0.01f, 0.08f) * fall.Next() * Harmonics(phase.Next(hz), 0.3f, 3);
    };
}

auto Kick() {
    constexpr float kLength = 0.25f;
    return [phase = Phase{}, fall = Decay(0.09f)](float t) mutable {
        const float hz = 48 + 60 * std::exp(-t / 0.025f);
        return Gate(t, kLength, 0.002f, 0.05f) * fall.Next() * Sine(phase.Next(hz));
    };
}

// A part rendered once and laid into the loop wherever it plays.
template <class Voice>
Track Render(float length, Voice voice) {
    Track part(length);
    part.Add(0, length, voice);
    return part;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> TableMusic() {
    Track loop(kBar * kBars, true);
    const Track hat = Render(0.08f, NoiseBurst(21, 6000, 15000, 0.018f, 0.08f));
    const Track kick = Render(0.25f, Kick());
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        const float at = kBar * static_cast<float>(bar);
        // The pad rings on into the next bar; past the last bar it wraps round to the first.
        loop.Add(at, kBar + 0.9f, [pad = Pad(chord, kBar + 0.9f)](float t) mutable {
            return 0.05f * pad(t);
        });
        // Electric piano on the one and, softer, on the "and" of two: one chord, struck twice.
        Track stab(kStab);
        for (float note : chord.notes) stab.Add(0, kStab, Bell(Hz(note + 12), 0.5f, kStab));
        loop.Mix(stab, at, 0.22f);
        loop.Mix(stab, at + 1.5f * kBeat, 0.15f);
        loop.Add(at, 2 * kBeat, [bass = Bass(chord.bass, 2 * kBeat)](float t) mutable {
            return 0.5f * bass(t);
        });
        loop.Add(at + 2 * kBeat, 2 * kBeat, [bass = Bass(chord.fifth, 2 * kBeat)](float t) mutable {
            return 0.4f * bass(t);
        });
        for (int beat = 0; beat < 4; ++beat) {
            loop.Mix(hat, at + (beat + 0.5f) * kBeat, beat % 2 ? 0.07f : 0.05f);
            if (beat % 2 == 0) loop.Mix(kick, at + beat * kBeat, 0.3f);
        }
    }
    for (const Note& n : kMelody)
        loop.Add(n.beat * kBeat, 1.2f, [bell = Bell(Hz(n.pitch), 0.45f, 1.2f)](float t) mutable {
            return 0.2f * bell(t);
        });
    return std::move(loop).Finish("table music", 0.5f);
}

}  // namespace sound
