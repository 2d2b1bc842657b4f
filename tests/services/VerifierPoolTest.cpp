// The replays' child processes, through the report endpoint over real HTTP: a child killed
// while it holds a record costs nothing (the record goes to a fresh child, and the report
// stands), and the next report is verified too; a child holds none of the services' descriptors
// (a client's socket kept in a child would stay open after the services closed it).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "engine/Base64.h"
#include "engine/FileIO.h"
#include "replay/MatchRecord.h"
#include "replay/Recorder.h"
#include "services/ReplayVerifier.h"
#include "services/Tournaments.h"
#include "tests/harness/FrameTimes.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The verifier children of this process: those started with --verify-worker.
std::set<int> VerifierChildren() {
    std::set<int> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (int pid; children >> pid;) {
            std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
            const std::string args((std::istreambuf_iterator<char>(cmdline)), {});
            if (args.find("--verify-worker") != std::string::npos) found.insert(pid);
        }
    }
    return found;
}

struct Entrant {
    std::string token;
    uint64_t seed = 0, engineSeed = 0;
    replay::RecordEntry ticket;  // what the entry's record is sealed with
};

// A bot match of the tournament's deal, and the report body of its record, sealed for the entry.
Json PlayedReport(const Entrant& e, uint64_t framesSeed) {
    engine::fileio::ScratchFolder folder({std::filesystem::temp_directory_path().string()},
                                         "cardivo-test-");
    app::Options options;
    options.headless = options.bot = true;
    options.platformSeed = e.seed;
    options.engineSeed = e.engineSeed;
    options.tournament = "pool";
    app::HeadlessSession session(options, folder.path());
    replay::Recorder recorder(session.engine());
    session.SetFrameTimes(harness::WindowLikeFrames(framesSeed, 2));
    EXPECT_TRUE(session.StartMatch());
    app::PlayBotMatch(session);
    if (!recorder.record() || !recorder.record()->claimed) return {};
    replay::MatchRecord sealed = *recorder.record();
    sealed.entry = e.ticket;
    return {{"score", sealed.claimed->finalScore},
            {"record", engine::EncodeBase64(replay::Encode(sealed))}};
}

TEST(VerifierPool, AChildKilledMidRecordIsReplacedAndTheReportsStillStand) {
    Services s(Backend::Sqlite, [](services::ServerOptions& o) {
        o.tournaments.adminToken = "admin";
        o.tournaments.secret = "pool test";
        o.tournaments.rollingMinutes = 0;
        o.verifyWorkers = 1;
        o.verifier = services::ReplayVerifier(CARDIVO_SERVICES_BINARY);
    });
    const Json cup{{"id", "pool"},
                   {"startsAt", services::UtcText(services::NowMs() - 1000)},
                   {"endsAt", services::UtcText(services::NowMs() + 3600000)}};
    ASSERT_EQ(s.Call("POST", "/tournaments", cup.dump(), "admin").status, 201);
    auto enter = [&] {
        Entrant e;
        e.token = s.Register().second;
        const Reply r = s.Call("POST", "/tournaments/pool/entries", "", e.token);
        EXPECT_EQ(r.status, 200) << r.body;
        e.seed = std::stoull(r.Json().value("seed", "0"));
        e.engineSeed = std::stoull(r.Json().value("engineSeed", "0"));
        e.ticket = {r.Json().value("entry", int64_t{0}), r.Json().value("player", int64_t{0}),
                    r.Json().value("secret", ""), {}};
        return e;
    };
    const Entrant first = enter(), second = enter();
    const Json firstReport = PlayedReport(first, 1), secondReport = PlayedReport(second, 2);
    ASSERT_FALSE(firstReport.empty());
    ASSERT_FALSE(secondReport.empty());
    ASSERT_TRUE(VerifierChildren().empty());

    // The first report starts the first child; it is killed as soon as it is there, with the
    // record in it.
    auto answer = std::async(std::launch::async, [&] {
        return s.Call("POST", "/tournaments/pool/reports", firstReport.dump(), first.token);
    });
    int killed = 0;
    for (auto end = std::chrono::steady_clock::now() + 30s;
         !killed && std::chrono::steady_clock::now() < end;) {
        if (const auto children = VerifierChildren(); !children.empty()) {
            killed = *children.begin();
            ASSERT_EQ(kill(killed, SIGKILL), 0);
        }
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_NE(killed, 0) << "no child replayed the report";
    const Reply accepted = answer.get();
    EXPECT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.Json().value("accepted", false), true) << accepted.body;

    const Reply next = s.Call("POST", "/tournaments/pool/reports", secondReport.dump(), second.token);
    EXPECT_EQ(next.status, 200) << next.body;
    const std::set<int> children = VerifierChildren();
    ASSERT_EQ(children.size(), 1u) << "one child, kept for the next report";
    EXPECT_EQ(children.count(killed), 0u);
    std::set<std::string> descriptors;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(*children.begin()) + "/fd"))
        descriptors.insert(fd.path().filename().string());
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3"}));
}

}  // namespace
}  // namespace servicestest
