// A fresh install heard as a player hears it: the whole game on the real mixer with SDL's disk
// driver, which writes the mix to a file, in real time. The menu's music, the table's music a
// second after the scene opens (when the stored volume is applied), and each effect of play,
// measured in what was actually mixed with the music taken out, must stand out from silence.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "assets/Theme.h"
#include "engine/Assets.h"
#include "engine/FileIO.h"
#include "engine/Preferences.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "match/Game.h"
#include "data/PreferenceKeys.h"
#include "sound/Volumes.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScopedEnv.h"
#include "tests/match/MatchPlay.h"

namespace {

constexpr double kBytesPerSecond = 44100.0 * 2 * 2;  // the mixer's stereo 16-bit output

// The real device, noting where in the mix file each sound began.
class MarkingDevice : public engine::AudioDevice {
public:
    MarkingDevice(std::string file) : file_(std::move(file)), device_({""}) {}
    void Play(uint64_t source, const engine::AudioClip& clip, float volume, bool loop,
              float offset) override {
        // A first play makes its clip, which a loaded machine may take longer over than a short
        // effect lasts: where the mix was when it was asked, and when the play returned.
        std::error_code ec;
        const double asked = static_cast<double>(std::filesystem::file_size(file_, ec));
        device_.Play(source, clip, volume, loop, offset);
        marks.push_back({clip.name, static_cast<double>(std::filesystem::file_size(file_, ec)),
                         clip.length, volume, offset, asked});
    }
    void Stop(uint64_t source) override { device_.Stop(source); }
    void SetVolume(uint64_t source, float volume) override { device_.SetVolume(source, volume); }
    void Pause(uint64_t source, bool paused) override { device_.Pause(source, paused); }
    const std::string& driver() const { return device_.driver(); }
    double Written() const {
        std::error_code ec;
        return static_cast<double>(std::filesystem::file_size(file_, ec));
    }

    struct Mark {
        std::string clip;
        double byte;
        float length;
        float volume;
        float offset;  // seconds into the clip
        double asked;  // the byte when the play was asked
    };
    std::vector<Mark> marks;

private:
    std::string file_;
    engine::sdl::SdlAudioDevice device_;
};

// The mix's left channel, one sample per frame (the music and the effects are mono, so both
// channels carry the same).
std::vector<double> LeftChannel(const std::string& mix) {
    std::vector<double> left(mix.size() / 4);
    for (size_t f = 0; f < left.size(); ++f) {
        int16_t s;
        std::memcpy(&s, mix.data() + 4 * f, 2);
        left[f] = s / 32768.0;
    }
    return left;
}

// Root mean square, as a share of full scale, of frames [from, to) of a signal.
double Level(const std::vector<double>& signal, double from, double to) {
    auto begin = static_cast<size_t>(std::max(0.0, from));
    auto end = std::min(static_cast<size_t>(std::max(0.0, to)), signal.size());
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += signal[i] * signal[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

// The mix with the table music taken out, so that what is left is what the effects added. The
// music is a known clip looping from a frame near where it was started: find that frame and the
// music's gain in a stretch where only the music plays, then subtract it everywhere after.
std::vector<double> WithoutMusic(const std::vector<double>& mix, const engine::AudioClip& music,
                                 long nearFrame, long quietFrom, long quietTo, double* gain) {
    const std::vector<int16_t>& m = *music.samples;
    const long length = static_cast<long>(m.size());
    auto at = [&](long frame, long start) {
        return m[static_cast<size_t>(((frame - start) % length + length) % length)] / 32768.0;
    };
    long best = nearFrame;
    double bestScore = -1;
    const long probe = std::min(quietTo, quietFrom + 4096);
    for (long start = nearFrame - 8192; start <= nearFrame + 8192; ++start) {
        double dot = 0, energy = 0;
        for (long f = quietFrom; f < probe; ++f) {
            const double v = at(f, start);
            dot += mix[static_cast<size_t>(f)] * v;
            energy += v * v;
        }
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) bestScore = score, best = start;
    }
    double dot = 0, energy = 0;
    for (long f = quietFrom; f < quietTo; ++f) {
        const double v = at(f, best);
        dot += mix[static_cast<size_t>(f)] * v;
        energy += v * v;
    }
    *gain = energy > 0 ? dot / energy : 0;
    std::vector<double> rest(mix.size(), 0);
    for (long f = std::max(0L, best); f < static_cast<long>(mix.size()); ++f)
        rest[static_cast<size_t>(f)] = mix[static_cast<size_t>(f)] - *gain * at(f, best);
    return rest;
}

TEST(FreshInstallSound, MusicAndEveryEffectOfPlayAreHeardInTheMix) {
    harness::TempFolder folder;
    const std::string file = folder.path() + "/mix.raw";
    harness::ScopedEnv driver("SDL_AUDIODRIVER", "disk"), out("SDL_DISKAUDIOFILE", file);
    app::HeadlessSession session(matchplay::Match::Defaults(), folder.path());
    MarkingDevice device(file);
    ASSERT_EQ(device.driver(), "disk");
    session.backend().SetAudioDevice(&device);
    // A new installation: no volume, no first-time mark stored; the menu opens afresh on the
    // real device.
    for (auto key : {PrefKeys::MusicVolume, PrefKeys::SoundEffectVolume, PrefKeys::FirstTime,
                     PrefKeys::IGT})
        engine::Preferences::DeleteKey(key);
    Game::nextDealOverride =
        app::ParsePlayScript("turns 10H AS KD QC 5S").turns;  // a 21, then a bust

    // No frame runs ahead of what the mixer has played (however slow a loaded machine makes
    // it), so a sound is mixed where it was started and sounds its whole length before the game
    // lets its source go.
    const double gameStart = session.engine().time(), mixStart = device.Written();
    bool mixerStalled = false;
    session.backend().SetAfterFrame([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((device.Written() - mixStart) / kBytesPerSecond <
               session.engine().time() - gameStart - 0.02) {
            if (std::chrono::steady_clock::now() > giveUp) {
                mixerStalled = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto hold = [&](double seconds) {
        const double until = session.engine().time() + seconds;
        while (session.engine().time() < until) session.Frame();
    };
    session.engine().RequestSceneLoad("0_MainMenu");
    // The menu's music, from where it started (a loaded machine may take a while to start it).
    for (int i = 0; i < 100 && (device.marks.empty() || device.Written() <
                                                          device.marks.front().byte + 0.4 * kBytesPerSecond);
         ++i)
        hold(0.05);
    ASSERT_FALSE(device.marks.empty()) << "the menu's music never started";
    const double menuFrom = device.marks.front().byte,
                 menuTo = menuFrom + 0.3 * kBytesPerSecond;
    session.PressNamed("PlayButton");
    for (int i = 0; i < 300 && !(Game::Instance && Game::Instance->TutorialScreen &&
                                 Game::Instance->TutorialScreen->activeSelf());
         ++i)
        hold(0.01);
    for (int page = 0; page < 3; ++page) {
        session.PressNamed("TutorialClose");
        hold(0.3);
    }
    ASSERT_TRUE(Game::Instance && Game::Instance->deck);
    hold(1.1);  // past the second at which the stored music volume applies
    const double musicFrom = device.Written();
    hold(0.4);
    const double musicTo = device.Written();
    const char* play[] = {"draw", "drop 0", "draw", "drop 0", "draw", "drop 1", "draw", "drop 1",
                          "draw", "drop 1"};
    for (const char* line : play) {
        app::RunPlayScript(app::ParsePlayScript(line), session);
        hold(0.3);
    }
    hold(1.0);
    session.backend().SetAfterFrame(nullptr);
    session.backend().SetAudioDevice(nullptr);
    ASSERT_FALSE(mixerStalled) << "the mixer stopped writing";

    const std::optional<std::string> written = engine::fileio::ReadAll(file);
    ASSERT_TRUE(written.has_value());
    const std::vector<double> mix = LeftChannel(*written);
    const double silence = 0.002;  // well above rounding, far below anything audible
    auto frame = [](double byte) { return static_cast<long>(byte / 4); };
    EXPECT_GT(Level(mix, frame(menuFrom), frame(menuTo)), 10 * silence) << "the menu's music";
    EXPECT_GT(Level(mix, frame(musicFrom), frame(musicTo)), 10 * silence)
        << "the table's music after its volume was applied";

    // What each effect added to the mix, in its first 0.15 s (or all of it, if shorter).
    const MarkingDevice::Mark* music = nullptr;
    for (const MarkingDevice::Mark& m : device.marks)
        if (m.clip == "table music") music = &m;  // the last one: the table's
    ASSERT_NE(music, nullptr);
    double gain = 0;
    const std::vector<double> effects =
        WithoutMusic(mix, *theme::MusicClip(),
                     frame(music->byte) - std::lround(music->offset * 44100), frame(musicFrom),
                     frame(musicTo), &gain);
    EXPECT_NEAR(gain, volumes::kDefaultMusic, 0.02) << "the music plays at its fresh volume";
    EXPECT_LT(Level(effects, frame(musicFrom), frame(musicTo)), silence)
        << "with the music taken out, the stretch of music alone is silent";
    std::map<std::string, int> heard;
    for (const MarkingDevice::Mark& m : device.marks) {
        if (m.byte <= music->byte || m.clip == "table music") continue;
        EXPECT_GT(m.volume, 0.3f) << m.clip;
        ++heard[m.clip];
        const double added = Level(effects, frame(m.asked),
                                   frame(m.byte + std::min(m.length, 0.15f) * kBytesPerSecond));
        EXPECT_GT(added, 10 * silence)
            << m.clip << " at " << m.byte / kBytesPerSecond << " s: " << added;
    }
    EXPECT_GE(heard["card flick"], 5) << "every draw";
    EXPECT_GE(heard["card thud"], 5) << "every placement";
    EXPECT_GE(heard["bright chord"], 1) << "the 21";
    EXPECT_GE(heard["oops"], 1) << "the bust";
}

}  // namespace
