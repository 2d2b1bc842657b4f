#pragma once
// Plays one clip at a time on the backend's sound device and keeps its own playing state and
// time, so headless runs see the same timing as a real device.
#include <memory>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource>, public FrameTicked {
public:
    AudioSource();
    AudioSource(const AudioSource& o);

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void SetVolume(float v);
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return time_; }

    void Tick(float dt) override;

protected:
    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    // Set when made, so that a source played before it wakes (by a component that woke first)
    // is stopped by the same number it was started with.
    uint64_t sourceId_;
    float volume_ = 1;
    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace engine
