// The services' checker of reports: a bot match's own record proves its score; a report or a
// record changed in any way that matters is refused with its reason, before any replay where
// that is plain; the replay runs in a child, beside a game in the same process too, and a child
// that answers nothing, or not in time, proves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "replay/MatchRecord.h"
#include "replay/Recorder.h"
#include "services/ReplayVerifier.h"
#include "tests/harness/BotOptions.h"
#include "tests/harness/Harness.h"

namespace {

using services::ReportToVerify;
using Kind = services::VerifyResult::Kind;

app::Options BotOptions(uint64_t seed) {
    return harness::BotOptions(seed, [](uint64_t s) -> uint64_t { return s * 31 + 7; });
}

constexpr int64_t kEntry = 7, kPlayer = 3;
constexpr const char* kSecret = "entry seven's secret";

// A whole bot match and its record, played and gone before the checks, sealed as the game seals
// a services tournament's match.
replay::MatchRecord PlayedRecord(uint64_t seed) {
    harness::TempFolder folder;
    app::HeadlessSession session(BotOptions(seed), folder.path());
    replay::Recorder recorder(session.engine());
    EXPECT_TRUE(session.StartMatch());
    app::PlayBotMatch(session);
    EXPECT_TRUE(recorder.record() && recorder.record()->claimed);
    replay::MatchRecord record = *recorder.record();
    record.entry = replay::RecordEntry{kEntry, kPlayer, kSecret, {}};
    return record;
}

ReportToVerify HonestReport(const replay::MatchRecord& record) {
    ReportToVerify r;
    r.entry = kEntry;
    r.player = kPlayer;
    r.entrySecret = kSecret;
    r.tournament = record.tournament;
    r.seed = record.platformSeed;
    r.engineSeed = record.engineSeed;
    r.maxSeconds = 300;
    r.score = record.claimed->finalScore;
    r.record = replay::Encode(record);
    return r;
}

services::ReportVerifier Checker() {
    return services::ReplayVerifier(CARDIVO_SERVICES_BINARY);
}

TEST(ReplayVerifier, AnHonestReportStandsAndEveryChangedOneIsRefusedWithItsReason) {
    const replay::MatchRecord record = PlayedRecord(11);
    ASSERT_GT(record.claimed->finalScore, 0);
    const ReportToVerify honest = HonestReport(record);
    EXPECT_EQ(Checker()(honest).kind, Kind::Accepted) << Checker()(honest).reason;

    struct Case {
        const char* name;
        std::function<void(ReportToVerify&)> change;
        Kind kind;
        const char* reason;
    };
    auto rewrite = [&](std::function<void(replay::MatchRecord&)> edit) {
        return [record, edit](ReportToVerify& r) {
            replay::MatchRecord changed = record;
            edit(changed);
            r.record = replay::Encode(changed);
        };
    };
    const Case cases[] = {
        {"a higher score", [](ReportToVerify& r) { r.score += 10; }, Kind::Refused, "reported score"},
        {"another tournament", [](ReportToVerify& r) { r.tournament = "elsewhere"; }, Kind::Refused,
         "tournament"},
        {"another deal seed", [](ReportToVerify& r) { r.seed += 1; }, Kind::Refused, "seed"},
        {"longer than allowed", [](ReportToVerify& r) { r.maxSeconds = 20; }, Kind::Refused,
         "longer"},
        {"not a record", [](ReportToVerify& r) { r.record = "hello"; }, Kind::Malformed, "malformed"},
        {"a claim raised with the report",
         [&](ReportToVerify& r) {
             rewrite([](replay::MatchRecord& m) { m.claimed->finalScore += 100; })(r);
             r.score += 100;
         },
         Kind::Refused, ""},
        {"a frame step changed", rewrite([](replay::MatchRecord& m) { m.steps[200] *= 4; }),
         Kind::Refused, ""},
        {"another entry's report", [](ReportToVerify& r) { r.entry += 1; }, Kind::Refused,
         "not of entry 8"},
        {"another player's report", [](ReportToVerify& r) { r.player += 1; }, Kind::Refused,
         "player 3's, not player 4's"},
        {"a seal made with another secret", [](ReportToVerify& r) { r.entrySecret += "!"; },
         Kind::Refused, "seal does not hold"},
        {"a record bound to no entry", rewrite([](replay::MatchRecord& m) { m.entry.reset(); }),
         Kind::Refused, "bound to no entry"},
    };
    for (const Case& c : cases) {
        ReportToVerify r = honest;
        c.change(r);
        const services::VerifyResult got = Checker()(r);
        EXPECT_EQ(got.kind, c.kind) << c.name << ": " << got.reason;
        EXPECT_NE(got.reason.find(c.reason), std::string::npos) << c.name << ": " << got.reason;
        EXPECT_FALSE(got.reason.empty()) << c.name;
    }
}

TEST(ReplayVerifier, BesideARunningGameTheReplayRunsInAChildAndStillDecides) {
    const replay::MatchRecord record = PlayedRecord(12);
    harness::TempFolder folder;
    app::HeadlessSession game(BotOptions(99), folder.path());  // the game of this process
    ReportToVerify report = HonestReport(record);
    EXPECT_EQ(Checker()(report).kind, Kind::Accepted) << Checker()(report).reason;
    report.record = replay::Encode([&] {
        replay::MatchRecord changed = record;
        changed.steps[300] *= 4;
        return changed;
    }());
    EXPECT_EQ(Checker()(report).kind, Kind::Refused);

    // No child to replay in is no verdict on the record: try again later, never accepted; a
    // child that ends without a verdict proves nothing.
    report = HonestReport(record);
    const services::VerifyResult missing =
        services::ReplayVerifier(folder.path() + "/no-such-program")(report);
    EXPECT_EQ(missing.kind, Kind::Unavailable) << missing.reason;
    EXPECT_NE(missing.reason.find("no-such-program"), std::string::npos) << missing.reason;
    const services::VerifyResult silent = services::ReplayVerifier("/bin/true")(report);
    EXPECT_EQ(silent.kind, Kind::Refused) << silent.reason;
    EXPECT_NE(silent.reason.find("without a verdict"), std::string::npos) << silent.reason;
    // A child that never answers is stopped at the deadline, and the record refused.
    const std::string mute = folder.path() + "/mute";
    {
        std::ofstream script(mute);
        script << "#!/bin/sh\nexec sleep 60\n";
    }
    std::filesystem::permissions(mute, std::filesystem::perms::owner_all);
    const services::VerifyResult late =
        services::ReplayVerifier(mute, std::chrono::milliseconds(300))(report);
    EXPECT_EQ(late.kind, Kind::Refused) << late.reason;
    EXPECT_NE(late.reason.find("took longer than"), std::string::npos) << late.reason;
}

}  // namespace
