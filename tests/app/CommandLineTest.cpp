// The command line as a player or a tool meets it: the real binary, its output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/PlayScript.h"
#include "engine/FileIO.h"
#include "platform/DataFolder.h"
#include "tournament/TournamentRandom.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"
#include "tests/harness/UnusualFiles.h"

namespace {

using Result = harness::ProgramResult;

// The arguments go in as one unquoted string, so a path joined into them must hold no spaces. The
// tests look for error messages in the result's out, next to the status.
Result Cardivo(const std::string& args) { return harness::RunProgram(CARDIVO_BINARY, args); }

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path reaches a command line. The string is written with its full length, so a zero byte
// inside it is kept. Using a name again replaces the earlier file.
std::string Write(const harness::TempFolder& folder, const std::string& name,
                  const std::string& text) {
    std::string path = folder.path() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// Searches backwards for a brace at the start of a line and skips the newline found with it. For
// "log\n{...}" the match is at 3 and parsing begins at 4. Output with no such place is parsed from
// its first character. Text after the object makes the parse throw, which fails the test.
nlohmann::json LastJson(const std::string& out) {
    size_t start = out.rfind("\n{");
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(CommandLine, AScriptPlaysThroughTheInputPathAndPrintsItsSummary) {
    harness::TempFolder folder;
    std::string script = Write(folder, "play.txt",
                               "# a Ten and an Ace on lane 0\nturns 10H AS\ndraw\ndrop 0\n"
                               "draw\ndrop 0\nsettle\n");
    Result r = Cardivo("--headless --script " + script + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json s = LastJson(r.out);
    // The Ten and the Ace make 10 + 11 = 21, so the lane scores and is then cleared. The stock has
    // given up two of its 52 cards.
    EXPECT_EQ(s["scorev"], 400);
    EXPECT_EQ(s["twentyOnes"], 1);
    EXPECT_TRUE(s["lanes"][0]["cards"].empty());
    EXPECT_EQ(s["stockCount"], 50);
    EXPECT_EQ(s["state"], "Game");
}

// Every JSON line the run printed, in order.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    // Each object must stand whole on its own line. One spread over several lines would throw at
    // its first line. Lines that begin with anything else are passed over.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(CommandLine, AFirstRunMeetsTheTutorialAndAButtonByItsLabelClosesIt) {
    harness::TempFolder folder;
    // The tutorial holds the deal; a label that is not showing is pressed by nobody.
    std::string script = Write(folder, "first.txt",
                               "print\nbutton NO SUCH CONTROL\nprint\n"
                               "button next\nbutton Next\nbutton got   it\nsettle\n"
                               "print\ndraw\ndrop 1\nsettle\n");
    Result r = Cardivo("--script " + script + " --first-run --json");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<nlohmann::json> lines = JsonLines(r.out);
    // Three prints and the closing summary of --json make four lines. The asserted count also
    // keeps the indexes below in range.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    for (int i : {0, 1}) {
        EXPECT_EQ(lines[i]["state"], "Empty") << i;
        EXPECT_EQ(lines[i]["stockCount"], 0) << i;
    }
    // The script spells its labels in lower case and with extra spaces between words, and the
    // tutorial must still be closed by the third print. Only then is the deck dealt.
    EXPECT_EQ(lines[2]["state"], "Start");
    EXPECT_EQ(lines[2]["stockCount"], 52);
    EXPECT_EQ(lines[3]["steps"], 1);
    EXPECT_EQ(lines[3]["lanes"][1]["cards"].size(), 1u);

    // A returning player never sees the tutorial; its button is then simply not there.
    Result returning = Cardivo("--script " + script + " --json");
    ASSERT_EQ(returning.status, 0) << returning.out;
    // The very first print already shows a full stock, while the first run above showed 0 there.
    // The same script then presses buttons that are absent, and its one drop still counts as the
    // only step.
    EXPECT_EQ(JsonLines(returning.out)[0]["stockCount"], 52);
    EXPECT_EQ(LastJson(returning.out)["steps"], 1);

    // The bot closes the tutorial itself and plays the whole match.
    Result bot = Cardivo("--bot --first-run --json --platform-seed 3 --engine-seed 3");
    ASSERT_EQ(bot.status, 0) << bot.out;
    EXPECT_EQ(LastJson(bot.out)["steps"], 52);

    // With neither a script nor a bot the option is refused, and the message must name it.
    Result alone = Cardivo("--first-run --headless");
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.out.find("--first-run"), std::string::npos) << alone.out;
}

// A finger in canvas units, at the points the summary gives: the waste's card dragged onto the
// right lane's slot; then the back key opens the in-game menu, which holds the clock.
TEST(CommandLine, AScriptsFingerAndKeysGoThroughTheInputPathAtTheSummarysPoints) {
    harness::TempFolder folder;
    // Both runs begin with these same commands, so the points read from the first run hold for the
    // second.
    const std::string start = "turns 9H 8S\nwait 2.5\ndraw\nsettle\nprint\n";
    Result first = Cardivo("--script " + Write(folder, "look.txt", start));
    ASSERT_EQ(first.status, 0) << first.out;
    nlohmann::json at = LastJson(first.out);
    const nlohmann::json waste = at["wastePosition"], lane = at["lanes"][2]["top"];
    // Indexing a missing key gives null here, so this stops the test before a null is read as a
    // point.
    ASSERT_TRUE(waste.is_object() && lane.is_object()) << at.dump();
    // Writes a point as the script's "x y", with dy added to y: x 1.5, y 2 and dy 80 give
    // "1.500000 82.000000".
    auto point = [](const nlohmann::json& p, double dy = 0) {
        return std::to_string(p["x"].get<double>()) + " " +
               std::to_string(p["y"].get<double>() + dy);
    };
    // The finger first moves 80 units from the waste, then on to the lane, and lets go there. The
    // prints that follow are taken after the drop and under the open menu, and the last summary
    // comes after RESUME.
    std::string script = start + "press " + point(waste) + "\nmove " + point(waste, 80) +
                         "\nmove " + point(lane) + "\nrelease " + point(lane) +
                         "\nsettle\nprint\nkey escape\nwait 2\nprint\nbutton RESUME\nwait 1\n";
    Result r = Cardivo("--script " + Write(folder, "play.txt", script) + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<nlohmann::json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[1]["lanes"][2]["cards"], nlohmann::json::array({"9H"}));
    EXPECT_EQ(lines[1]["steps"], 1);
    EXPECT_EQ(lines[1]["waste"].size(), 0u);
    // An empty waste reports its slot; the lane now reports its card, where the slot is.
    EXPECT_EQ(lines[1]["wastePosition"], waste);
    EXPECT_EQ(lines[1]["lanes"][2]["top"]["x"], lane["x"]);
    EXPECT_EQ(lines[2]["timeAttackTime"], lines[1]["timeAttackTime"]);  // held under the menu
    // The clock counts down, so a smaller value one second after RESUME shows that it runs again.
    EXPECT_LT(lines[3]["timeAttackTime"], lines[2]["timeAttackTime"]);
    EXPECT_TRUE(lines[3]["popupFinalScore"].is_null());  // no finish popup yet
    EXPECT_EQ(lines[3]["bestScore"], 0);

    // Each text is a single bad command with a word its message must hold. The points fail in
    // different ways: too few or too many numbers, a word, a value that is not a number, and one
    // far too large.
    const std::pair<const char*, const char*> bad[] = {
        {"press 10\n", "point"},      {"move 1 2 3\n", "point"},
        {"release x 5\n", "point"},   {"press nan 5\n", "point"},
        {"press 1e9 5\n", "point"},   {"key\n", "key"},
        {"key NoSuchKey\n", "key"},
    };
    for (const auto& [text, what] : bad) {
        Result e = Cardivo("--script " + Write(folder, "bad.txt", text));
        EXPECT_EQ(e.status, 2) << text;
        EXPECT_NE(e.out.find("line 1"), std::string::npos) << e.out;
        EXPECT_NE(e.out.find(what), std::string::npos) << e.out;
    }
}

// Played as fast as a script can: each card turned and dropped on the middle lane at once,
// through its tightening after the 4th and the 6th card.
TEST(CommandLine, DropsWithoutAPauseAllLandWhileTheLaneTightens) {
    harness::TempFolder folder;
    // The cards add up to 2 + 2 + 2 + 2 + 3 + 3 + 4 = 18. Staying below 21 means the lane is
    // neither cleared nor bust, so all seven cards can be counted at the end.
    std::string script = "turns 2C 2D 2H 2S 3C 3D 4C\n";
    for (int i = 0; i < 7; ++i) script += "draw\ndrop 1\n";
    Result r = Cardivo("--script " + Write(folder, "fast.txt", script + "settle\n") + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json s = LastJson(r.out);
    EXPECT_EQ(s["steps"], 7);
    EXPECT_EQ(s["lanes"][1]["cards"].size(), 7u) << s.dump();
    EXPECT_EQ(s["lanes"][1]["total"], 18);
    EXPECT_TRUE(s["waste"].empty());
}

TEST(CommandLine, ScriptErrorsStopWithStatusTwoAndNameTheLine) {
    harness::TempFolder folder;
    const std::pair<const char*, const char*> cases[] = {
        {"draw\njump 1\n", "line 2"},
        {"turns 10H 11H\n", "line 1"},
        {"turns AS AS\n", "line 1"},
        {"draw\nturns AS\n", "line 2"},
        {"drop 3\n", "line 1"},
        {"draw\nbutton\n", "line 2"},
    };
    for (const auto& [text, where] : cases) {
        Result r = Cardivo("--headless --script " + Write(folder, "bad.txt", text));
        EXPECT_EQ(r.status, 2) << text;
        EXPECT_NE(r.out.find(where), std::string::npos) << r.out;
    }
}

TEST(CommandLine, DealOnlyDealsAPermutationWithTheDrawsOfItsKind) {
    Result r = Cardivo("--headless --deal-only --platform-seed 5 --engine-seed 5");
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json d = LastJson(r.out);
    // A set drops repeated cards, so 52 entries mean 52 different ones.
    std::set<std::string> cards(d["deck"].begin(), d["deck"].end());
    EXPECT_EQ(cards.size(), 52u);
    EXPECT_GE(d["draws"].get<int>(), 1 + 104 + 51);  // the seed, the easy deal, the mixing
    EXPECT_EQ(d["engineDraws"], 24);                  // the reserve shuffle
    // The same pair of seeds must give the same output to the last byte, counts included.
    EXPECT_EQ(Cardivo("--headless --deal-only --platform-seed 5 --engine-seed 5").out, r.out);
}

TEST(CommandLine, ScriptedDrawsDealExactlyAndBadOnesStopWithStatusTwo) {
    harness::TempFolder folder;
    // A regular deal: the seed, then 5 (above the stored winning share of 0: a random deal),
    // then 52 zeros, which rotate the initial order.
    std::string draws = "0 5";
    for (int i = 0; i < 52; ++i) draws += " 0";
    // The file has to be in the folder before the run starts, as the deal depends on the value
    // stored in it.
    Write(folder, "Solataire.txt", "\n\n\n\n\n0\n");
    Result r = Cardivo("--headless --deal-only --kind regular --data-dir " + folder.path() +
                       " --draws " + Write(folder, "draws.txt", draws));
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json d = LastJson(r.out);
    // With zeros for all 52 draws the last card of the initial order comes to the front and the
    // others move back one place. KS therefore leads, AC follows, and QH ends the deck.
    EXPECT_EQ(d["deck"][0], "KS");
    EXPECT_EQ(d["deck"][1], "AC");
    EXPECT_EQ(d["deck"][2], "2D");
    EXPECT_EQ(d["deck"][51], "QH");
    // The seed, the 5 and the 52 zeros make 54, so the whole file is used and nothing more is
    // asked for.
    EXPECT_EQ(d["draws"], 54);
    EXPECT_EQ(d["engineDraws"], 0);

    // Three numbers run out long before a deal is done. That must stop the run with a message, not
    // go on with made-up draws.
    Result tooFew = Cardivo("--headless --deal-only --draws " + Write(folder, "few.txt", "0 1 2"));
    EXPECT_EQ(tooFew.status, 2);
    EXPECT_NE(tooFew.out.find("draw"), std::string::npos) << tooFew.out;
    Result outOfBounds = Cardivo("--headless --deal-only --kind regular --draws " +
                             Write(folder, "oob.txt", "0 71"));
    EXPECT_EQ(outOfBounds.status, 2);
    EXPECT_NE(outOfBounds.out.find("71"), std::string::npos) << outOfBounds.out;
}

TEST(CommandLine, TheBotPlaysWholeMatchesThatEndAndReportTheirFinalScore) {
    for (int seed : {1, 2, 3, 11, 42}) {
        std::string s = std::to_string(seed);
        Result r = Cardivo("--headless --bot --json --platform-seed " + s + " --engine-seed " + s);
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json m = LastJson(r.out);
        EXPECT_TRUE(m["state"] == "Win" || m["state"] == "Loss") << m.dump();
        // Asserted before the first entry is read: a match reports its score once, neither zero
        // times nor twice.
        ASSERT_EQ(m["reported"].size(), 1u) << m.dump();
        EXPECT_EQ(m["reported"][0], m["finalScore"]);
        EXPECT_EQ(m["steps"], 52) << m.dump();
        // What the finish popup showed and the best kept, on a fresh data folder.
        EXPECT_EQ(m["popupFinalScore"], m["finalScore"]) << m.dump();
        // The best score starts at 0 and a negative result does not lower it: a final score of -50
        // leaves 0.
        EXPECT_EQ(m["bestScore"], std::max(0, m["finalScore"].get<int>())) << m.dump();
        for (const auto& lane : m["lanes"]) EXPECT_TRUE(lane["top"].contains("y")) << m.dump();
    }
}

// On a player's folder the results stay for the next run (kept in the store's log between
// runs), and nothing is made that the run had no use for; a bot's own scratch folder goes whole.
TEST(CommandLine, BotRunsKeepTheirResultsInAFolderAndLeaveNoScratchBehind) {
    harness::TempFolder folder;
    int best = 0;
    for (int seed : {1, 2}) {
        Result r = Cardivo("--headless --bot --json --platform-seed " + std::to_string(seed) +
                           " --data-dir " + folder.path());
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json m = LastJson(r.out);
        // Follows the highest score so far, as the program should across runs. If the first match
        // gave 300 and the second 200, both runs must report 300.
        best = std::max(best, m["finalScore"].get<int>());
        EXPECT_EQ(m["bestScore"], best) << m.dump();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(engine::fileio::IsTemporaryName(name)) << name;
        EXPECT_FALSE(name.starts_with("outbox.sqlite")) << "nothing was sent: " << name;
    }

    harness::TempFolder temporary;
    // The assignment before the binary sets TMPDIR for this run alone. No --data-dir is given, so
    // the bot makes its own folder, and the empty check shows that it was removed.
    Result r = harness::RunProgram("TMPDIR=" + temporary.path() + " " + CARDIVO_BINARY,
                                   "--headless --bot --json --platform-seed 3");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST(CommandLine, ASecondGameOnAFolderInUseStopsWithStatusTwoNamingTheFolder) {
    harness::TempFolder folder;
    // The lock is held by this test process until the end of the test, which is why the expected
    // message carries getpid().
    platform::DataFolderLock holder(folder.path());
    for (const char* run : {"--headless --bot", "--headless --seconds 1",
                            "--headless --deal-only"}) {
        Result r = Cardivo(std::string(run) + " --data-dir " + folder.path());
        EXPECT_EQ(r.status, 2) << run << ": " << r.out;
        EXPECT_EQ(r.out, "cardivo: the data folder " + folder.path() +
                             " is in use by another Cardivo (process " + std::to_string(getpid()) +
                             "); close that game first, or start this one with --data-dir on "
                             "another folder\n")
            << run;
    }
    // Nothing was written by the refused games.
    EXPECT_FALSE(engine::fileio::Exists(folder.path() + "/preferences.txt"));
    EXPECT_FALSE(engine::fileio::Exists(folder.path() + "/cardivo.log"));
}

TEST(CommandLine, AFileThatIsNoPlainFileOrTooLargeStopsAtOnceWithItsReason) {
    harness::TempFolder folder;
    // The path is appended straight after run, so run must end with the option that takes it. The
    // option field only labels failures, what is the name the message uses, and limit is the size
    // given to the maker of the unusual files.
    struct Input {
        const char* option;
        const char* run;
        const char* what;
        size_t limit;
    };
    const Input inputs[] = {
        {"--script", "--headless --script", "script", app::kMaxScriptBytes},
        {"--draws", "--headless --deal-only --draws", "draws file", platform::kMaxDrawsFileBytes},
        {"--engine-draws", "--headless --deal-only --engine-draws", "engine draws file",
         platform::kMaxDrawsFileBytes},
    };
    const std::string path = folder.path() + "/input.txt";
    for (const Input& input : inputs) {
        for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
            harness::MakeUnusualFile(c.kind, path, input.limit, '7');
            Result r = Cardivo(std::string(input.run) + " " + path);
            EXPECT_EQ(r.status, 2) << input.option << ", " << c.label << ": " << r.out;
            std::string expected = "cardivo: " + std::string(input.what) + ": " + path + " " +
                                   c.reason;
            // Only the beginning is compared, so the message may go on after the reason.
            EXPECT_TRUE(r.out.starts_with(expected))
                << input.option << ", " << c.label << ": " << r.out;
        }
    }
}

TEST(CommandLine, BadTokensInFilesAreQuotedShortAndEscapedNamingTheFileOnce) {
    harness::TempFolder folder;
    // The escape sequence adds 4 bytes to the 300000 letters, hence the 300004 in the message.
    // Only the first 40 characters are quoted, so the escape never reaches the output.
    const std::string token = std::string(300000, 'z') + "\x1b[2J";
    const std::string script = Write(folder, "play.txt", "draw\n" + token + "\n");
    Result r = Cardivo("--headless --script " + script);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "cardivo: script " + script + ", line 2: unknown command: \"" +
                         std::string(40, 'z') + "...\" (300004 bytes)\n");

    std::string binary = "0 1\n2 ";
    // The zero byte is added by itself because a string literal assigned to a std::string would
    // end at it. The "2" before it is a good number, so the message must quote only the token that
    // follows.
    binary += '\0';
    binary += "\x1b]0;x\x07";
    const std::string draws = Write(folder, "draws.txt", binary);
    r = Cardivo("--headless --deal-only --draws " + draws);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "cardivo: draws file " + draws +
                         ", line 2: \"\\x00\\x1b]0;x\\x07\" is not an integer\n")
        << r.out;
}

}  // namespace

namespace {

TEST(CommandLine, TheDailyDealOfADateIsTheSameEveryTimeAndABotRunRecordsItsWin) {
    struct Case {
        const char* date;
        int seed;
    };
    std::vector<nlohmann::json> decks;
    for (const Case& c : {Case{"2024-03-07", 24388}, Case{"2024-03-07", 24388},
                          Case{"2024-03-08", 24389}}) {
        Result r = Cardivo(std::string("--deal-only --kind daily --platform-seed 9 --date ") + c.date);
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json d = LastJson(r.out);
        EXPECT_EQ(d["date"], c.date);
        EXPECT_EQ(d["seed"], c.seed);
        EXPECT_EQ(d["draws"], 0) << "the match's own stream is left alone";
        decks.push_back(d["deck"]);
    }
    EXPECT_EQ(decks[0], decks[1]);
    EXPECT_NE(decks[0], decks[2]);
    for (const char* bad : {"2024-02-30", "2024-3-7", "07-03-2024", "tomorrow"}) {
        Result r = Cardivo(std::string("--deal-only --kind daily --date ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("--date"), std::string::npos) << r.out;
    }

    // The bot plays that day's match to its end; the result is on our own services.
    harness::TempFolder folder;
    Result r = Cardivo("--bot --kind daily --date 2024-03-07 --json --data-dir " + folder.path());
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json m = LastJson(r.out);
    EXPECT_EQ(m["state"], "Win") << m.dump();
    EXPECT_EQ(m["daily"]["date"], "2024-03-07");
    EXPECT_EQ(m["daily"]["seed"], 24388);
    EXPECT_EQ(m["daily"]["recorded"], true) << m.dump();
    // A match of no tournament: no entry taken, no score reported.
    EXPECT_EQ(m["reported"], nlohmann::json::array()) << m.dump();
    EXPECT_FALSE(m["tournament"].contains("entry")) << m.dump();
    EXPECT_TRUE(m["coins"].is_number_integer());
    EXPECT_NE(Cardivo("--help").out.find("--date YYYY-MM-DD"), std::string::npos);
}

}  // namespace
