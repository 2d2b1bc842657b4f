#pragma once
// Plays an MP4 video file from an address onto a picture, with its sound through an audio
// source. Preparing opens and checks the file on a worker thread, which then decodes a few
// pictures ahead of the player's clock; the frame loop only takes the pictures that are due, so
// it never waits for the decoder on a real clock (a late picture is skipped). On a simulated
// clock (headless) it waits, so every run shows the same pictures. A file that cannot be opened
// is never prepared and reports an error.
#include <memory>
#include <string>

#include "engine/Action.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"

namespace engine {

class AudioSource;
class Image;

class VideoPlayer : public ComponentOf<VideoPlayer>, public FrameTicked {
public:
    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& o);
    ~VideoPlayer() override;

    std::string url;
    Ref<Image> targetImage;  // shows the frames; enabled with the first
    bool isLooping = false;
    bool playOnAwake = false;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&, const std::string&> errorReceived;

    void Prepare();
    void Play();
    void Pause();
    // Back to the start, unprepared; the file is let go.
    void Stop();
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    // Moves the clock; going back decodes again from the start. The sound restarts with a
    // move to 0 only.
    void SetTime(double t);
    double length() const { return length_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Pictures shown since it was prepared.
    int framesShown() const { return framesShown_; }

    int audioTrackCount() const { return audioClip_ ? 1 : 0; }
    void EnableAudioTrack(int track, bool enabled);
    void SetTargetAudioSource(int track, AudioSource* source);
    AudioSource* targetAudioSource() const;
    // The decoded sound track (nullptr before preparing or without sound).
    const std::shared_ptr<const AudioClip>& audioClip() const { return audioClip_; }

    void Tick(float dt) override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override { StopDecoding(); }

private:
    struct Decoding;
    enum class Phase { Idle, Preparing, Ready, Failed };
    void StartDecoding();
    void StopDecoding();
    void PollPrepared();
    void ShowDuePictures();

    Phase phase_ = Phase::Idle;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    bool audioEnabled_ = true;
    double time_ = 0;
    double length_ = 0;
    double frameStep_ = 1.0 / 30;
    double shownTime_ = -1;  // the time of the picture on show
    int width_ = 0, height_ = 0;
    int framesShown_ = 0;
    std::shared_ptr<const AudioClip> audioClip_;
    std::shared_ptr<Decoding> decoding_;
    Ref<AudioSource> audio_;
};

}  // namespace engine
