/*
 * Turns sound calls made on a running clock into a recorded track. Play, Stop, SetVolume and Pause
 * only note stretches, spans of track samples in which a source sounds at one volume, and MixUntil
 * later sums the part of them that falls into the next piece. A source has at most one stretch
 * without an end, and none while it waits in paused_, because a new one is added only after the
 * old one has ended.
 */
#include "engine/media/MixdownAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/media/MediaReader.h"

namespace engine::media {

MixdownAudioDevice::MixdownAudioDevice(std::function<double()> clock, double start)
    : clock_(std::move(clock)), start_(start) {}

int64_t MixdownAudioDevice::Now() const {
    return std::llround((clock_() - start_) * kSampleRate);
}

MixdownAudioDevice::Stretch* MixdownAudioDevice::Open(uint64_t source) {
    for (Stretch& s : stretches_)
        if (s.source == source && !s.until) return &s;
    return nullptr;
}

void MixdownAudioDevice::End(uint64_t source) {
    if (Stretch* s = Open(source)) s->until = Now();
}

void MixdownAudioDevice::Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
                              float offsetSeconds) {
    // Runs before the clip is checked, so an unplayable clip still silences what the source played
    // before.
    End(source);
    paused_.erase(source);
    const AudioClip::Samples& samples = clip.Sampled();
    if (!samples || samples.get()->empty() || clip.channels < 1 || clip.sampleRate < 1) return;
    Stretch s;
    s.source = source;
    s.samples = samples;
    s.rate = clip.sampleRate;
    s.channels = clip.channels;
    s.volume = volume;
    s.loop = loop;
    s.from = Now();
    // Starting 0.5 s into a clip puts begin 22050 samples before from, so the first sample mixed
    // is already half a second in.
    s.begin = s.from - std::llround(static_cast<double>(offsetSeconds) * kSampleRate);
    stretches_.push_back(std::move(s));
}

void MixdownAudioDevice::Stop(uint64_t source) {
    End(source);
    paused_.erase(source);
}

void MixdownAudioDevice::SetVolume(uint64_t source, float volume) {
    Stretch* open = Open(source);
    if (!open) return;
    // Copied before the end is set, so the copy stays open, and before push_back, which may move
    // the stretches and leave the pointer dangling.
    Stretch next = *open;
    open->until = next.from = Now();
    next.volume = volume;
    stretches_.push_back(std::move(next));
}

void MixdownAudioDevice::Pause(uint64_t source, bool paused) {
    if (paused) {
        Stretch* open = Open(source);
        if (!open) return;
        Stretch rest = *open;
        open->until = rest.from = Now();  // where it was paused; the resume shifts it on
        paused_[source] = std::move(rest);
        return;
    }
    auto it = paused_.find(source);
    if (it == paused_.end()) return;
    Stretch rest = std::move(it->second);
    paused_.erase(it);
    const int64_t now = Now();
    // Paused at 44100 and resumed at 88200, a begin of 0 becomes 44100, so the clip goes on from
    // one second in.
    rest.begin += now - rest.from;
    rest.from = now;
    stretches_.push_back(std::move(rest));
}

std::vector<int16_t> MixdownAudioDevice::MixUntil(double seconds) {
    // A time already mixed gives an empty piece rather than a negative count.
    const int64_t end = std::max<int64_t>(mixed_, std::llround((seconds - start_) * kSampleRate));
    const size_t count = static_cast<size_t>(end - mixed_);
    std::vector<float> mix(count * 2, 0.0f);
    for (const Stretch& s : stretches_) {
        const std::vector<int16_t>& in = *s.samples;
        const int64_t frames = static_cast<int64_t>(in.size()) / s.channels;
        if (frames == 0) continue;
        const double step = static_cast<double>(s.rate) / kSampleRate;
        const int64_t first = std::max(mixed_, s.from);
        const int64_t last = std::min(end, s.until.value_or(end));
        for (int64_t n = first; n < last; ++n) {
            // A 22050 Hz clip has a step of 0.5, so a frame of it sounds for two track samples.
            auto at = static_cast<int64_t>(static_cast<double>(n - s.begin) * step);
            if (at < 0) continue;
            if (at >= frames) {
                if (!s.loop) break;
                at %= frames;
            }
            const size_t i = static_cast<size_t>(at * s.channels);
            const float left = in[i];
            const float right = s.channels > 1 ? in[i + 1] : left;
            const size_t o = static_cast<size_t>(n - mixed_) * 2;
            mix[o] += left * s.volume;
            mix[o + 1] += right * s.volume;
        }
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768.0f, 32767.0f));
    // Stretches that have sounded out are done with.
    std::erase_if(stretches_, [&](const Stretch& s) {
        // The end may lie beyond this piece when the clock is ahead of the recording; such a
        // stretch is kept for the next call.
        if (s.until) return *s.until <= end;
        const double frames = static_cast<double>(s.samples->size() / s.channels);
        return !s.loop && s.begin + std::llround(frames * kSampleRate / s.rate) <= end;
    });
    mixed_ = end;
    return out;
}

}  // namespace engine::media
