/*
 * Keeps the playing, paused and elapsed-time state of one clip and passes each change to the sound
 * device under the number held in sourceId_. Awake registers the source for Tick, and Tick, not
 * the device, decides when the clip has ended.
 */
#include "engine/widgets/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint64_t NextSourceId() {
    static uint64_t next = 1;
    return next++;
}
}  // namespace

AudioSource::AudioSource() : sourceId_(NextSourceId()) {}

// A copy starts stopped and under a number of its own, so stopping it never silences the original.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o), FrameTicked(o), clip(o.clip), loop(o.loop),
      playOnAwake(o.playOnAwake), sourceId_(NextSourceId()), volume_(o.volume_) {}

void AudioSource::Awake() {
    Engine::Current().AddTicked(this, handle());
    if (playOnAwake) Play();
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (playing_) Engine::Current().backend().audio().SetVolume(sourceId_, volume_);
}

void AudioSource::Play() {
    if (!clip) return;
    AudioDevice& device = Engine::Current().backend().audio();
    if (playing_) device.Stop(sourceId_);
    playing_ = true;
    paused_ = false;
    time_ = 0;
    device.Play(sourceId_, *clip, volume_, loop, 0);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    time_ = 0;
    // Disabling and destroying also end here, possibly when no engine is left to ask for a device.
    if (Engine::HasCurrent()) Engine::Current().backend().audio().Stop(sourceId_);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    Engine::Current().backend().audio().Pause(sourceId_, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    Engine::Current().backend().audio().Pause(sourceId_, false);
}

void AudioSource::Tick(float dt) {
    if (!playing_ || paused_ || !clip) return;
    time_ += dt;
    if (time_ < clip->length) return;
    if (loop && clip->length > 0) {
        // Keeps the overshoot: a 2 s clip at 2.1 s goes on from 0.1 s. A zero length never gets
        // here, as fmod would give NaN.
        time_ = std::fmod(time_, clip->length);
    } else {
        Stop();
    }
}

}  // namespace engine
