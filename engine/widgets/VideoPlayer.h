#pragma once
// Plays a video file from an address. Preparing opens the file through the media probe (a
// backend may install one that really decodes); the player is prepared on a later frame, plays
// with its own clock, and reports the end of the video. A file that cannot be opened is never
// prepared and reports an error.
#include <functional>
#include <optional>
#include <string>

#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"

namespace engine {

class AudioSource;
class Image;

class VideoPlayer : public ComponentOf<VideoPlayer>, public FrameTicked {
public:
    // Length in seconds of the video at an address (0 when unknown), or nothing when it cannot
    // be opened.
    using MediaProbe = std::function<std::optional<double>(const std::string& url)>;
    static void SetMediaProbe(MediaProbe probe);

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& o);

    std::string url;
    Ref<Image> targetImage;  // shows the frames
    bool isLooping = false;
    bool playOnAwake = false;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&, const std::string&> errorReceived;

    void Prepare();
    void Play();
    void Pause() { playing_ = false; }
    void Stop();
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    void SetTime(double t) { time_ = t; }
    double length() const { return length_; }

    int audioTrackCount() const { return prepared_ ? 1 : 0; }
    void EnableAudioTrack(int track, bool enabled);
    void SetTargetAudioSource(int track, AudioSource* source);
    AudioSource* targetAudioSource() const;

    void Tick(float dt) override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void Awake() override;

private:
    enum class Phase { Idle, Preparing, Ready, Failed };
    Phase phase_ = Phase::Idle;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    bool audioEnabled_ = true;
    double time_ = 0;
    double length_ = 0;
    Ref<AudioSource> audio_;
};

}  // namespace engine
