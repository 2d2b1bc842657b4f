// Records and replays from the command line: a bot run writes its match's record, the game
// replays it to the summary the run printed, and the services' --verify gives its verdict on
// the file as it stands, in base64, changed, or missing.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "replay/MatchRecord.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"

namespace {

using harness::RunProgram;

// Parses the last JSON object a program printed, skipping what came before it. rfind gives the
// newline ahead of the last line that opens with a brace and + 1 steps over it; with no such
// newline the whole output is parsed. The object must be the last thing printed, since trailing
// text makes parse throw.
nlohmann::json LastJson(const std::string& out) {
    size_t start = out.rfind("\n{");
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(RecordCommandLine, ABotRunsRecordReplaysToItsSummaryAndVerifies) {
    harness::TempFolder folder;
    const std::string record = folder.path() + "/match.rec";
    auto live = RunProgram(CARDIVO_BINARY, "--bot --json --platform-seed 21 --match-record " + record);
    ASSERT_EQ(live.status, 0) << live.out;
    auto replayed = RunProgram(CARDIVO_BINARY, "--headless --replay " + record + " --json");
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    const nlohmann::json a = LastJson(live.out), b = LastJson(replayed.out);
    for (const char* key : {"state", "scorev", "finalScore", "steps", "timeAttackTime", "lanes",
                            "twentyOnes", "reported", "popupFinalScore", "bestScore"})
        EXPECT_EQ(a[key], b[key]) << key;

    auto verdict = RunProgram(CARDIVO_SERVICES_BINARY, "--verify " + record);
    EXPECT_EQ(verdict.status, 0) << verdict.out;
    const nlohmann::json v = LastJson(verdict.out);
    EXPECT_EQ(v["accepted"], true);
    EXPECT_EQ(v["reason"], "accepted");
    EXPECT_EQ(v["claimed"]["finalScore"], a["finalScore"]);
    EXPECT_EQ(v["platformSeed"], 21);
    EXPECT_EQ(v["binding"], "bound to no entry") << "a local match has no entry";
    EXPECT_TRUE(v["entry"].is_null());

    // Base64 on standard input, as a server hands it over.
    const std::string bytes = *engine::fileio::ReadAll(record);
    const std::string text = folder.path() + "/match.b64";
    std::ofstream(text) << replay::ToBase64(bytes) << "\n";
    EXPECT_EQ(RunProgram(CARDIVO_SERVICES_BINARY, "--verify - < " + text).status, 0);

    std::string reason;
    replay::MatchRecord changed = *replay::Decode(bytes, reason);
    changed.claimed->finalScore += 10;
    const std::string tampered = folder.path() + "/tampered.rec";
    ASSERT_TRUE(engine::fileio::WriteAtomically(tampered, replay::Encode(changed)));
    auto refused = RunProgram(CARDIVO_SERVICES_BINARY, "--verify " + tampered);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(LastJson(refused.out)["reason"].get<std::string>().find("final score"),
              std::string::npos);
}

TEST(RecordCommandLine, BadRecordsAndOptionsThatCannotGoTogetherAreRefused) {
    harness::TempFolder folder;
    const std::string junk = folder.path() + "/junk.rec";
    std::ofstream(junk) << "not a record at all";
    // Status 1 is a verdict against a file that could be opened, 2 a run that could not go ahead:
    // a missing file, a bad record given to the game, or options that clash. The clashing options
    // name the junk file too, and the message must be about the options, not its contents.
    struct Case {
        const char* program;
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {CARDIVO_SERVICES_BINARY, "--verify " + folder.path() + "/none.rec", 2, "cannot read"},
        {CARDIVO_SERVICES_BINARY, "--verify " + junk, 1, "malformed match record"},
        {CARDIVO_BINARY, "--headless --replay " + junk, 2, "malformed match record"},
        {CARDIVO_BINARY, "--replay " + junk + " --bot", 2, "exclude each other"},
        {CARDIVO_BINARY, "--replay " + junk + " --match-record x.rec", 2, "--match-record"},
        {CARDIVO_BINARY, "--bot --draws " + junk + " --match-record x.rec", 2, "--draws"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(c.program, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
