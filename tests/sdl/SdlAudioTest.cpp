#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/harness/ScopedEnv.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "tests/harness/Harness.h"

using engine::sdl::SdlAudioDevice;

namespace {

std::shared_ptr<engine::AudioClip> Tone(float seconds, int rate = 22050, int channels = 1,
                                        float amplitude = 0.5f) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "tone";
    clip->length = seconds;
    clip->sampleRate = rate;
    clip->channels = channels;
    auto samples = std::make_shared<std::vector<int16_t>>();
    const int frames = static_cast<int>(seconds * rate);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples->push_back(static_cast<int16_t>(
                std::lround(amplitude * 32767 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    clip->samples = samples;
    return clip;
}

bool WaitUntilQuiet(const SdlAudioDevice& device, uint64_t source) {
    for (int i = 0; i < 300 && device.isPlaying(source); ++i) SDL_Delay(10);
    return !device.isPlaying(source);
}

bool LoggedStartingWith(const std::string& start) {
    for (const engine::LogLine& l : engine::Log::Captured())
        if (l.text.rfind(start, 0) == 0) return true;
    return false;
}


using harness::ScopedEnv;

using harness::CapturedLog;

// The disk driver writes the real mix to a file: a played clip shows up in it, as loud as the
// volume says, after a quiet start.
TEST(SdlAudio, PlayedClipReachesTheMixAtItsVolume) {
    harness::TempFolder folder;
    auto peakOfMix = [&](float volume) {
        const std::string path = folder.path() + "/mix" + std::to_string(volume) + ".raw";
        {
            ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", path);
            SdlAudioDevice device({""});
            EXPECT_EQ(device.driver(), "disk");
            auto clip = Tone(0.25f);
            device.Play(7, *clip, volume, false, 0);
            EXPECT_TRUE(device.isPlaying(7));
            EXPECT_TRUE(WaitUntilQuiet(device, 7));
        }
        std::optional<std::string> mix = engine::fileio::ReadAll(path);
        EXPECT_TRUE(mix.has_value());
        int peak = 0;
        for (size_t i = 0; mix && i + 1 < mix->size(); i += 2) {
            int16_t s;
            std::memcpy(&s, mix->data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    };
    const int full = peakOfMix(1.0f);
    const int half = peakOfMix(0.5f);
    EXPECT_NEAR(full, 0.5 * 32767, 0.05 * 32767);
    EXPECT_NEAR(half, full / 2, 0.05 * 32767);
}

TEST(SdlAudio, FallsBackToTheNextDriverThenToSilence) {
    CapturedLog log;
    {
        SdlAudioDevice device({"no-such-driver", "dummy"});
        EXPECT_TRUE(device.isOpen());
        EXPECT_EQ(device.driver(), "dummy");
        EXPECT_TRUE(LoggedStartingWith("Sound goes to the 'dummy' driver (no-such-driver: "));
    }
    engine::Log::ClearCaptured();
    SdlAudioDevice silent({"no-such-driver"});
    EXPECT_FALSE(silent.isOpen());
    EXPECT_EQ(engine::Log::Captured().size(), 1u);
    EXPECT_TRUE(LoggedStartingWith("Sound is off: no audio driver opened"));
    auto clip = Tone(0.1f);
    silent.Play(1, *clip, 1, true, 0);
    silent.SetVolume(1, 0.5f);
    silent.Pause(1, true);
    silent.Stop(1);
    EXPECT_FALSE(silent.isPlaying(1));
    EXPECT_EQ(engine::Log::Captured().size(), 1u);  // one warning, however much it is asked
}

TEST(SdlAudio, EverySourceGetsItsOwnChannelAndControlsOnlyIt) {
    SdlAudioDevice device({"dummy"});
    ASSERT_TRUE(device.isOpen());
    const int firstChannels = device.channelCount();
    auto loop = Tone(0.5f, 44100, 2);
    const uint64_t sources = static_cast<uint64_t>(firstChannels) * 2 + 3;
    for (uint64_t s = 1; s <= sources; ++s) device.Play(s, *loop, 1, true, 0);
    EXPECT_GE(device.channelCount(), static_cast<int>(sources));
    for (uint64_t s = 1; s <= sources; ++s) EXPECT_TRUE(device.isPlaying(s)) << s;

    device.Stop(3);
    // SDL_mixer stamps a pause with SDL_GetTicks(), and a stamp of 0 reads as "not paused":
    // let the first millisecond after start-up pass.
    SDL_Delay(2);
    device.Pause(4, true);
    EXPECT_FALSE(device.isPlaying(3));
    EXPECT_FALSE(device.isPlaying(4));
    EXPECT_TRUE(device.isPlaying(5));
    device.Pause(4, false);
    EXPECT_TRUE(device.isPlaying(4));

    // Playing a source again replaces its sound and takes no new channel; a stopped source's
    // channel is reused.
    const int channels = device.channelCount();
    device.Play(5, *loop, 0.2f, true, 0.25f);
    device.Play(3, *loop, 1, false, 0);
    EXPECT_TRUE(device.isPlaying(5));
    EXPECT_TRUE(device.isPlaying(3));
    EXPECT_EQ(device.channelCount(), channels);
}

// The menu's music may still be on the worker when the first frame asks for it: the play must
// not hold the frame. It starts on a frame after the clip is made (converted for the mixer on
// the painter thread when one runs), as far in as the time waited; a stopped one never starts,
// nor one that would have ended meanwhile.
class SdlAudioAhead : public ::testing::TestWithParam<bool> {};

TEST_P(SdlAudioAhead, APlayOfAClipStillBeingMadeStartsWhenItIsReady) {
    engine::Runtime threads(engine::Runtime::kSounds |
                            (GetParam() ? engine::Runtime::kPainter : 0u));
    SdlAudioDevice device({"dummy"});
    ASSERT_TRUE(device.isOpen());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto held = [&](const char* name, float seconds) {
        return engine::AudioClip::OnFirstPlay(name, seconds, 44100, 1, [released, seconds] {
            released.wait();
            return std::make_shared<const std::vector<int16_t>>(
                static_cast<size_t>(seconds * 44100), int16_t{1000});
        });
    };
    auto music = held("music", 2), blip = held("blip", 0.01f), stopped = held("stopped", 2);
    engine::AudioClip::SynthesiseAhead({music, blip, stopped});
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        release.set_value();
    });
    device.Play(1, *music, 1, true, 0);
    device.Play(2, *blip, 1, false, 0);
    device.Play(3, *stopped, 1, false, 0);
    device.SetVolume(1, 0.5f);
    device.Stop(3);
    const bool playsReturnedAtOnce =
        released.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    device.StartReady();
    EXPECT_FALSE(device.isPlaying(1));  // nothing to play yet
    releaser.join();
    for (int i = 0; i < 500 && !stopped->ready(); ++i) SDL_Delay(2);
    ASSERT_TRUE(stopped->ready());
    EXPECT_TRUE(playsReturnedAtOnce);
    for (int i = 0; i < 500 && !device.isPlaying(1); ++i) {
        device.StartReady();
        SDL_Delay(2);
    }
    EXPECT_TRUE(device.isPlaying(1));
    EXPECT_FALSE(device.isPlaying(2));
    EXPECT_FALSE(device.isPlaying(3));
}

INSTANTIATE_TEST_SUITE_P(Painter, SdlAudioAhead, ::testing::Bool());

TEST(SdlAudio, ClipsThatCannotPlayAreRefusedQuietlyOrWithAWarning) {
    CapturedLog log;
    SdlAudioDevice device({"dummy"});
    ASSERT_TRUE(device.isOpen());
    auto silentClip = engine::AudioClip::Silent("nothing", 1);
    device.Play(1, *silentClip, 1, false, 0);
    EXPECT_FALSE(device.isPlaying(1));

    auto broken = Tone(0.1f, 22050, 2);
    broken->channels = 0;
    device.Play(2, *broken, 1, false, 0);
    device.Play(2, *broken, 1, false, 0);
    EXPECT_FALSE(device.isPlaying(2));
    EXPECT_EQ(engine::Log::Count("Sound 'tone' can't be played: its sample layout is wrong"), 1);

    auto shortClip = Tone(0.1f);
    device.Play(3, *shortClip, 1, false, 5.0f);  // an offset past the end: from the start
    EXPECT_TRUE(device.isPlaying(3));
}

TEST(SdlAudio, OnlyOneDeviceOwnsTheMixer) {
    CapturedLog log;
    SdlAudioDevice first({"dummy"});
    SdlAudioDevice second({"dummy"});
    EXPECT_TRUE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(engine::Log::Contains("Sound is off: another sound device is already open"));
}

}  // namespace
