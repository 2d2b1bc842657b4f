#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"
#include "tests/screens/ScreenProbe.h"

using engine::Preferences;
using matchplay::Match;
using screenprobe::Finish;

namespace {

// Long enough for the half-second pause, the roll of the one-second clip and the last pause.
constexpr double kPresentation = 2.0;

struct FinishScreen : ::testing::Test {
    Match m;
    UI& ui = *UI::Instance;

    void Open(int scorev, float secondsLeft, bool won) {
        m.game().Scorev = scorev;
        m.game().SetTimeAttackTime(secondsLeft);
        if (won) {
            ui.ShowWinPopUp("Game Ended");
        } else {
            ui.ShowLossPopUp("Time's Up");
        }
    }
    // Every number the final-score line shows, in order, until it stops changing.
    std::vector<std::string> WatchRoll() {
        std::vector<std::string> shown;
        for (double t = 0; t < kPresentation; t += m.session().frameTime()) {
            m.session().Frame();
            const std::string& now = Finish().FinalScoreText->text;
            if (shown.empty() || shown.back() != now) shown.push_back(now);
        }
        return shown;
    }
};

TEST_F(FinishScreen, AWinWith1200PointsAnd45AndAHalfSecondsShowsTheReported1660) {
    Open(1200, 45.5f, true);
    EXPECT_EQ(m.game().FinalScore, 1660);
    EXPECT_TRUE(engine::Log::Contains("TimeBonus 460"));
    EXPECT_EQ(Finish().timeBonusText->text, "460");
    EXPECT_TRUE(
        engine::Log::Contains("<b><color=green>FINAL SCORE vs HIGH SCORE : </color></b>1660 - 0"));
    std::vector<std::string> shown = WatchRoll();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "1660");
    // 1200 + 46 is above 1000: the roll climbs in steps of 100, then lands on the score.
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::to_string(100 * i)) << "roll step " << i;
    EXPECT_EQ(shown[shown.size() - 2], "1600");
    EXPECT_TRUE(engine::Log::Contains("clip length - 1"));
}

TEST_F(FinishScreen, ALossAfterAPenaltyPushedTheClockBelowZeroShowsThePointsWithoutBonus) {
    Open(500, -3.2f, false);
    EXPECT_EQ(m.game().FinalScore, 500);
    EXPECT_FALSE(MusicManager::Instance->musicSource()->isPlaying());
    EXPECT_EQ(Finish().timeBonusText->text, "0");
    std::vector<std::string> shown = WatchRoll();
    EXPECT_EQ(shown.back(), "500");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1], "30") << "at most 1000: steps of 30";
}

// However the match ends, the popup's final score, its time bonus and the best it keeps are the
// numbers of the score that is reported, and the roll never shows a number beyond it.
TEST(FinishScreenNumbers, ThePopupShowsExactlyTheReportedScoreForEveryEnd) {
    enum class End { Completed, Ended, TimeOut };
    struct Case {
        End end;
        int scorev;
        float secondsLeft;
        int reported;
        int bonusLine;
        const char* title;
    };
    const Case cases[] = {
        {End::Completed, 2100, 30.01f, 2410, 310, "Completed"},
        {End::Completed, 600, -3.2f, 570, -30, "Completed"},  // a late penalty: a negative bonus
        {End::Ended, 1200, 100.2f, 2210, 1010, "Game Ended"},
        {End::Ended, 0, 179.5f, 1800, 1800, "Game Ended"},
        {End::TimeOut, 500, -3.2f, 500, 0, "Time's Up"},
        {End::TimeOut, 2637, -0.5f, 2637, 0, "Time's Up"},
    };
    for (const Case& c : cases) {
        Match m;
        m.game().Scorev = c.scorev;
        m.game().SetTimeAttackTime(c.secondsLeft);
        const std::string label = std::string(c.title) + " with " + std::to_string(c.scorev) +
                                  " points and " + std::to_string(c.secondsLeft) + " s";
        switch (c.end) {
            case End::Completed:
                Game::state = Game::State::Win;  // as after the win banner: the clock holds
                m.game().WinPopup();
                break;
            case End::Ended: m.game().EndMatchNow(); break;
            case End::TimeOut: m.game().TimeAttackLoss(); break;
        }
        EXPECT_EQ(Finish().titleText->text, c.title) << label;
        EXPECT_EQ(Finish().timeBonusText->text, std::to_string(c.bonusLine)) << label;
        int highest = 0;
        for (double t = 0; t < kPresentation; t += m.session().frameTime()) {
            m.session().Frame();
            const int rolled = std::stoi(Finish().FinalScoreText->text);
            EXPECT_LE(rolled, c.reported) << label << " at " << t << " s";
            EXPECT_GE(rolled, highest) << label << " the roll goes back at " << t << " s";
            highest = rolled;
            // Until the new best is kept, the best line shows the one stored before.
            EXPECT_TRUE(Finish().scoreBestText->text == "0" ||
                        Finish().scoreBestText->text == std::to_string(c.reported))
                << label << " best line " << Finish().scoreBestText->text;
        }
        EXPECT_EQ(Finish().FinalScoreText->text, std::to_string(c.reported)) << label;
        EXPECT_EQ(Finish().scoreBestText->text, std::to_string(c.reported)) << label;
        EXPECT_EQ(Preferences::GetInt(PrefKeys::HighScorePP), c.reported) << label;
        m.Play("submit\n");
        ASSERT_EQ(m.session().reported().size(), 1u) << label;
        EXPECT_EQ(m.session().reported()[0], c.reported) << label;
    }
}

TEST(FinishScreenNumbers, TheBestLineShowsTheStoredBestWhileTheScoreRolls) {
    Match m;
    Preferences::SetInt(PrefKeys::HighScorePP, 5000);
    m.game().Scorev = 800;
    m.game().SetTimeAttackTime(20);
    m.game().EndMatchNow();
    EXPECT_EQ(Finish().scoreBestText->text, "5000");
    EXPECT_FALSE(Finish().NewTextBestScore->activeSelf());
    EXPECT_FALSE(Finish().NewTextFinalScore->activeSelf());
    m.session().Advance(kPresentation);
    EXPECT_EQ(Finish().FinalScoreText->text, "1000");
    EXPECT_EQ(Finish().scoreBestText->text, "5000");
}

TEST(FinishScreenLines, TheLinesShowTheStepsAndTheTwentyOnesOfTheMatch) {
    Match m("10H AS 5C");
    m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\ndraw\ndrop 1\nsettle\nend\nbutton END\n");
    EXPECT_EQ(Finish().usedCardText->text, "3");
    EXPECT_EQ(Finish().scoreText->text, "1");
}

TEST(FinishScreenBest, TheBestScoreIsKeptAndMarkedNewOnlyWhenBeaten) {
    struct Case {
        std::optional<int> storedBest;
        int scorev;
        float secondsLeft;
        const char* shown;
        bool newLabels;
        int bestAfter;
        const char* lastSound;
    };
    const Case cases[] = {
        {1660, 1200, 45.5f, "1660", false, 1660, "score"},  // equal is not better
        {1000, 1200, 45.5f, "1660", true, 1660, "high score"},
        {2000, 1200, 45.5f, "1660", false, 2000, "score"},
        {std::nullopt, 1200, 45.5f, "1660", true, 1660, "high score"},
        // 20 - 50: the reported -30 is shown, and is no best
        {std::nullopt, 20, -5.5f, "-30", false, 0, "score"},
    };
    for (const Case& c : cases) {
        Match m;
        auto* sound = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>();
        sound->highScoreSound = engine::AudioClip::Silent("high score", 1);
        if (c.storedBest) Preferences::SetInt(PrefKeys::HighScorePP, *c.storedBest);
        m.game().Scorev = c.scorev;
        m.game().SetTimeAttackTime(c.secondsLeft);
        UI::Instance->ShowWinPopUp("Game Ended");
        m.session().Advance(kPresentation);

        const std::string label = "scorev " + std::to_string(c.scorev) + ", best " +
                                  (c.storedBest ? std::to_string(*c.storedBest) : "none");
        EXPECT_EQ(Finish().FinalScoreText->text, c.shown) << label;
        EXPECT_EQ(Finish().NewTextFinalScore->activeSelf(), c.newLabels) << label;
        EXPECT_EQ(Finish().NewTextBestScore->activeSelf(), c.newLabels) << label;
        EXPECT_EQ(Preferences::GetInt(PrefKeys::HighScorePP), c.bestAfter) << label;
        EXPECT_EQ(Finish().scoreBestText->text, std::to_string(c.bestAfter)) << label;
        EXPECT_EQ(sound->aSource->clip->name, c.lastSound) << label;
        EXPECT_TRUE(sound->aSource->isPlaying()) << label;
    }
}

// The time-out after the end control opens the loss screen over the rolling win screen: the
// loss's score is the one shown and kept.
TEST_F(FinishScreen, ALaterFinishScreenReplacesTheRollOfTheEarlierOne) {
    Open(1200, 45.5f, true);
    m.session().Advance(0.6);  // the win's roll is under way
    m.game().SetTimeAttackTime(-3.2f);
    ui.ShowLossPopUp("Time's Up");
    EXPECT_EQ(Finish().titleText->text, "Time's Up");
    m.session().Advance(kPresentation);
    EXPECT_EQ(Finish().FinalScoreText->text, "1200");
    EXPECT_EQ(Preferences::GetInt(PrefKeys::HighScorePP), 1200);
}

// Which effects of ParticleList were switched on by the loop while the session ran.
std::vector<bool> WatchEffects(Match& m, double seconds) {
    std::vector<bool> on(UI::Instance->ParticleList.size(), false);
    for (double t = 0; t < seconds; t += m.session().frameTime()) {
        m.session().Frame();
        for (size_t i = 0; i < on.size(); ++i)
            if (UI::Instance->ParticleList[i]->gameObject().activeSelf()) on[i] = true;
    }
    return on;
}

void SwitchEffectsOff() {
    for (auto& effect : UI::Instance->ParticleList) effect->gameObject().SetActive(false);
}

TEST_F(FinishScreen, StoppedDuringThePassTheCelebrationFinishesThePassAndEnds) {
    ASSERT_EQ(ui.ParticleList.size(), 3u);
    Open(400, 100, true);
    for (double t = 0; t < kPresentation && !ui.ParticleList[0]->gameObject().activeSelf();
         t += m.session().frameTime())
        m.session().Frame();
    ASSERT_TRUE(ui.ParticleList[0]->gameObject().activeSelf()) << "the loop has begun";
    ui.StopParticles();
    SwitchEffectsOff();
    EXPECT_EQ(WatchEffects(m, 1.5), (std::vector<bool>{false, true, true}))
        << "the pass under way finishes";
    SwitchEffectsOff();
    EXPECT_EQ(WatchEffects(m, 3), (std::vector<bool>{false, false, false}));
}

TEST_F(FinishScreen, TheCelebrationGoesOnWhileNotStopped) {
    Open(400, 100, true);
    m.session().Advance(kPresentation + 1.5);
    SwitchEffectsOff();
    EXPECT_EQ(WatchEffects(m, 1.5), (std::vector<bool>{true, true, true}));
}

TEST_F(FinishScreen, StoppedBeforeTheRollEndsThereIsNoCelebrationButTheBestIsKept) {
    Open(400, 100, true);
    ui.StopParticles();
    EXPECT_EQ(WatchEffects(m, kPresentation + 2), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Preferences::GetInt(PrefKeys::HighScorePP), 1400);
}

TEST_F(FinishScreen, ALossWithoutPointsHasNoCelebration) {
    Open(0, -1, false);
    EXPECT_EQ(WatchEffects(m, kPresentation + 2), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Finish().FinalScoreText->text, "0");
}

TEST_F(FinishScreen, WithoutEffectsTheLoopEndsInsteadOfSpinning) {
    ui.ParticleList.clear();
    Open(400, 100, true);
    m.session().Advance(kPresentation);
    EXPECT_TRUE(engine::Log::Contains("The finish popup has no particle effects to play",
                                      engine::LogLevel::Warning));
}

TEST_F(FinishScreen, TheReportControlStopsTheCelebration) {
    m.Play("end\nbutton END\nwait 2\n");
    m.Play("submit\n");
    EXPECT_FALSE(ui.start);
    EXPECT_EQ(m.session().reported().size(), 1u);
}

}  // namespace
