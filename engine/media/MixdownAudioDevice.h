#pragma once
// A sound device that plays into a recording instead of a speaker: it notes when each source
// starts, stops, pauses and changes volume on the game's clock, and mixes the clips onto one
// stereo track at 44100 Hz as far as the recording has come.
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Backend.h"

namespace engine::media {

class MixdownAudioDevice : public AudioDevice {
public:
    // `clock` tells the game time in seconds; the track starts at `start` of it.
    MixdownAudioDevice(std::function<double()> clock, double start);

    void Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
              float offsetSeconds) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void Pause(uint64_t source, bool paused) override;

    // The track from where the last call ended to game time `seconds` (interleaved stereo).
    std::vector<int16_t> MixUntil(double seconds);

private:
    // One stretch of a clip at one volume; `begin` is the track sample at which the clip's
    // first sample would sound.
    struct Stretch {
        uint64_t source = 0;
        AudioClip::Samples samples;
        int rate = 0;
        int channels = 1;
        float volume = 1;
        bool loop = false;
        int64_t begin = 0;
        int64_t from = 0;
        std::optional<int64_t> until;
    };
    int64_t Now() const;
    Stretch* Open(uint64_t source);  // the source's stretch that has not ended, if any
    void End(uint64_t source);

    std::function<double()> clock_;
    double start_;
    int64_t mixed_ = 0;  // track samples mixed so far
    std::vector<Stretch> stretches_;
    std::unordered_map<uint64_t, Stretch> paused_;
};

}  // namespace engine::media
