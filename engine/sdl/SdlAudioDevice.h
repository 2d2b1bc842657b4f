#pragma once
// The sound device on SDL_mixer. Each clip is converted once to the mixer's format; each playing
// source gets a mixer channel of its own (more are allocated when all are busy). Without a sound
// card the next driver in the list is tried (the dummy driver by default); when none opens, the
// device stays silent and says so once. The mixer is global: one device is open at a time.
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Backend.h"

namespace engine::sdl {

class SdlAudioDevice : public AudioDevice {
public:
    // "" is SDL's own choice, which honours SDL_AUDIODRIVER.
    explicit SdlAudioDevice(const std::vector<std::string>& drivers = {"", "dummy"});
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
              float offsetSeconds) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void Pause(uint64_t source, bool paused) override;

    // Starts the plays that waited for their clip to be made ahead (called once a frame).
    void StartReady();

    bool isOpen() const { return open_; }
    const std::string& driver() const { return driver_; }  // empty when silent
    // Sounding now: started, not finished, not paused.
    bool isPlaying(uint64_t source) const;
    int channelCount() const { return static_cast<int>(channelOwner_.size()); }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    // Converted samples; the chunk points into `bytes`, which never moves once filled.
    struct Sound {
        std::vector<Uint8> bytes;
        ChunkPtr chunk;
    };
    struct Converted {
        std::weak_ptr<const std::vector<int16_t>> samples;
        std::unique_ptr<Sound> sound;
    };
    struct Voice {
        int channel = -1;
        std::unique_ptr<Sound> fromOffset;  // a copy that starts part-way in
    };
    using ClipKey = std::tuple<const void*, int, int>;  // samples, rate, channels
    struct Format {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
    };
    // A clip the mixer has not had yet, converted and cut to where it starts on the painter
    // thread: a minute of music is a frame's worth of copying.
    struct Prepared {
        std::unique_ptr<Sound> sound, tail;
        double offset = 0;  // where the tail starts
        std::atomic<bool> done{false};
    };
    // A play of a clip still being made ahead: it starts when the clip is ready, as far in as
    // the time waited, so the frame that asked never stops for it. Clips made ahead are held
    // for the whole process by whoever asked for them.
    struct Waiting {
        const AudioClip* clip = nullptr;
        float volume = 1;
        bool loop = false;
        bool paused = false;
        double offset = 0;  // seconds in, up to `since`
        Uint64 since = 0;
        std::shared_ptr<Prepared> prepared;
    };

    bool Open(const std::string& driver, std::string* error);
    const Sound* SoundFor(const AudioClip& clip);
    static std::unique_ptr<Sound> Convert(const Format& to, const AudioClip& clip,
                                          const std::vector<int16_t>& samples);
    static std::unique_ptr<Sound> StartingAt(const Format& of, const Sound& sound, double seconds,
                                             bool loop);
    // Where a waiting play is by now, in seconds.
    static double OffsetOf(const Waiting& w, Uint64 now);
    // Hands the clip of a waiting play to the painter; nullptr when no painter runs.
    std::shared_ptr<Prepared> PrepareAhead(const Waiting& w, Uint64 now) const;
    void StartVoice(uint64_t source, const AudioClip& clip, const Sound& sound,
                    std::unique_ptr<Sound> fromOffset, float volume, bool loop);
    Format format() const { return {frequency_, channels_, format_}; }
    int FreeChannel();
    void Release(uint64_t source);

    bool open_ = false;
    bool audioStarted_ = false;
    std::string driver_;
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::map<ClipKey, Converted> clips_;
    std::unordered_map<uint64_t, Voice> voices_;
    std::unordered_map<uint64_t, Waiting> waiting_;
    std::vector<std::optional<uint64_t>> channelOwner_;  // the source on each mixer channel
};

}  // namespace engine::sdl
