/*
 * Builds short sound effects from code instead of recordings. Each synthesis function layers
 * voices on a Track at chosen start times and finishes it into a named clip. A voice is a callable
 * that gives the sample for a time counted from its own start, and many carry state such as a
 * phase or a decay, so they must be run sample by sample in order and not shared between notes.
 * The public functions hand a synthesis function and its length to WhenPlayed.
 */
#include "assets/SoundEffects.h"

#include <initializer_list>
#include <utility>

#include "assets/Voices.h"

namespace sound {

namespace {

// Each effect's length, known before anything is synthesised.
constexpr float kCardFlickSeconds = 0.16f;
constexpr float kCardThudSeconds = 0.24f;
constexpr float kBrightChordSeconds = 1.0f;
constexpr float kOopsSeconds = 0.62f;
constexpr float kStayBlipSeconds = 0.32f;
constexpr float kFanfareSeconds = 1.7f;
constexpr float kBuzzerSeconds = 1.0f;
constexpr float kRisingArpeggioSeconds = 0.62f;
constexpr float kClickSeconds = 0.05f;
constexpr float kHighScoreJingleSeconds = 1.5f;
constexpr int kTicks = 20;  // one second of ticks: the finish screen rolls for as long
constexpr float kStep = 0.05f;
constexpr float kScoreRollSeconds = kStep * kTicks;

ClipPtr SynthesiseCardFlick() {
    constexpr float kLength = kCardFlickSeconds;
    Track t(kLength);
    // The snap of the card leaving the deck, then the softer slap of it landing.
    t.Add(0, kLength, NoiseBurst(1, 1800, 7000, 0.018f, kLength));
    // The slap is given only the time left after its late start, so both sounds end with the clip.
    t.Add(0.028f, kLength - 0.028f,
          [slap = NoiseBurst(2, 500, 3000, 0.03f, kLength - 0.028f)](float s) mutable {
              return 0.6f * slap(s);
          });
    return std::move(t).Finish("card flick", 0.5f);
}

ClipPtr SynthesiseCardThud() {
    constexpr float kLength = kCardThudSeconds;
    Track t(kLength);
    // The pitch falls from 140 Hz towards 65, passing about 93 after 0.03 seconds. Phase adds up
    // the changing pitch step by step, which keeps the wave continuous as it drops.
    t.Add(0, kLength, [phase = Phase{}, fall = Decay(0.05f)](float s) mutable {
        // A low knock whose pitch drops as it dies, like a card pressed onto felt.
        const float hz = 65 + 75 * std::exp(-s / 0.03f);
        return Gate(s, kLength, 0.002f, 0.03f) * fall.Next() * Sine(phase.Next(hz));
    });
    t.Add(0, kLength, [body = NoiseBurst(3, 40, 500, 0.015f, kLength)](float s) mutable {
        return 0.5f * body(s);
    });
    return std::move(t).Finish("card thud", 0.75f);
}

ClipPtr SynthesiseBrightChord() {
    constexpr float kLength = kBrightChordSeconds;
    Track t(kLength);
    // C major, strummed upwards.
    float start = 0;
    // Notes start 0.022 seconds apart, and each gets the remaining time, so all four can ring
    // until the clip ends.
    for (float note : {84.0f, 88.0f, 91.0f, 96.0f}) {
        t.Add(start, kLength - start, Bell(Hz(note), 0.35f, kLength - start));
        start += 0.022f;
    }
    t.Add(0, 0.4f,
          [bell = Bell(Hz(108), 0.08f, 0.4f)](float s) mutable { return 0.15f * bell(s); });
    return std::move(t).Finish("bright chord", 0.6f);
}

ClipPtr SynthesiseOops() {
    constexpr float kLength = kOopsSeconds;
    Track t(kLength);
    // Each call makes a voice with its own Phase, so the two notes below don't disturb each other.
    auto voice = [](float fromHz, float toHz, float length, float release) {
        return [=, phase = Phase{}](float s) mutable {
            // Squaring the glide holds the pitch near its start and drops it late: halfway through
            // the note only a quarter of the change is done.
            const float glide = std::min(s / length, 1.0f);
            const float hz = fromHz + (toHz - fromHz) * glide * glide;
            const float wobble = 1 + 0.006f * Sine(5.5f * s);
            return Gate(s, length, 0.01f, release) * Harmonics(phase.Next(hz * wobble), 0.45f, 6);
        };
    };
    t.Add(0, 0.17f, voice(Hz(69), Hz(68.5f), 0.17f, 0.05f));
    // Begins 0.02 seconds after the first note ends and fills the clip exactly: 0.19 + 0.43 =
    // 0.62.
    t.Add(0.19f, 0.43f, voice(Hz(64), Hz(57), 0.43f, 0.12f));
    return std::move(t).Finish("oops", 0.55f);
}

ClipPtr SynthesiseStayBlip() {
    constexpr float kLength = kStayBlipSeconds;
    Track t(kLength);
    t.Add(0, 0.09f, Bell(Hz(88), 0.05f, 0.09f));
    // Begins 0.02 seconds before the first bell's time is up, so no gap separates the notes.
    t.Add(0.07f, kLength - 0.07f, Bell(Hz(93), 0.09f, kLength - 0.07f));
    return std::move(t).Finish("stay blip", 0.5f);
}

ClipPtr SynthesiseFanfare() {
    constexpr float kLength = kFanfareSeconds, kChord = 0.38f;
    Track t(kLength);
    float start = 0;
    // Each note lasts 0.14 seconds but the next starts after 0.12, so they overlap slightly. The
    // third ends at 0.24 + 0.14 = 0.38, just where the chord enters.
    for (float note : {67.0f, 72.0f, 76.0f}) {
        t.Add(start, 0.14f, Brass(Hz(note), 0.14f, 0.04f));
        start += 0.12f;
    }
    for (float note : {72.0f, 76.0f, 79.0f, 84.0f})
        t.Add(kChord, kLength - kChord, Brass(Hz(note), kLength - kChord, 0.5f));
    t.Add(kChord, kLength - kChord,
          [shimmer = NoiseBurst(4, 5000, 14000, 0.4f, kLength - kChord)](float s) mutable {
              return 0.08f * shimmer(s);
          });
    return std::move(t).Finish("fanfare", 0.65f);
}

ClipPtr SynthesiseBuzzer() {
    constexpr float kLength = kBuzzerSeconds;
    Track t(kLength);
    // Two tones 6.5 Hz apart beat against each other, which gives the rough sound. Each needs its
    // own phase and filter, as both carry state between samples.
    for (float hz : {110.0f, 116.5f})
        t.Add(0, kLength, [hz, phase = Phase{}, soften = OnePole(2500)](float s) mutable {
            const float tremolo = 1 - 0.15f * (0.5f + 0.5f * Sine(8 * s));
            return Gate(s, kLength, 0.01f, 0.12f) * tremolo *
                   soften.Low(Harmonics(phase.Next(hz), 0.8f, 10));
        });
    return std::move(t).Finish("buzzer", 0.6f);
}

ClipPtr SynthesiseRisingArpeggio() {
    constexpr float kLength = kRisingArpeggioSeconds;
    const float notes[] = {72, 76, 79, 84, 88};
    Track t(kLength);
    for (int i = 0; i < 5; ++i) {
        // The fifth note starts at 0.26 seconds, which leaves it 0.36 to ring.
        const float start = 0.065f * static_cast<float>(i);
        t.Add(start, kLength - start, Bell(Hz(notes[i]), i == 4 ? 0.22f : 0.12f, kLength - start));
    }
    return std::move(t).Finish("rising arpeggio", 0.55f);
}

ClipPtr SynthesiseClick() {
    constexpr float kLength = kClickSeconds;
    Track t(kLength);
    t.Add(0, kLength, [phase = Phase{}, fall = Decay(0.006f)](float s) mutable {
        return Gate(s, kLength, 0.0005f, 0.01f) * fall.Next() * Sine(phase.Next(2400));
    });
    t.Add(0, 0.01f, [tick = NoiseBurst(5, 3000, 12000, 0.002f, 0.01f)](float s) mutable {
        return 0.5f * tick(s);
    });
    return std::move(t).Finish("click", 0.5f);
}

ClipPtr SynthesiseScoreRoll() {
    // Shorter than kStep, so 0.01 seconds of silence separates one tick from the next.
    constexpr float kTick = 0.04f;
    Track t(kStep * kTicks);
    // Pitch runs from 1100 Hz through about 1556 at i = 10 to about 2125 at i = 19; the full
    // octave would fall on the tick after the last.
    for (int i = 0; i < kTicks; ++i) {
        // One octave up over the roll, so the count sounds like it is climbing.
        const float hz = 1100 * std::pow(2.0f, static_cast<float>(i) / kTicks);
        t.Add(kStep * static_cast<float>(i), kTick,
              [hz, phase = Phase{}, fall = Decay(0.01f)](float s) mutable {
                  return Gate(s, kTick, 0.001f, 0.01f) * fall.Next() * Sine(phase.Next(hz));
              });
    }
    return std::move(t).Finish("score", 0.45f);
}

ClipPtr SynthesiseHighScoreJingle() {
    constexpr float kLength = kHighScoreJingleSeconds, kChord = 0.4f;
    Track t(kLength);
    float start = 0;
    for (float note : {84.0f, 88.0f, 91.0f, 96.0f}) {
        t.Add(start, kLength - start, Bell(Hz(note), 0.2f, kLength - start));
        start += 0.09f;
    }
    // The bells of the opening run were given time up to the end of the clip, so they sound on
    // beneath this chord.
    for (float note : {88.0f, 91.0f, 96.0f, 100.0f})
        t.Add(kChord, kLength - kChord,
              [bell = Bell(Hz(note), 0.5f, kLength - kChord)](float s) mutable {
                  return (0.8f + 0.2f * Sine(6 * s)) * bell(s);  // a shimmering hold
              });
    // Quiet high notes over the held chord; the last ends at 1.1 seconds, well inside the clip.
    for (auto [at, note] : {std::pair{0.5f, 103.0f}, {0.65f, 108.0f}, {0.8f, 105.0f}})
        t.Add(at, 0.3f,
              [bell = Bell(Hz(note), 0.06f, 0.3f)](float s) mutable { return 0.2f * bell(s); });
    return std::move(t).Finish("high score jingle", 0.6f);
}


}  // namespace

// The synthesis function is passed, not called, so WhenPlayed decides when it runs. The length
// comes from the same constant that sizes the Track, which keeps the two equal when it changes;
// the other effects follow this pattern.
ClipPtr CardFlick() {
    return WhenPlayed("card flick", kCardFlickSeconds, kRate, kRate, SynthesiseCardFlick);
}

ClipPtr CardThud() {
    return WhenPlayed("card thud", kCardThudSeconds, kRate, kRate, SynthesiseCardThud);
}

ClipPtr BrightChord() {
    return WhenPlayed("bright chord", kBrightChordSeconds, kRate, kRate, SynthesiseBrightChord);
}

ClipPtr Oops() {
    return WhenPlayed("oops", kOopsSeconds, kRate, kRate, SynthesiseOops);
}

ClipPtr StayBlip() {
    return WhenPlayed("stay blip", kStayBlipSeconds, kRate, kRate, SynthesiseStayBlip);
}

ClipPtr Fanfare() {
    return WhenPlayed("fanfare", kFanfareSeconds, kRate, kRate, SynthesiseFanfare);
}

ClipPtr Buzzer() {
    return WhenPlayed("buzzer", kBuzzerSeconds, kRate, kRate, SynthesiseBuzzer);
}

ClipPtr RisingArpeggio() {
    return WhenPlayed("rising arpeggio", kRisingArpeggioSeconds, kRate, kRate,
                      SynthesiseRisingArpeggio);
}

ClipPtr Click() {
    return WhenPlayed("click", kClickSeconds, kRate, kRate, SynthesiseClick);
}

ClipPtr ScoreRoll() {
    return WhenPlayed("score", kScoreRollSeconds, kRate, kRate, SynthesiseScoreRoll);
}

ClipPtr HighScoreJingle() {
    return WhenPlayed("high score jingle", kHighScoreJingleSeconds, kRate, kRate,
                      SynthesiseHighScoreJingle);
}

}  // namespace sound
