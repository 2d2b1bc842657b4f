/*
 * Float samples pile up in a track through repeated adds and mixes, may then be doubled in rate,
 * and are at last scaled, faded and rounded into a 16-bit clip. Finishing uses the track up, so it
 * comes last. The deferred route gives a clip its length at once and leaves the synthesis until
 * samples are wanted.
 */
#include "assets/Synth.h"

#include <algorithm>

namespace sound {

const std::array<float, kTableSize + 1> kSineTable = [] {
    std::array<float, kTableSize + 1> t{};
    // Runs up to and including kTableSize, because a read at entry 4095 also takes entry 4096.
    for (int i = 0; i <= kTableSize; ++i)
        t[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kTableSize));
    return t;
}();

Wave::Wave(std::initializer_list<float> harmonics) : table_(kTableSize + 1) {
    for (int i = 0; i <= kTableSize; ++i) {
        float v = 0;
        int n = 1;
        for (float h : harmonics)
            v += h * std::sin(kTwoPi * static_cast<float>(n++) * i / kTableSize);
        table_[static_cast<size_t>(i)] = v;
    }
}

Track::Track(float seconds, bool loop, int rate)
    : samples_(static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)))),
      loop_(loop),
      rate_(rate) {}

void Track::Mix(const Track& other, float start, float gain) {
    // `Add` calls the voice even for samples that fall outside this track, so `i` keeps step when
    // `start` is negative. The bound check gives silence should rounding ask for a sample too
    // many.
    size_t i = 0;
    Add(start, static_cast<float>(other.size()) / static_cast<float>(rate_),
        [&](float) { return i < other.size() ? other.samples_[i++] * gain : 0.0f; });
}

Track Track::Doubled() const {
    Track out(0, loop_, rate_ * 2);
    const long n = static_cast<long>(samples_.size());
    out.samples_.resize(samples_.size() * 2);
    auto at = [&](long i) {
        // `%` keeps the sign in C++, so n is added before the second `%`: index -1 becomes n - 1.
        if (loop_) return samples_[static_cast<size_t>(((i % n) + n) % n)];
        return samples_[static_cast<size_t>(std::clamp(i, 0L, n - 1))];
    };
    for (long i = 0; i < n; ++i) {
        const float a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        out.samples_[static_cast<size_t>(2 * i)] = b;
        // Catmull-Rom half way between b and c.
        out.samples_[static_cast<size_t>(2 * i + 1)] = (-a + 9 * b + 9 * c - d) / 16;
    }
    return out;
}

std::shared_ptr<const engine::AudioClip> Track::Finish(std::string name, float peak) && {
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, std::abs(s));
    // A silent track gets gain 0 instead of a division by zero. The peak is measured before the
    // fades, so a loudest sample inside a fade ends up quieter than `peak`.
    const float gain = loudest > 0 ? std::min(peak, 0.95f) / loudest : 0;
    if (!loop_) {
        // Short fades, so the first and last samples are silent and nothing clicks.
        const size_t in = std::min<size_t>(samples_.size() / 2, static_cast<size_t>(rate_ / 500));
        const size_t out = std::min<size_t>(samples_.size() / 2, static_cast<size_t>(rate_ / 100));
        for (size_t i = 0; i < in; ++i) samples_[i] *= static_cast<float>(i) / in;
        for (size_t i = 0; i < out; ++i)
            samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / out;
    }
    auto pcm = std::make_shared<std::vector<int16_t>>(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        (*pcm)[i] =
            static_cast<int16_t>(std::lround(std::clamp(samples_[i] * gain, -1.0f, 1.0f) * 32767));
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = rate_;
    clip->channels = 1;
    clip->length = static_cast<float>(samples_.size()) / static_cast<float>(rate_);
    clip->samples = std::move(pcm);
    return clip;
}

std::shared_ptr<const engine::AudioClip> WhenPlayed(
    std::string name, float seconds, int trackRate, int clipRate,
    std::shared_ptr<const engine::AudioClip> (*synthesise)()) {
    // As a track of that length counts its samples; doubling a track doubles both its samples
    // and its rate, which leaves the length as it was.
    const long samples = std::lround(seconds * static_cast<float>(trackRate));
    // Just the samples are taken from the synthesised clip, so the arguments must agree with it: 2
    // s at 22050 is 44100 samples, and doubled, 88200 at 44100, still 2 s.
    return engine::AudioClip::OnFirstPlay(
        std::move(name), static_cast<float>(samples) / static_cast<float>(trackRate), clipRate,
        1, [synthesise] { return synthesise()->samples; });
}

}  // namespace sound
