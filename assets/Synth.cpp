#include "assets/Synth.h"

#include <algorithm>

namespace sound {

const std::array<float, kTableSize + 1> kSineTable = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i)
        t[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kTableSize));
    return t;
}();

Wave::Wave(std::initializer_list<float> harmonics) : table_(kTableSize + 1) {
    for (int i = 0; i <= kTableSize; ++i) {
        float v = 0;
        int n = 1;
        for (float h : harmonics) v += h * std::sin(kTwoPi * static_cast<float>(n++) * i / kTableSize);
        table_[static_cast<size_t>(i)] = v;
    }
}

Track::Track(float seconds, bool loop)
    : samples_(static_cast<size_t>(std::lround(seconds * kRate))), loop_(loop) {}

void Track::Mix(const Track& other, float start, float gain) {
    size_t i = 0;
    Add(start, static_cast<float>(other.size()) * kDt, [&](float) {
        return i < other.size() ? other.samples_[i++] * gain : 0.0f;
    });
}

std::shared_ptr<const engine::AudioClip> Track::Finish(std::string name, float peak) && {
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, std::abs(s));
    const float gain = loudest > 0 ? std::min(peak, 0.95f) / loudest : 0;
    if (!loop_) {
        // Short fades, so the first and last samples are silent and nothing clicks.
        const size_t in = std::min<size_t>(samples_.size() / 2, kRate / 500);
        const size_t out = std::min<size_t>(samples_.size() / 2, kRate / 100);
        for (size_t i = 0; i < in; ++i) samples_[i] *= static_cast<float>(i) / in;
        for (size_t i = 0; i < out; ++i) samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / out;
    }
    auto pcm = std::make_shared<std::vector<int16_t>>(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        (*pcm)[i] = static_cast<int16_t>(std::lround(std::clamp(samples_[i] * gain, -1.0f, 1.0f) * 32767));
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->channels = 1;
    clip->length = static_cast<float>(samples_.size()) / kRate;
    clip->samples = std::move(pcm);
    return clip;
}

}  // namespace sound
