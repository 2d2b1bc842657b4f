#pragma once
// The backend with no window and no sound device: a screen of a chosen size, input only from
// what is queued, a render that draws nothing, a sound device that remembers what it was told,
// and an address opener that records the addresses.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class HeadlessAudioDevice : public AudioDevice {
public:
    struct Played {
        uint64_t source;
        std::string clip;
        float volume;
        bool loop;
    };
    void Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
              float offsetSeconds) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t, float) override {}
    void Pause(uint64_t, bool) override {}
    const std::vector<Played>& played() const { return played_; }
    // Sources started and not stopped since, by their numbers.
    int activeCount() const { return static_cast<int>(active_.size()); }
    void Clear() { played_.clear(); }

private:
    std::vector<Played> played_;
    std::set<uint64_t> active_;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Vector2 screen = {1080, 1920}) : screen_(screen) {}
    Vector2 screenSize() const override { return screen_; }
    void SetScreenSize(Vector2 screen) { screen_ = screen; }
    void PumpEvents(Input&) override {}
    void Render(const Engine&) override {
        ++framesRendered_;
        if (afterFrame_) afterFrame_();
    }
    // Runs at the end of every frame (a test pacing frames by a real device, for one).
    void SetAfterFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }
    AudioDevice& audio() override { return sound_ ? *sound_ : audio_; }
    // Sends sound to another device (a real one, to hear or record it); nullptr: back to ours.
    void SetAudioDevice(AudioDevice* device) { sound_ = device; }
    HeadlessAudioDevice& headlessAudio() { return audio_; }
    bool OpenURL(const std::string& url) override {
        openedUrls_.push_back(url);
        return true;
    }
    bool quitRequested() const override { return false; }
    void SetScreenOrientation(ScreenOrientation o) override { screen_ = TurnedScreen(screen_, o); }
    std::optional<ScreenOrientation> deviceOrientation() const override { return device_; }
    bool realTime() const override { return false; }
    // Tests stand in for a phone that reports how it is held.
    void SetDeviceOrientation(std::optional<ScreenOrientation> o) { device_ = o; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    uint64_t framesRendered() const { return framesRendered_; }

private:
    Vector2 screen_;
    std::optional<ScreenOrientation> device_;
    HeadlessAudioDevice audio_;
    AudioDevice* sound_ = nullptr;
    std::function<void()> afterFrame_;
    std::vector<std::string> openedUrls_;
    uint64_t framesRendered_ = 0;
};

}  // namespace engine
