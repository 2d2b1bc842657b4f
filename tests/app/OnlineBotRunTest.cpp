// Bot matches of new players on our services over loopback: they play their whole deal, the
// day's bonus comes after the match (not over the table), and what they report replays to the
// score they report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "app/MatchRecording.h"
#include "app/Options.h"
#include "engine/Routine.h"
#include "match/Game.h"
#include "screens/bonus/DailyBonus.h"
#include "data/Network.h"
#include "screens/hud/UI.h"
#include "services/ReplayVerifier.h"
#include "services/Server.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"
#include "tests/harness/ScopedEnv.h"

namespace {

// Fresh services that verify reports by replaying them, as cardivo-services does.
class VerifyingServices {
public:
    VerifyingServices() {
        services::ServerOptions options;
        options.dataDir = folder_.path();
        options.verifier = services::ReplayVerifier(CARDIVO_SERVICES_BINARY);
        server_ = std::make_unique<services::Server>(options);
        url_ = "http://127.0.0.1:" + std::to_string(server_->Start());
    }
    ~VerifyingServices() { server_->Stop(); }
    const std::string& url() const { return url_; }

private:
    harness::TempFolder folder_;
    std::unique_ptr<services::Server> server_;
    std::string url_;
};

// The summary: the program's last line.
nlohmann::json Parsed(const std::string& out) {
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return nullptr;
    const size_t line = out.find_last_of('\n', end);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    return nlohmann::json::parse(out.substr(start, end + 1 - start), nullptr, false);
}

TEST(OnlineBotRun, NewPlayersOnNewServicesPlayTheirWholeDealAndGetTheBonusAfterIt) {
    // Several at once, each in a fresh folder, on services that have served nobody yet: the
    // services paint their pictures on first asking, so downloads run through the matches.
    VerifyingServices services;
    constexpr int kPlayers = 4;
    std::vector<harness::TempFolder> folders(kPlayers);
    std::vector<FILE*> runs;
    for (const harness::TempFolder& folder : folders) {
        const std::string command = std::string(CARDIVO_BINARY) +
                                    " --headless --bot --json --services-url " + services.url() +
                                    " --data-dir " + folder.path() + " 2>/dev/null";
        runs.push_back(popen(command.c_str(), "r"));
        ASSERT_NE(runs.back(), nullptr);
    }
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        std::string out;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, runs[static_cast<size_t>(i)]))
            out.append(buffer, n);
        EXPECT_EQ(pclose(runs[static_cast<size_t>(i)]), 0) << out;
        const nlohmann::json summary = Parsed(out);
        ASSERT_TRUE(summary.is_object()) << out;
        EXPECT_EQ(summary["steps"], 52) << out;
        EXPECT_EQ(summary["stockCount"], 0);
        EXPECT_TRUE(summary["waste"].empty());
        EXPECT_GT(summary["timeAttackTime"].get<double>(), 0) << "the clock ran out";
        EXPECT_EQ(summary["tournament"]["verdict"], "accepted") << out;
        EXPECT_EQ(summary["coins"], 50) << "the first day's bonus, claimed after the match";
    }
}

// The bonus's reads go out once the match is well under way, so that the services answer in
// the middle of it; `seen` notes where the player was when the answer was in.
struct BonusWatch {
    bool answeredMidMatch = false;
    bool openedMidMatch = false;
    bool openedAfterReport = false;
};

engine::Routine FetchMidMatchAndWatch(BonusWatch& seen) {
    while (Game::Steps() < 10) co_await engine::NextFrame();
    DailyBonus::GetInfoFromServer();
    for (;;) {
        const Game* game = Game::Instance.get();
        if (!game) co_return;
        const bool reported = game->scoreReported();
        if (!reported && DailyBonus::latestEnter != DateTime{}) seen.answeredMidMatch = true;
        if (UI::menuCurrent == UI::Menu::DailyBonus)
            (reported ? seen.openedAfterReport : seen.openedMidMatch) = true;
        co_await engine::NextFrame();
    }
}

TEST(OnlineBotRun, ABonusAnsweredMidMatchWaitsForTheReportAndTheRecordReplaysToTheReportedScore) {
    VerifyingServices services;
    harness::TempFolder player, records;
    const std::string record = records.path() + "/match.rec";
    harness::ScopedEnv address("CARDIVO_SERVICES_URL", services.url());
    BonusWatch seen;
    Network::dailyBonusFetch = [&seen] {
        if (Network::Instance) Network::Instance->StartRoutine(FetchMidMatchAndWatch(seen));
    };
    nlohmann::json summary;
    {
        app::Options options;
        options.headless = true;
        options.bot = true;
        app::HeadlessSession session(options, player.path());
        app::MatchRecording recording(session.engine(), record);
        ASSERT_TRUE(session.StartMatch());
        app::PlayBotMatch(session);
        session.WaitForPlatform();
        summary = session.Summary();
    }
    Network::dailyBonusFetch = nullptr;
    EXPECT_TRUE(seen.answeredMidMatch) << "the services' answer came in after the match";
    EXPECT_FALSE(seen.openedMidMatch);
    EXPECT_TRUE(seen.openedAfterReport);
    EXPECT_EQ(summary["coins"], 50);
    EXPECT_EQ(summary["tournament"]["verdict"], "accepted") << summary.dump();

    const harness::ProgramResult replayed =
        harness::RunProgram(CARDIVO_BINARY, "--headless --replay " + record + " --json");
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    const nlohmann::json again = Parsed(replayed.out);
    ASSERT_TRUE(again.is_object()) << replayed.out;
    EXPECT_EQ(again["finalScore"], summary["finalScore"]);
    EXPECT_EQ(again["steps"], summary["steps"]);
}

}  // namespace
