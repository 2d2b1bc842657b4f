#pragma once
// Instrument voices shared by the effects and the music. Each returns a callable for
// `Track::Add`: called once per sample with the seconds since the note began.
#include "assets/Synth.h"

namespace sound {

// The first `count` harmonics of a phase, the n-th at brightness^(n-1)/n: a pure tone at 0,
// a bright saw-like buzz near 1. Built by the sine recurrence, one table read per call.
inline float Harmonics(float turns, float brightness, int count) {
    static constexpr float kInverse[] = {0,        1,        1 / 2.f, 1 / 3.f, 1 / 4.f,
                                         1 / 5.f,  1 / 6.f,  1 / 7.f, 1 / 8.f, 1 / 9.f,
                                         1 / 10.f, 1 / 11.f, 1 / 12.f};
    const float s = Sine(turns), c2 = 2 * Sine(turns + 0.25f);
    float previous = 0, current = s, sum = s, amplitude = 1;
    for (int n = 2; n <= std::min(count, 12); ++n) {
        const float next = c2 * current - previous;
        previous = current;
        current = next;
        amplitude *= brightness;
        sum += current * amplitude * kInverse[n];
    }
    return sum;
}

// A struck bell or electric piano: the fundamental rings for `tau`, the octave and the twelfth
// fade sooner, so the note is bright when struck and mellow as it dies.
inline auto Bell(float hz, float tau, float length, float dt = kDt) {
    return [hz, length, dt, phase = Phase{}, body = Decay(tau, dt),
            shine = Decay(tau * 0.35f, dt)](float t) mutable {
        const float p = phase.Next(hz, dt);
        const float b = body.Next(), s = shine.Next();
        const float s1 = Sine(p);
        float v = b * s1;
        if (s > 1e-3f) {  // the upper partials, until they have died away
            const float s2 = 2 * s1 * Sine(p + 0.25f), s3 = s1 * (3 - 4 * s1 * s1);
            v += s * (0.35f * s2 + 0.12f * s3);
        }
        return Gate(t, length, 0.003f, 0.03f) * v;
    };
}

// A brass-like tone whose brightness swells on the attack and settles, with a late vibrato.
inline auto Brass(float hz, float length, float release) {
    return [hz, length, release, phase = Phase{}](float t) mutable {
        const float swell = std::min(t / 0.06f, 1.0f);
        const float brightness = 0.3f + 0.45f * swell - 0.15f * std::min(t / 0.4f, 1.0f);
        const float vibrato = t > 0.3f ? 1 + 0.004f * Sine(5 * t) : 1;
        return Gate(t, length, 0.02f, release) * Harmonics(phase.Next(hz * vibrato), brightness, 6);
    };
}

// A short burst of band-limited noise: the body of flicks, ticks and hats.
inline auto NoiseBurst(uint64_t seed, float lowHz, float highHz, float tau, float length,
                       float dt = kDt) {
    return [length, noise = Noise(seed), above = OnePole(lowHz, dt), below = OnePole(highHz, dt),
            fall = Decay(tau, dt)](float t) mutable {
        return Gate(t, length, 0.0015f, 0.004f) * fall.Next() * below.Low(above.High(noise.Next()));
    };
}

}  // namespace sound
