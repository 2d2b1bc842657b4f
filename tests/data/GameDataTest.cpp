// The player's data: the coin balance (never below 0, shown in every coin text, kept across a
// restart) and the stored settings the loader hands to the match before its first deal.
#include "data/GameData.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/HeadlessSession.h"
#include "engine/Log.h"
#include "match/Game.h"
#include "data/Files.h"
#include "screens/settings/Settings.h"
#include "table/FinalStack.h"
#include "tests/harness/Harness.h"
#include "tests/match/MatchPlay.h"

namespace {

using P = Files::Param;

// One installation: a data folder, and the game on it while it is open.
class Player {
public:
    Player() { engine::Log::StartCapture(); }
    ~Player() {
        session_.reset();
        engine::Log::StopCapture();
    }
    // Lines of the parameter file as an earlier run left them.
    void Store(const std::map<P, std::string>& values) const {
        std::ofstream out(folder_.path() + "/Solataire.txt");
        int last = 0;
        for (const auto& [param, value] : values) last = std::max(last, static_cast<int>(param));
        for (int line = 0; line <= last; ++line) {
            auto it = values.find(static_cast<P>(line));
            out << (it == values.end() ? "" : it->second) << "\n";
        }
    }
    void Open() {
        engine::Log::ClearCaptured();
        session_ = std::make_unique<app::HeadlessSession>(matchplay::Match::Defaults(),
                                                          folder_.path());
        ASSERT_TRUE(session_->StartMatch());
    }
    void Close() { session_.reset(); }
    GameData& data() { return *GameData::Instance; }

private:
    harness::TempFolder folder_;
    std::unique_ptr<app::HeadlessSession> session_;
};

size_t LogIndex(const std::string& start) {
    const auto& lines = engine::Log::Captured();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.starts_with(start)) return i;
    return SIZE_MAX;
}

TEST(Coins, NeverBelowZeroShownInEveryCoinTextAndKeptAcrossARestart) {
    Player player;
    player.Open();
    ASSERT_GE(player.data().coinsOutputs.size(), 2u) << "the menu and the coins panel show them";
    struct Case {
        const char* what;
        std::function<void()> change;
        int balance;
    };
    const Case cases[] = {
        {"set", [] { GameData::SetCoins(120); }, 120},
        {"a negative value", [] { GameData::SetCoins(-5); }, 0},
        {"earned", [] { GameData::AddCoins(250); }, 250},
        {"spent past the balance", [] { GameData::AddCoins(-400); }, 0},
        {"near the top", [] { GameData::SetCoins(INT_MAX - 10); }, INT_MAX - 10},
        {"past the top", [] { GameData::AddCoins(300); }, INT_MAX},
        {"spent", [] { GameData::SetCoins(75); }, 75},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(GameData::Coins(), c.balance) << c.what;
        for (const auto& text : player.data().coinsOutputs)
            EXPECT_EQ(text->text, std::to_string(c.balance)) << c.what;
        EXPECT_EQ(Files::ReadParam(P::Coins), std::to_string(c.balance)) << c.what;
    }
    player.Close();

    player.Open();  // a new launch shows what the player had
    EXPECT_EQ(GameData::Coins(), 75);
    for (const auto& text : player.data().coinsOutputs) EXPECT_EQ(text->text, "75");
}

TEST(Coins, AStoredBalanceThatIsNoCoinCountIsLeftAloneWithAWarning) {
    for (const char* stored : {"-3", "lots", "99999999999"}) {
        Player player;
        player.Store({{P::Coins, stored}});
        player.Open();
        EXPECT_EQ(GameData::Coins(), 0) << stored;
        EXPECT_NE(LogIndex("Coins: the stored balance is not a coin count: " + std::string(stored)),
                  SIZE_MAX)
            << stored;
    }
}

TEST(LoadGameData, StoredSettingsReachTheMatchBeforeItsFirstDeal) {
    struct Case {
        std::map<P, std::string> stored;
        int winningDeal, complexity;
        std::optional<int32_t> scoreBest, stepsBest;
        std::optional<float> timeBest;
        const char* warning;
    };
    const Case cases[] = {
        {{}, 70, 30, {}, {}, {}, nullptr},
        {{{P::WinningDeal, "55"}, {P::Complexity, "12"}}, 55, 12, {}, {}, {}, nullptr},
        {{{P::WinningDeal, "0"}, {P::Complexity, "0"}}, 0, 0, {}, {}, {}, nullptr},
        {{{P::WinningDeal, "7O"}, {P::Complexity, "44"}, {P::ScoreBest, "3100"}},
         70, 44, 3100, {}, {}, "LoadGameData: WinningDeal is not a number: 7O"},
        {{{P::Complexity, "hard"}, {P::StepsBest, "52"}, {P::TimeBest, "95.5"}},
         70, 30, {}, 52, 95.5f, "LoadGameData: Complexity is not a number: hard"},
    };
    for (const Case& c : cases) {
        Player player;
        player.Store(c.stored);
        player.Open();
        const std::string what = "WinningDeal " + std::to_string(c.winningDeal) + ", Complexity " +
                                 std::to_string(c.complexity);
        EXPECT_EQ(player.data().WinningDeal(), c.winningDeal) << what;
        EXPECT_EQ(player.data().Complexity(), c.complexity) << what;
        EXPECT_EQ(player.data().scoreBest, c.scoreBest) << what;
        EXPECT_EQ(player.data().stepsBest, c.stepsBest) << what;
        EXPECT_EQ(player.data().timeBest, c.timeBest) << what;
        if (c.warning) {
            EXPECT_NE(LogIndex(c.warning), SIZE_MAX) << what;
        }
        // Once, and before the deal that follows the settings.
        EXPECT_EQ(engine::Log::Count("LoadGameData End"), 1) << what;
        EXPECT_LT(LogIndex("LoadGameData End"), LogIndex("Local seed ")) << what;
        EXPECT_TRUE(engine::Log::Contains("WinningDeal has been changed from 0 to " +
                                          std::to_string(c.winningDeal)))
            << what;
    }
}

TEST(LoadGameData, AStoredLeftHandLayoutMirrorsTheTableAndTheModesFollowTheStore) {
    struct Case {
        std::map<P, std::string> stored;
        bool leftHand, drawThree, vegas;
    };
    const Case cases[] = {
        {{}, false, true, true},
        {{{P::IsLeftHandMode, "1"}, {P::IsDrawThree, "0"}, {P::IsVegasMode, "0"}}, true, false,
         false},
        {{{P::IsLeftHandMode, "0"}, {P::IsDrawThree, "1"}, {P::IsVegasMode, "1"}}, false, true,
         true},
    };
    for (const Case& c : cases) {
        Player player;
        player.Store(c.stored);
        player.Open();
        Game& game = *Game::Instance;
        EXPECT_EQ(game.IsLeftHandMode(), c.leftHand);
        // Lane 0 sits on the left of the table unless the layout is mirrored.
        EXPECT_EQ(FinalStack::Instance[0]->Rect().anchoredPosition.x > 0, c.leftHand);
        EXPECT_EQ(Settings::Instance->IsDrawThree(), c.drawThree);
        EXPECT_EQ(Settings::Instance->IsVegasMode(), c.vegas);
        // Whatever is stored, every deal is draw-one and non-Vegas.
        EXPECT_FALSE(game.isDrawThreeGame);
        EXPECT_FALSE(game.IsVegasModeGame());
    }
}

TEST(DailyGameResult, ItsJsonHasTheThreeMembersInOrder) {
    GameData::DailyGameResult result;
    result.isOnTime = true;
    result.steps = 52;
    result.time = 95.5f;
    EXPECT_EQ(result.ToJson(), R"({"isOnTime":true,"steps":52,"time":95.5})");
}

}  // namespace
