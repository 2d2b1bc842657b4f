// A fresh install heard as a player hears it: the whole game on the real mixer with SDL's disk
// driver, which writes the mix to a file, in real time. The menu's music, the table's music a
// second after the scene opens (when the stored volume is applied), and each effect of play
// must stand out from silence in what was actually mixed.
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
#include "engine/Assets.h"
#include "engine/FileIO.h"
#include "engine/Preferences.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "match/Game.h"
#include "persistence/PreferenceKeys.h"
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
        device_.Play(source, clip, volume, loop, offset);
        std::error_code ec;
        marks.push_back({clip.name, static_cast<double>(std::filesystem::file_size(file_, ec)),
                         clip.length, volume});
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
    };
    std::vector<Mark> marks;

private:
    std::string file_;
    engine::sdl::SdlAudioDevice device_;
};

// Root mean square of the mix between two byte offsets, as a share of full scale.
double Level(const std::string& mix, double from, double to) {
    auto begin = static_cast<size_t>(std::max(0.0, from)) & ~size_t{3};
    auto end = std::min(static_cast<size_t>(to) & ~size_t{3}, mix.size());
    double sum = 0;
    size_t n = 0;
    for (size_t i = begin; i + 1 < end; i += 2, ++n) {
        int16_t s;
        std::memcpy(&s, mix.data() + i, 2);
        sum += static_cast<double>(s) * s;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) / 32768 : 0;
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

    // Frames run no faster than the mixer plays, so each sound sounds its whole length.
    const auto start = std::chrono::steady_clock::now();
    const double gameStart = session.engine().time();
    auto hold = [&](double seconds) {
        const double until = session.engine().time() + seconds;
        while (session.engine().time() < until) {
            session.Frame();
            std::this_thread::sleep_until(
                start + std::chrono::duration<double>(session.engine().time() - gameStart));
        }
    };
    session.engine().RequestSceneLoad("0_MainMenu");
    hold(0.5);
    const double menuFrom = device.Written() - 0.3 * kBytesPerSecond, menuTo = device.Written();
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
    session.backend().SetAudioDevice(nullptr);

    const std::optional<std::string> mix = engine::fileio::ReadAll(file);
    ASSERT_TRUE(mix.has_value());
    const double silence = 0.002;  // well above dither, far below anything audible
    const double menu = Level(*mix, menuFrom, menuTo);
    const double music = Level(*mix, musicFrom, musicTo);
    EXPECT_GT(menu, 10 * silence) << "the menu's music";
    EXPECT_GT(music, 10 * silence) << "the table's music after its volume was applied";

    // Each effect's first 0.15 s (or all of it, if shorter) against the music alone.
    std::map<std::string, int> heard;
    for (const MarkingDevice::Mark& m : device.marks) {
        if (m.clip == "table music") continue;
        EXPECT_GT(m.volume, 0.3f) << m.clip;
        ++heard[m.clip];
        const double level =
            Level(*mix, m.byte, m.byte + std::min(m.length, 0.15f) * kBytesPerSecond);
        SCOPED_TRACE(m.clip + " at " + std::to_string(m.byte / kBytesPerSecond) + " s: " +
                     std::to_string(level) + " over music " + std::to_string(music));
        if (m.clip == "click") {
            EXPECT_GT(level, 10 * silence);  // a few hundredths of a second, under the music
        } else {
            EXPECT_GT(level, 1.5 * music);
        }
    }
    EXPECT_GE(heard["card flick"], 5) << "every draw";
    EXPECT_GE(heard["card thud"], 5) << "every placement";
    EXPECT_GE(heard["bright chord"], 1) << "the 21";
    EXPECT_GE(heard["oops"], 1) << "the bust";
}

}  // namespace
