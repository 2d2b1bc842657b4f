// Matches played in the real window under Xvfb: the window's own frame loop, whose frame times
// are whatever a busy machine gives, and X input through SDL (mouse drags, taps on lanes and
// buttons, keys). Each match's record, replayed headless, ends where the window ended, bit for
// bit: the same state, scores, placements, clock and cards.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "engine/Random.h"
#include "replay/MatchRecord.h"
#include "replay/Verify.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"
#include "tests/harness/XServer.h"

namespace {

using namespace std::chrono_literals;

struct WindowMatch {
    std::string failure;  // empty when the match was played and reported
    std::string record;   // the record's bytes as the window wrote them
    std::string log;
};

// Where the table's controls are, in canvas units (540 x 960 window, portrait).
constexpr float kLaneX[] = {-320, 0, 320};
constexpr float kLaneY = -165, kStayY = -386, kStockX = -320, kWasteX = 0, kPilesY = -650;

// Turns the stock and places the card, `moves` times, each time a different way as the
// player's dice say: the stock by click or space bar; the card by drag, by a tap on its lane or
// by its lane's digit key; now and then a stay, by its button or its key.
std::string Moves(uint64_t seed, int moves, const harness::XServer& x) {
    engine::Pcg32 dice(seed);
    std::string script;
    auto click = [&](float cx, float cy) {
        script += " mousemove " + x.At(cx, cy) + " sleep 0.05 click 1";
    };
    for (int i = 0; i < moves; ++i) {
        const int lane = static_cast<int>(dice.Next() % 3);
        if (dice.Next() % 3 == 0) {
            script += " mousemove " + x.At(0, 0) + " key space";
        } else {
            click(kStockX, kPilesY);
        }
        script += " sleep 0.25";
        switch (dice.Next() % 4) {
            case 0:
                click(kLaneX[lane], kLaneY);
                break;
            case 1:
                script += " key " + std::to_string(lane + 1);
                break;
            default:
                script += " mousemove " + x.At(kWasteX, kPilesY) + " sleep 0.05 mousedown 1";
                for (int step = 1; step <= 4; ++step)
                    script += " sleep 0.03 mousemove " +
                              x.At(kWasteX + (kLaneX[lane] - kWasteX) * step / 4,
                                   kPilesY + (kLaneY - kPilesY) * step / 4);
                script += " sleep 0.05 mouseup 1";
        }
        script += " sleep 0.3";
        if (dice.Next() % 5 == 0) {
            const int stay = static_cast<int>(dice.Next() % 3);
            if (dice.Next() % 2 == 0)
                click(kLaneX[stay], kStayY);
            else
                script += std::string(" key ") + "qwe"[stay];
            script += " sleep 0.3";
        }
    }
    return script;
}

// One whole match in the window, from the menu to the reported score. A returning player's
// folder (the tutorial seen) unless `firstTime`. Offline: the services address leads nowhere,
// so nothing from a network opens over the table.
WindowMatch PlayInWindow(uint64_t seed, bool firstTime, const std::string& folder) {
    harness::XServer x;
    if (!x.ok()) return {"Xvfb did not start", {}, {}};
    // Asked for a name before either way: the match is what is replayed.
    std::ofstream(folder + "/preferences.txt")
        << (firstTime ? "i\tNameAsked\t1\n" : "i\tIGT\t1\ni\tfirst_time\t1\ni\tNameAsked\t1\n");
    const std::string record = folder + "/match.rec", log = folder + "/cardivo.log";
    harness::ChildProcess game({CARDIVO_BINARY, "--data-dir", folder, "--platform-seed",
                                std::to_string(seed), "--services-url", "http://127.0.0.1:9",
                                "--match-record", record},
                               x.WindowEnvironment());
    WindowMatch m;
    auto fail = [&](const std::string& why) {
        m.failure = why;
        m.log = harness::ReadText(log);
        return m;
    };
    if (!x.Do("search --sync --onlyvisible --name Cardivo")) return fail("no window");
    if (!harness::WaitForText(log, "No need to rate", 60s)) return fail("the menu did not start");
    std::this_thread::sleep_for(300ms);
    x.Do("mousemove " + x.At(0, -250) + " sleep 0.05 click 1");  // PLAY
    if (firstTime) {
        if (!harness::WaitForText(log, "Show Tutorial Screen First Time", 60s))
            return fail("no tutorial");
        std::this_thread::sleep_for(300ms);
        for (int page = 0; page < 3; ++page)  // NEXT, NEXT, GOT IT
            x.Do("mousemove " + x.At(0, -380) + " sleep 0.05 click 1 sleep 0.25");
    }
    if (!harness::WaitForText(log, "Local seed ", 60s)) return fail("no deal");
    std::this_thread::sleep_for(600ms);  // the deal glides into the stock
    x.Do(Moves(seed, 9, x));
    x.Do("mousemove " + x.At(380, 750) + " sleep 0.05 click 1");  // END
    std::this_thread::sleep_for(300ms);
    x.Do("mousemove " + x.At(200, -160) + " sleep 0.05 click 1");  // and the question's END
    if (!harness::WaitForText(log, "Win Popup", 60s)) return fail("the match did not end");
    std::this_thread::sleep_for(500ms);
    x.Do("mousemove " + x.At(0, -360) + " sleep 0.05 click 1");  // REPORT SCORE
    if (!harness::WaitForText(log, "Tournament: match 1 reported", 60s))
        return fail("the score was not reported");
    for (int i = 0; i < 100 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(50ms);
    game.Stop();
    m.log = harness::ReadText(log);
    if (auto bytes = engine::fileio::ReadAll(record)) m.record = *bytes;
    if (m.record.empty()) return fail("no record was written");
    return m;
}

nlohmann::json LastJson(const std::string& out) {
    const size_t start = out.rfind("\n{");
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr,
                                 false);
}

TEST(WindowReplay, MatchesPlayedInTheWindowReplayHeadlessToTheSameEndBitForBit) {
    if (!harness::OnPath("Xvfb") || !harness::OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (bash scripts/setup installs them)";
    struct Seed {
        uint64_t seed;
        bool firstTime;
    };
    const Seed seeds[] = {{31, false}, {32, false}, {33, true}};
    // Side by side, each on its own X server: the frames of one are uneven with the others' work.
    harness::TempFolder folders[std::size(seeds)];
    std::future<WindowMatch> played[std::size(seeds)];
    for (size_t i = 0; i < std::size(seeds); ++i)
        played[i] = std::async(std::launch::async, PlayInWindow, seeds[i].seed,
                               seeds[i].firstTime, folders[i].path());
    for (size_t i = 0; i < std::size(seeds); ++i) {
        SCOPED_TRACE("seed " + std::to_string(seeds[i].seed));
        const WindowMatch m = played[i].get();
        ASSERT_TRUE(m.failure.empty()) << m.failure << "\n" << m.log;
        std::string reason;
        const std::optional<replay::MatchRecord> record = replay::Decode(m.record, reason);
        ASSERT_TRUE(record && record->claimed) << reason;
        EXPECT_EQ(record->platformSeed, seeds[i].seed);

        // The window's frames: as many lengths as a real loop meets, and every kind of input.
        std::set<uint32_t> lengths;
        for (float step : record->steps) lengths.insert(std::bit_cast<uint32_t>(step));
        EXPECT_GE(lengths.size(), 3u) << "frame times this even are no window's";
        std::set<replay::RecordedEvent::Kind> kinds;
        for (const replay::RecordedEvent& e : record->events) kinds.insert(e.kind);
        using K = replay::RecordedEvent::Kind;
        for (K kind : {K::Down, K::Move, K::Up, K::Key})
            EXPECT_TRUE(kinds.count(kind)) << "no event of kind " << static_cast<int>(kind);
        EXPECT_GT(record->claimed->steps, 3) << "cards were placed";
        const std::string reported =
            "Resporting final Score - " + std::to_string(record->claimed->finalScore) + "\n";
        EXPECT_NE(m.log.find(reported), std::string::npos) << "the window reported this score";

        // Replayed headless, as `cardivo --replay` does: the summary the window's match ends with.
        const std::string file = folders[i].path() + "/match.rec";
        const auto replayed = harness::RunProgram(CARDIVO_BINARY, "--headless --replay " + file + " --json");
        ASSERT_EQ(replayed.status, 0) << replayed.out;
        const nlohmann::json summary = LastJson(replayed.out);
        ASSERT_TRUE(summary.is_object()) << replayed.out;
        const replay::ClaimedOutcome& claimed = *record->claimed;
        EXPECT_EQ(summary["finalScore"], claimed.finalScore);
        EXPECT_EQ(summary["scorev"], claimed.scorev);
        EXPECT_EQ(summary["steps"], claimed.steps);
        EXPECT_EQ(summary["state"], replay::StateName(claimed.state));
        EXPECT_EQ(summary["reported"], nlohmann::json::array({claimed.finalScore}));
        EXPECT_EQ(std::bit_cast<uint32_t>(summary["timeAttackTime"].get<float>()),
                  std::bit_cast<uint32_t>(claimed.timeLeft))
            << summary["timeAttackTime"] << " vs " << claimed.timeLeft;
        // And the services' verdict, which holds the replay to every field of the claim, the
        // clock's bits and where each card lies included.
        const auto verdict = harness::RunProgram(CARDIVO_SERVICES_BINARY, "--verify " + file);
        EXPECT_EQ(verdict.status, 0) << verdict.out;
        EXPECT_EQ(LastJson(verdict.out)["reason"], "accepted") << verdict.out;
    }
}

}  // namespace
