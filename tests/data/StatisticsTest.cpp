// The player's records: the statistics and trophy recorders on the parameter store, the end of
// a match that feeds them, and the two screens that show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"
#include "data/Files.h"
#include "data/Statistic.h"
#include "screens/records/StatisticPanel.h"
#include "screens/records/TrophyPanel.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"

using matchplay::Match;
using P = Files::Param;
using Json = nlohmann::json;

namespace {

bool LoggedErrorStarting(const std::string& start) {
    for (const engine::LogLine& l : engine::Log::Captured())
        if (l.level == engine::LogLevel::Error && l.text.starts_with(start)) return true;
    return false;
}

Json Stored(P key) { return Json::parse(Files::ReadParam(key)); }

StatisticInfo Statistics() {
    std::optional<StatisticInfo> info = StatisticSave::Read();
    EXPECT_TRUE(info.has_value());
    return info.value_or(StatisticInfo{});
}

// A win whose clock shows `secondsPlayed` used, after `steps` placements.
void Win(Match& m, float secondsPlayed, int steps, int score) {
    m.game().SetTimeAttackTime(180 - secondsPlayed);
    Game::SetSteps(steps);
    StatisticSave::SaveWon(score);
}

TEST(TrophyRecords, EachListKeepsItsTenBestInItsOwnOrder) {
    Match m;
    TrophySave::SaveNewScore(7);
    EXPECT_EQ(Files::ReadParam(P::Trophy), R"({"score":[7],"times":[],"steps":[]})");

    for (int s = 1; s <= 11; ++s) TrophySave::SaveNewScore(s);
    EXPECT_EQ(Stored(P::Trophy)["score"], Json({11, 10, 9, 8, 7, 7, 6, 5, 4, 3}));

    for (float t : {50.5f, 12.f, 99.f, 3.25f, 70.f, 12.f, 8.f, 41.f, 66.f, 20.f, 1.f, 150.f})
        TrophySave::SaveNewTime(t);
    EXPECT_EQ(Stored(P::Trophy)["times"],
              Json({1.f, 3.25f, 8.f, 12.f, 12.f, 20.f, 41.f, 50.5f, 66.f, 70.f}));

    for (int s : {5, 52, 30, 52, 1, 2, 3, 4, 6, 7, 8, 9}) TrophySave::SaveNewStep(s);
    EXPECT_EQ(Stored(P::Trophy)["steps"], Json({52, 52, 30, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(Stored(P::Trophy)["score"].size(), 10u) << "the other lists are left alone";
}

TEST(TrophyRecords, AnEmptyObjectIsANewRecordAndAnUnreadableOneIsNeverOverwritten) {
    Match m;
    ASSERT_TRUE(Files::SaveParam(P::Trophy, "{}"));
    TrophySave::SaveNewStep(12);
    EXPECT_EQ(Stored(P::Trophy)["steps"], Json({12}));

    for (const char* bad : {"[1,2]", "{\"score\":[1,\"x\"]}", "{\"times\":{}}", "not json"}) {
        ASSERT_TRUE(Files::SaveParam(P::Trophy, bad));
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
        TrophySave::SaveNewScore(5);
        EXPECT_EQ(Files::ReadParam(P::Trophy), bad);
        EXPECT_TRUE(LoggedErrorStarting("The stored trophies cannot be read: ")) << bad;
    }
}

TEST(StatisticRecords, TheThirtiethCrownIsATrophyAndTheNextOneIsNot) {
    Match m;
    StatisticInfo start;
    start.Crowns = 29;
    ASSERT_TRUE(Files::SaveParam(P::Statistic, start.ToJson()));
    StatisticSave::SaveDaily();
    EXPECT_EQ(Statistics().Crowns, 30);
    EXPECT_EQ(Statistics().Tropies, 30);
    StatisticSave::SaveDaily();
    EXPECT_EQ(Statistics().Crowns, 31);
    EXPECT_EQ(Statistics().Tropies, 0);
}

TEST(StatisticRecords, WinsAndLossesGoToTheBlockOfTheirDrawMode) {
    for (bool drawThree : {false, true}) {
        Match m;
        m.game().isDrawThreeGame = drawThree;
        Win(m, 90, 40, 1200);
        StatisticSave::SaveLose();
        StatisticInfo info = Statistics();
        const StatisticData& played = drawThree ? info.Draw3 : info.Draw1;
        const StatisticData& other = drawThree ? info.Draw1 : info.Draw3;
        EXPECT_EQ(played.WonGame, 1) << drawThree;
        EXPECT_EQ(played.LostGame, 1) << drawThree;
        EXPECT_EQ(played.HighStandarScore, 1200) << drawThree;
        for (int j = 0; j < StatisticData::kShownFields; ++j)
            EXPECT_EQ(other.ShownField(j), "0") << drawThree << " field " << j;
    }
}

TEST(StatisticRecords, TimesStepsScoresAndStreaksOfSuccessiveWins) {
    Match m;
    Win(m, 90, 52, 900);  // the first win sets the minimum-keeping fields
    StatisticData d = Statistics().Draw1;
    EXPECT_FLOAT_EQ(d.LongestTime, 1.5f);
    EXPECT_FLOAT_EQ(d.ShortestTime, 1.5f);
    EXPECT_FLOAT_EQ(d.FewestTime, 1.5f);
    EXPECT_FLOAT_EQ(d.AverageTime, 1.5f);
    EXPECT_EQ(d.MostMoves, 52);

    Win(m, 30, 44, 700);
    Win(m, 150, 50, 1500);
    d = Statistics().Draw1;
    EXPECT_FLOAT_EQ(d.ShortestTime, 0.5f);
    EXPECT_FLOAT_EQ(d.FewestTime, 0.5f);
    EXPECT_FLOAT_EQ(d.LongestTime, 2.5f);
    EXPECT_FLOAT_EQ(d.AverageTime, 1.5f) << "the mean of 1.5, 0.5 and 2.5 minutes";
    EXPECT_EQ(d.MostMoves, 44) << "the fewest steps of a win";
    EXPECT_EQ(d.HighStandarScore, 1500);
    EXPECT_EQ(d.HighVegasScore, 0);
    EXPECT_EQ(d.WonGame, 3);
    EXPECT_EQ(d.WinsWithoutUndo, 3);
    EXPECT_EQ(d.CurrentWinStrick, 3);

    StatisticSave::SaveLose();
    d = Statistics().Draw1;
    EXPECT_EQ(d.CurrentWinStrick, 0);
    EXPECT_EQ(d.LongestWinStrick, 3);

    m.game().SetIsVegasModeGame(true);
    Win(m, 60, 52, 2000);
    d = Statistics().Draw1;
    EXPECT_EQ(d.HighVegasScore, 2000);
    EXPECT_EQ(d.HighStandarScore, 1500);
    EXPECT_EQ(d.CurrentWinStrick, 1);
    EXPECT_EQ(d.LongestWinStrick, 3);
}

TEST(StatisticRecords, ARecordWrittenBeforeTheTrueAverageKeepsItsWinsInTheMean) {
    Match m;
    // Two wins at an average of 2 minutes, in the shape of the older record.
    ASSERT_TRUE(Files::SaveParam(
        P::Statistic,
        R"({"Draw1":{"WonGame":2,"LostGame":0,"ShortestTime":1.0,"LongestTime":3.0,)"
        R"("AverageTime":2.0,"FewestTime":1.0,"MostMoves":0,"WinsWithoutUndo":2,)"
        R"("HighStandarScore":10,"HighVegasScore":0,"CurrentWinStrick":2,"LongestWinStrick":2},)"
        R"("Draw3":{},"Crowns":1,"Tropies":0})"));
    Win(m, 180, 52, 5);  // 3 minutes
    StatisticData d = Statistics().Draw1;
    EXPECT_FLOAT_EQ(d.AverageTime, (2 * 2.0f + 3.0f) / 3);
    EXPECT_EQ(d.WonGame, 3);
    EXPECT_EQ(Statistics().Crowns, 1);
    // The twelve shown fields come first, in their order, for every reader of the record.
    auto block = nlohmann::ordered_json::parse(Files::ReadParam(P::Statistic))["Draw1"];
    std::vector<std::string> names;
    for (auto it = block.begin(); it != block.end(); ++it) names.push_back(it.key());
    const std::vector<std::string> shownOrder = {
        "WonGame",          "LostGame",       "ShortestTime",     "LongestTime",
        "AverageTime",      "FewestTime",     "MostMoves",        "WinsWithoutUndo",
        "HighStandarScore", "HighVegasScore", "CurrentWinStrick", "LongestWinStrick"};
    ASSERT_GE(names.size(), shownOrder.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 12), shownOrder);
}

TEST(StatisticRecords, AnUnreadableRecordIsLoggedAndLeftAsItWas) {
    Match m;
    for (const char* bad : {"{\"Draw1\":3}", "{\"Crowns\":\"many\"}", "{\"Crowns\":99999999999}",
                            "{\"Draw1\":{\"WonGame\":1.5}}", "{"}) {
        ASSERT_TRUE(Files::SaveParam(P::Statistic, bad));
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
        StatisticSave::SaveLose();
        StatisticSave::SaveDaily();
        EXPECT_EQ(Files::ReadParam(P::Statistic), bad);
        EXPECT_TRUE(LoggedErrorStarting("The stored statistics cannot be read: ")) << bad;
    }
}

TEST(MatchRecords, TheEndControlRecordsAWinOnceAndTheTimeOutALoss) {
    {
        Match m("10H AS");
        m.Play("draw\ndrop 0\nsettle\ndraw\ndrop 0\nsettle\nend\nbutton END\n");
        const int finalScore = m.game().FinalScore;
        m.Play("wait 186\n");  // the clock still runs out behind the finish screen
        StatisticInfo info = Statistics();
        EXPECT_EQ(info.Draw1.WonGame, 1);
        EXPECT_EQ(info.Draw1.LostGame, 0);
        EXPECT_EQ(info.Draw1.HighStandarScore, finalScore);
        Json trophies = Stored(P::Trophy);
        EXPECT_EQ(trophies["score"], Json({finalScore}));
        EXPECT_EQ(trophies["steps"], Json({2}));
        EXPECT_EQ(trophies["times"], Json::array()) << "only a table played out has a time";
    }
    {
        Match m("10H AS");
        m.Play("draw\ndrop 0\nsettle\nwait 186\n");
        StatisticInfo info = Statistics();
        EXPECT_EQ(info.Draw1.WonGame, 0);
        EXPECT_EQ(info.Draw1.LostGame, 1);
        EXPECT_EQ(Stored(P::Trophy)["steps"], Json({1}));
    }
}

TEST(RecordScreens, TheStatisticScreenShowsTheStoredCountersInFieldOrder) {
    Match m;
    UI::ShowMenu(UI::Menu::Statistic);
    StatisticPanel& panel = *StatisticPanel::Instance;
    ASSERT_EQ(panel.Draw1.size(), 12u);
    EXPECT_EQ(panel.Draw1[0]->text, "0") << "an empty store leaves the screen as it was";

    Win(m, 90, 47, 1234);
    StatisticSave::SaveDaily();
    UI::ShowMenu(UI::Menu::Statistic);
    const std::vector<std::string> shown = {"1", "0", "1.5", "1.5", "1.5", "1.5",
                                            "47", "1", "1234", "0", "1", "1"};
    for (size_t j = 0; j < shown.size(); ++j) {
        EXPECT_EQ(panel.Draw1[j]->text, shown[j]) << "field " << j;
        EXPECT_EQ(panel.Draw3[j]->text, "0") << "field " << j;
    }
    EXPECT_EQ(panel.textCrons->text, "1");
    EXPECT_EQ(panel.textTropies->text, "0");

    ASSERT_TRUE(Files::SaveParam(P::Statistic, "{broken"));
    UI::ShowMenu(UI::Menu::Statistic);
    EXPECT_EQ(panel.Draw1[8]->text, "1234") << "an unreadable record keeps the texts shown";
}

TEST(RecordScreens, TheTrophyTableShowsEachListInItsRowsAndTheButtonsSwitchIt) {
    Match m;
    for (int s : {300, 100, 200}) TrophySave::SaveNewScore(s);
    TrophySave::SaveNewTime(95.256f);
    for (int s : {52, 40}) TrophySave::SaveNewStep(s);
    ASSERT_TRUE(Files::SaveParam(P::ScoreBest, 4321));
    UI::ShowMenu(UI::Menu::Trophy);
    TrophyPanel& panel = *TrophyPanel::Instance;
    ASSERT_EQ(panel.textScore.size(), 10u);
    auto rows = [&] {
        std::vector<std::string> r;
        for (const auto& t : panel.textScore) r.push_back(t->text);
        return r;
    };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(rows(), (Rows{"300", "200", "100", "", "", "", "", "", "", ""}));
    EXPECT_EQ(panel.textYourScore->text, "4321");
    EXPECT_EQ(panel.textSteps->text, "");
    EXPECT_FALSE(panel.buttonsTopScore->gameObject().activeSelf());
    EXPECT_TRUE(panel.buttonsTopTime->gameObject().activeSelf());

    m.session().PressNamed("TopTimeButton");
    EXPECT_EQ(rows(), (Rows{"95.26", "", "", "", "", "", "", "", "", ""}));
    EXPECT_FALSE(panel.buttonsTopTime->gameObject().activeSelf());
    EXPECT_TRUE(panel.buttonsTopScore->gameObject().activeSelf());
    m.session().PressNamed("TopStepsButton");
    EXPECT_EQ(rows(), (Rows{"52", "40", "", "", "", "", "", "", "", ""}));

    // Without a stored best score, the finish screen's best final score stands in.
    ASSERT_TRUE(Files::SaveParam(P::ScoreBest, ""));
    engine::Preferences::SetInt(PrefKeys::HighScorePP, 999);
    panel.SetScore();
    EXPECT_EQ(panel.textYourScore->text, "999");

    // The rank column counts 1 to 10 down the table.
    const engine::GameObject* content = panel.contentPosition.get();
    ASSERT_EQ(content->childCount(), 10u);
    EXPECT_EQ(content->GetChild(9)->GetChild(0)->GetComponent<engine::Text>()->text, "10");
    EXPECT_GT(content->GetChild(0)->rectTransform().anchoredPosition.y,
              content->GetChild(9)->rectTransform().anchoredPosition.y);
}

TEST(RecordScreens, TheTimeTextShowsTheGameTimeWithinItsMinute) {
    struct Case {
        float gameTime;
        const char* shown;
    };
    const Case cases[] = {{125.5f, "5.5"}, {60, ""}, {0.5f, ".5"}, {179.456f, "59.46"}};
    Match m;
    UI::ShowMenu(UI::Menu::Trophy);
    for (const Case& c : cases) {
        m.game().SetGameTime(c.gameTime);
        TrophyPanel::Instance->SetScore();
        EXPECT_EQ(TrophyPanel::Instance->textYourTime->text, c.shown) << c.gameTime;
    }
}

}  // namespace
