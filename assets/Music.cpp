#include "assets/Music.h"

#include <array>
#include <memory>

#include "assets/Voices.h"

namespace sound {

namespace {

// Made at half the output rate, which the soft instruments here lose nothing by, and doubled at
// the end: half the work.
constexpr int kMusicRate = kRate / 2;
constexpr float kMusicDt = 1.0f / kMusicRate;
constexpr float kBeat = 60.0f / 84;  // 84 beats a minute: 15750 samples, exactly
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
constexpr Note kMelody[] = {{0.5f, 76},  {1, 79},     {2.5f, 81}, {4.5f, 79},  {5.5f, 76},
                            {7, 72},     {8.5f, 74},  {9.5f, 77}, {10.5f, 81}, {12.5f, 79},
                            {13.5f, 77}, {14.5f, 74}, {15.5f, 71}};

// A warm held chord: each note a sine with a little of its octave and twelfth, the whole chord
// breathing slowly so it never sits still.
auto Pad(const Chord& chord, float length) {
    // Shared with every voice that reads it, so a synthesis still running on a worker as the
    // game quits never reads a table already gone.
    static const auto warm = std::make_shared<const Wave>(std::initializer_list<float>{1, 0.25f, 0.08f});
    std::array<float, 4> hz{};
    for (size_t i = 0; i < 4; ++i) hz[i] = Hz(chord.notes[i]);
    return [hz, length, warm = warm, phases = std::array<Phase, 4>{}, breath = Phase{}](float t) mutable {
        float sum = 0;
        for (size_t i = 0; i < 4; ++i) sum += (*warm)(phases[i].Next(hz[i], kMusicDt));
        return Gate(t, length, 0.5f, 0.9f) * (0.85f + 0.15f * Sine(breath.Next(0.4f, kMusicDt))) *
               sum;
    };
}

auto Bass(float pitch, float length) {
    return
        [hz = Hz(pitch), length, phase = Phase{}, fall = Decay(0.6f, kMusicDt)](float t) mutable {
            return Gate(t, length, 0.01f, 0.08f) * fall.Next() *
                   Harmonics(phase.Next(hz, kMusicDt), 0.3f, 3);
        };
}

auto Kick() {
    constexpr float kLength = 0.25f;
    return [phase = Phase{}, fall = Decay(0.09f, kMusicDt)](float t) mutable {
        const float hz = 48 + 60 * std::exp(-t / 0.025f);
        return Gate(t, kLength, 0.002f, 0.05f) * fall.Next() * Sine(phase.Next(hz, kMusicDt));
    };
}

// A part rendered once and laid into the loop wherever it plays.
template <class Voice>
Track Render(float length, Voice voice) {
    Track part(length, false, kMusicRate);
    part.Add(0, length, voice);
    return part;
}

std::shared_ptr<const engine::AudioClip> SynthesiseTableMusic() {
    Track loop(kBar * kBars, true, kMusicRate);
    const Track hat = Render(0.08f, NoiseBurst(21, 6000, 15000, 0.018f, 0.08f, kMusicDt));
    const Track kick = Render(0.25f, Kick());
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        const float at = kBar * static_cast<float>(bar);
        // The pad rings on into the next bar; past the last bar it wraps round to the first.
        loop.Add(at, kBar + 0.9f,
                 [pad = Pad(chord, kBar + 0.9f)](float t) mutable { return 0.05f * pad(t); });
        // Electric piano on the one and, softer, on the "and" of two: one chord, struck twice.
        Track stab(kStab, false, kMusicRate);
        for (float note : chord.notes)
            stab.Add(0, kStab, Bell(Hz(note + 12), 0.5f, kStab, kMusicDt));
        loop.Mix(stab, at, 0.22f);
        loop.Mix(stab, at + 1.5f * kBeat, 0.15f);
        loop.Add(at, 2 * kBeat,
                 [bass = Bass(chord.bass, 2 * kBeat)](float t) mutable { return 0.5f * bass(t); });
        loop.Add(at + 2 * kBeat, 2 * kBeat,
                 [bass = Bass(chord.fifth, 2 * kBeat)](float t) mutable { return 0.4f * bass(t); });
        for (int beat = 0; beat < 4; ++beat) {
            loop.Mix(hat, at + (beat + 0.5f) * kBeat, beat % 2 ? 0.07f : 0.05f);
            if (beat % 2 == 0) loop.Mix(kick, at + beat * kBeat, 0.3f);
        }
    }
    for (const Note& n : kMelody)
        loop.Add(n.beat * kBeat, 1.2f,
                 [bell = Bell(Hz(n.pitch), 0.45f, 1.2f, kMusicDt)](float t) mutable {
                     return 0.2f * bell(t);
                 });
    return loop.Doubled().Finish("table music", 0.5f);
}

}  // namespace

std::shared_ptr<const engine::AudioClip> TableMusic() {
    // Synthesised at half the rate and doubled: the clip plays at twice kMusicRate.
    return WhenPlayed("table music", kBar * kBars, kMusicRate, 2 * kMusicRate,
                      SynthesiseTableMusic);
}

}  // namespace sound
