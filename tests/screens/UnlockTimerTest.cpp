// The 24-hour lock panel: its countdown while the game is not rated, kept across a restart, and
// lifted once the end has passed or when the game has been rated.
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "screens/menus/UnlockTimer.h"
#include "data/PreferenceKeys.h"
#include "scenes/SceneKit.h"
#include "tests/harness/Harness.h"

namespace {

using engine::Preferences;

// A day of the OLE Automation calendar, at noon.
constexpr double kNoon = 46000.5;

struct Lock {
    harness::Headless h;
    engine::Ref<UnlockTimer> timer;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> text;

    void Boot() {
        h.AddScene("lock", [this](engine::Scene&) {
            engine::GameObject* p = scenes::Node("UnlockPanel", nullptr);
            text = scenes::AddText(scenes::Node("Timer", p), "", 40);
            timer = p->AddComponent<UnlockTimer>();
            timer->UnlockScreen = p;
            timer->timerText = text.get();
            panel = p;
        });
        h.Boot("lock");
        h.Frame();
    }
};

class UnlockTimerTest : public ::testing::Test {
protected:
    void SetUp() override { UnlockTimer::now = [this] { return clock; }; }
    void TearDown() override { UnlockTimer::now = nullptr; }
    double clock = kNoon;
};

TEST_F(UnlockTimerTest, NotRatedCountsDownADayAcrossARestartThenLiftsTheLock) {
    Lock lock;
    Preferences::SetInt(PrefKeys::RateUs, 0);
    lock.Boot();
    EXPECT_TRUE(lock.panel->activeSelf());
    EXPECT_EQ(lock.text->text, "unlock In 24:00:00");
    clock += 0.001 / 86400;  // a moment later
    lock.h.Frame();
    EXPECT_EQ(lock.text->text, "unlock In 23:59:59");
    EXPECT_DOUBLE_EQ(std::stod(Preferences::GetString(PrefKeys::StartTime)), kNoon + 1);

    clock = kNoon + 0.75;  // 18 hours later, after a restart: six hours are left
    lock.h.Restart();
    Preferences::SetInt(PrefKeys::RateUs, 0);
    lock.Boot();
    EXPECT_TRUE(lock.h.Logged("saved in double time start 46001.5"));
    EXPECT_EQ(lock.text->text, "unlock In 06:00:00");

    clock = kNoon + 1 + 1.0 / 86400;
    lock.h.Frame();
    EXPECT_FALSE(lock.panel->activeSelf());
    EXPECT_EQ(Preferences::GetInt(PrefKeys::HourComplete24), 1);
    EXPECT_TRUE(lock.h.Logged("lifetime Move to next  12:00:00"));
}

TEST_F(UnlockTimerTest, ARatedGameOrALiftedLockShowsNoPanel) {
    struct Case {
        int rateUs, hourComplete;
        const char* line;
    };
    for (Case c : {Case{1, 0, "24 hour completed"}, Case{0, 1, "24 hours completed Yehhh"}}) {
        Lock lock;
        Preferences::SetInt(PrefKeys::RateUs, c.rateUs);
        if (c.hourComplete) Preferences::SetInt(PrefKeys::HourComplete24, 1);
        lock.Boot();
        EXPECT_FALSE(lock.panel->activeSelf()) << c.line;
        EXPECT_TRUE(lock.h.Logged(c.line)) << c.line;
        EXPECT_EQ(Preferences::GetInt(PrefKeys::HourComplete24), 1);
        EXPECT_FALSE(Preferences::HasKey(PrefKeys::StartTime));
    }
}

TEST_F(UnlockTimerTest, AStoredEndThatIsNoDateStartsTheLockAfresh) {
    for (const char* stored : {"soon", "1e300", "-5", "46010.5"}) {
        Lock lock;
        Preferences::SetInt(PrefKeys::RateUs, 0);
        Preferences::SetString(PrefKeys::StartTime, stored);
        lock.Boot();
        EXPECT_EQ(lock.text->text, "unlock In 24:00:00") << stored;
        EXPECT_DOUBLE_EQ(std::stod(Preferences::GetString(PrefKeys::StartTime)), kNoon + 1)
            << stored;
    }
}

}  // namespace
