#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "app/PlayScript.h"
#include "engine/TextExcerpt.h"
#include "tournament/TournamentRandom.h"

namespace app {

namespace {
// True only when the whole text is one number that fits T. from_chars stops at the first character
// it cannot use, so the end pointer must also reach the end of the text: "12" passes, while "12x",
// " 12", "+12" and "" fail. After "12x" `out` already holds 12, so a caller may use it only when
// this returns true.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Only a finite number from `low` to `high` (NaN and the infinities parse, but fail the test).
bool ParseBounded(const std::string& text, double low, double high, double& out) {
    // Both ends are allowed, so a low of 0 lets "0" through.
    return ParseNumber(text, out) && std::isfinite(out) && out >= low && out <= high;
}

std::string Number(double value) {
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}
}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is "--name value"; a switch given a value is refused below.
        std::string a = args[i];
        std::optional<std::string> attached;
        if (const size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        bool valueTaken = false;
        auto value = [&](const char* what) -> std::optional<std::string> {
            valueTaken = true;
            if (attached) return *attached;
            if (i + 1 >= args.size()) {
                error = engine::Excerpt(a) + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto seconds = [&](std::optional<double>& into, double low, double high) {
            auto v = value("a number of seconds");
            double d = 0;
            if (!v) return false;
            if (!ParseBounded(*v, low, high, d)) {
                error = a + ": not a number of seconds from " + Number(low) + " to " +
                        Number(high) + ": " + engine::Excerpt(*v);
                return false;
            }
            into = d;
            return true;
        };
        auto seed = [&](std::optional<uint64_t>& into) {
            auto v = value("a number");
            uint64_t n = 0;
            if (!v) return false;
            if (!ParseNumber(*v, n)) {
                error = a + ": not a seed (0 to 18446744073709551615): " + engine::Excerpt(*v);
                return false;
            }
            into = n;
            return true;
        };
        auto path = [&](std::optional<std::string>& into, const char* what) {
            auto v = value(what);
            if (!v) return false;
            into = *v;
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--landscape") {
            o.landscape = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--renderer") {
            auto v = value("auto, software or gpu");
            if (!v) return std::nullopt;
            if (*v != "auto" && *v != "software" && *v != "gpu") {
                error = "--renderer: expected auto, software or gpu, not " + *v;
                return std::nullopt;
            }
            o.renderer = *v;
        } else if (a == "--window-size") {
            auto v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            const size_t x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384) {
                error = "--window-size: expected WIDTHxHEIGHT in pixels, not " + *v;
                return std::nullopt;
            }
            o.windowSize = std::make_pair(w, h);
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--first-run") {
            o.firstRun = true;
        } else if (a == "--deal-only") {
            o.dealOnly = true;
        } else if (a == "--kind") {
            auto v = value("timeattack, daily or regular");
            if (!v) return std::nullopt;
            if (*v == "timeattack") o.kind = DealKind::TimeAttack;
            else if (*v == "daily") o.kind = DealKind::Daily;
            else if (*v == "regular") o.kind = DealKind::Regular;
            else {
                error = "--kind: expected timeattack, daily or regular, not " +
                        engine::Excerpt(*v);
                return std::nullopt;
            }
        } else if (a == "--date") {
            auto v = value("a day, YYYY-MM-DD");
            if (!v) return std::nullopt;
            std::optional<DateTime> day;
            int y = 0, m = 0, d = 0;
            if (v->size() == 10 && (*v)[4] == '-' && (*v)[7] == '-' &&
                ParseNumber(v->substr(0, 4), y) && ParseNumber(v->substr(5, 2), m) &&
                ParseNumber(v->substr(8, 2), d) && DateTime::IsValidDate(y, m, d))
                day = DateTime::Date(y, m, d);
            if (!day) {
                error = "--date: not a day of the calendar as YYYY-MM-DD: " + engine::Excerpt(*v);
                return std::nullopt;
            }
            o.date = day;
        } else if (a == "--script") {
            if (!path(o.script, "a play script")) return std::nullopt;
        } else if (a == "--match-record") {
            if (!path(o.matchRecord, "a file to write the match record to")) return std::nullopt;
        } else if (a == "--replay") {
            if (!path(o.replay, "a match record")) return std::nullopt;
        } else if (a == "--watch") {
            if (!path(o.watch, "a match record's file or address")) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!path(o.dataDir, "a folder")) return std::nullopt;
        } else if (a == "--services-url") {
            if (!path(o.servicesUrl, "an http:// or https:// address")) return std::nullopt;
            if (!o.servicesUrl->starts_with("http://") && !o.servicesUrl->starts_with("https://")) {
                error = "--services-url: not an http:// or https:// address: " + *o.servicesUrl;
                return std::nullopt;
            }
        } else if (a == "--tournament") {
            auto v = value("a tournament id");
            if (!v) return std::nullopt;
            if (v->empty() || v->size() > 48 ||
                v->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos) {
                error = "--tournament: an id is 1 to 48 of a-z, 0-9 and '-', not " +
                        engine::Excerpt(*v);
                return std::nullopt;
            }
            o.tournament = *v;
        } else if (a == "--draws") {
            if (!path(o.drawsFile, "a file of draws")) return std::nullopt;
        } else if (a == "--engine-draws") {
            if (!path(o.engineDrawsFile, "a file of draws")) return std::nullopt;
        } else if (a == "--platform-seed") {
            if (!seed(o.platformSeed)) return std::nullopt;
        } else if (a == "--engine-seed") {
            if (!seed(o.engineSeed)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!path(o.screenshot, "a PNG file")) return std::nullopt;
        } else if (a == "--record") {
            if (!path(o.record, "an MP4 file")) return std::nullopt;
        } else if (a == "--at") {
            if (!seconds(o.at, 0, kMaxGameSeconds)) return std::nullopt;
        } else if (a == "--seconds") {
            if (!seconds(o.seconds, 0, kMaxGameSeconds)) return std::nullopt;
        } else if (a == "--frame-time") {
            std::optional<double> t;
            if (!seconds(t, kMinFrameTime, kMaxFrameTime)) return std::nullopt;
            o.frameTime = *t;
        } else {
            error = "unknown option " + engine::Excerpt(a) + " (see --help)";
            return std::nullopt;
        }
        if (attached && !valueTaken) {
            error = a + " takes no value: " + engine::Excerpt(args[i]);
            return std::nullopt;
        }
    }
    int players = (o.bot ? 1 : 0) + (o.script ? 1 : 0) + (o.dealOnly ? 1 : 0) +
                  (o.replay ? 1 : 0) + (o.watch ? 1 : 0);
    if (players > 1) {
        error = "--bot, --script, --deal-only, --replay and --watch exclude each other";
        return std::nullopt;
    }
    if (o.matchRecord && (o.dealOnly || o.replay || o.watch)) {
        error = "--match-record records a match played, not --deal-only, --replay or --watch";
        return std::nullopt;
    }
    if (o.matchRecord && (o.drawsFile || o.engineDrawsFile)) {
        error = "--match-record cannot record a match dealt from --draws or --engine-draws";
        return std::nullopt;
    }
    // Watching is in the window unless --headless says otherwise.
    if (players == 1 && !o.watch) o.headless = true;
    if (o.firstRun && !o.bot && !o.script) {
        error = "--first-run needs --bot or --script";
        return std::nullopt;
    }
    if (o.record && !o.bot && !(o.watch && o.headless)) {
        error = "--record needs --bot, or --watch with --headless";
        return std::nullopt;
    }
    if (o.record && o.watch && o.seconds) {
        error = "--seconds: the video of a watched match is as long as the match";
        return std::nullopt;
    }
    if (o.record && o.seconds && (*o.seconds < 1 || *o.seconds > kMaxRecordSeconds)) {
        error = "--seconds: a recording lasts 1 to " + Number(kMaxRecordSeconds) + " s";
        return std::nullopt;
    }
    if (o.at && !o.screenshot) {
        error = "--at needs --screenshot";
        return std::nullopt;
    }
    return o;
}

std::string HelpText() {
    const std::string limits =
        "limits: a run covers at most " + Number(kMaxGameSeconds) +
        " s of game time (--seconds, --at, and a\n"
        "  script's waits and play together); --frame-time is " + Number(kMinFrameTime) + " to " +
        Number(kMaxFrameTime) + " s; a play script has at most\n  " +
        std::to_string(kMaxScriptLines) + " lines and " + std::to_string(kMaxScriptBytes) +
        " bytes; a draws file at most " + std::to_string(platform::kMaxDrawsFileBytes) +
        " bytes\n";
    return "Usage: cardivo [options]\n"
           "Cardivo, a tournament-style blackjack solitaire: turn the stock, place each card\n"
           "on one of three lanes, make 21s against the clock.\n"
           "\n"
           "  --headless            run without a window or sound\n"
           "  --bot                 a built-in player plays one whole match (headless)\n"
           "  --script FILE         replay a play script (headless)\n"
           "  --deal-only           deal one match and print its deck (headless)\n"
           "  --kind K              with --deal-only: timeattack (default), daily or regular;\n"
           "                        daily with --bot or --script: play the daily challenge of\n"
           "                        --date (else today) on our own embedded services, or on\n"
           "                        --services-url, where its result is recorded\n"
           "  --date YYYY-MM-DD     pin today for the game and its embedded services (for tests\n"
           "                        of the daily challenge and the daily bonus); with\n"
           "                        --deal-only --kind daily: that day's deck\n"
           "  --match-record FILE   write the record of the run's match (its seeds, every\n"
           "                        frame's step and every input event) to FILE when its\n"
           "                        score is reported (or when the run ends); with the window,\n"
           "                        --bot or --script\n"
           "  --replay FILE         play a match record again (headless); with --json, print\n"
           "                        the summary a script run prints\n"
           "  --watch FILE|URL      watch a match record (a file, or an http or https address)\n"
           "                        as it was played, in a window of its own: Space pauses,\n"
           "                        1, 2 and 4 pick the speed, Escape ends; with --headless,\n"
           "                        played through to where the record ends (with --record\n"
           "                        FILE: an MP4 video of it, as long as the match)\n"
           "  --json                print a JSON summary at the end\n"
           "  --first-run           with --bot or --script: play as a first-time player\n"
           "                        (the tutorial screen and the first-play hand show)\n"
           "  --platform-seed N     seed of the first match's shared random stream\n"
           "  --engine-seed N       seed of the engine's general generator\n"
           "  --draws FILE          integers the shared random source returns, in order\n"
           "  --engine-draws FILE   integers the general generator returns, in order\n"
           "  --frame-time S        headless: length of one frame (default 1/60)\n"
           "  --screenshot FILE     write what the player sees to a PNG (no display needed)\n"
           "  --at S                ...at S seconds of game time (else at the end of the run)\n"
           "  --seconds S           without a player (headless or window): stop after S seconds\n"
           "  --record FILE         with --bot: record the match at a player's pace to an MP4\n"
           "                        video (540x960, or 960x540 with --landscape; 30 fps,\n"
           "                        H.264 and AAC) of --seconds S (default " +
           Number(kDefaultRecordSeconds) + ", at most " + Number(kMaxRecordSeconds) +
           ")\n"
           "  --frame-stats         at exit, print the frame count and the median, 99th\n"
           "                        percentile and worst frame time, split into update and\n"
           "                        render, and the frames over 16.7 ms; in a window also the\n"
           "                        intervals between frames shown, the frames held back for\n"
           "                        art, and the time from start to the first frame and to\n"
           "                        the first one where PLAY answers (to standard error)\n"
           "  --window-size WxH     the window's size in pixels (default 540x960)\n"
           "  --renderer R          the window's renderer: auto (default; software where only\n"
           "                        a software OpenGL exists), software or gpu; also\n"
           "                        CARDIVO_RENDERER\n"
           "  --landscape           start in landscape\n"
           "  --data-dir DIR        keep stored data in DIR (bot and script runs: a fresh\n"
           "                        temporary folder unless given)\n"
           "  --services-url URL    use the cardivo-services at URL (else CARDIVO_SERVICES_URL;\n"
           "                        else the window and --headless start their own on\n"
           "                        127.0.0.1, while bot, script and deal-only runs are\n"
           "                        offline)\n"
           "  --tournament ID       with services: enter tournament ID (default: the running\n"
           "                        one this player has not played yet); with --platform-seed\n"
           "                        or offline: the tournament the match's record names\n"
           "  --version             print the version and exit\n"
           "  --help                this text\n"
           "An option's value may also follow an equals sign: --seconds=5.\n" +
           limits;
}

}  // namespace app
