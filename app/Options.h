#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/DateTime.h"

namespace app {

enum class DealKind { TimeAttack, Daily, Regular };

// What one run may ask for at most (stated in --help): runs and scripts are tools, and a bound
// keeps a typo from running for days.
inline constexpr double kMaxGameSeconds = 3600;  // --seconds, --at, a script's game time
inline constexpr double kMinFrameTime = 0.001;
inline constexpr double kMaxFrameTime = 1;
inline constexpr double kDefaultRecordSeconds = 30;  // --record without --seconds
inline constexpr double kMaxRecordSeconds = 120;

struct Options {
    bool headless = false;
    bool landscape = false;
    bool help = false;
    bool version = false;
    bool bot = false;
    bool dealOnly = false;
    bool json = false;
    bool firstRun = false;  // bot and script runs: play as a first-time player
    DealKind kind = DealKind::TimeAttack;
    std::optional<std::string> script;
    std::optional<std::string> matchRecord;  // write the record of the run's match here
    std::optional<std::string> replay;       // replay this match record (headless)
    std::optional<std::string> watch;        // a match record (a file or an http(s) address)
                                             // to watch as it was played
    std::optional<std::string> dataDir;
    std::optional<std::string> servicesUrl;  // a separate cardivo-services instead of our own
    std::optional<std::string> tournament;   // with services: the tournament to enter
    std::optional<std::string> drawsFile;
    std::optional<std::string> engineDrawsFile;
    std::optional<uint64_t> platformSeed;
    std::optional<uint64_t> engineSeed;
    std::optional<std::string> screenshot;  // a PNG of what the player sees
    std::optional<double> at;               // ...at this game time (else at the end of the run)
    std::optional<double> seconds;          // without a player: how long to run
    std::optional<std::string> record;      // --bot, --watch: an MP4 video of the match
    bool frameStats = false;                // print the frame time figures at exit
    std::string renderer = "auto";          // the window's renderer: auto, software or gpu
    std::optional<std::pair<int, int>> windowSize;  // pixels; else half the reference
    double frameTime = 1.0 / 60.0;
    // Today for the game and its embedded services (tests of the daily features).
    std::optional<DateTime> date;
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string HelpText();

}  // namespace app
