// cardivo-services: the game's online back end as a program of its own.
#include <arpa/inet.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/TextExcerpt.h"
#include "engine/Version.h"
#include "replay/VerifyCommand.h"
#include "services/Backup.h"
#include "services/ReplayVerifier.h"
#include "services/Server.h"
#include "services/Settings.h"
#include "services/VerifierPool.h"

extern char** environ;

namespace {

constexpr const char* kHelp =
    "Usage: cardivo-services [options]\n"
    "The tree database, players, file store, time endpoint and reachability page of Cardivo.\n"
    "\n"
    "  --listen HOST:PORT  address to serve on (default 127.0.0.1:0; port 0 picks a free one)\n"
    "  --data-dir DIR      folder of the SQLite file and the file store\n"
    "                      (default $XDG_DATA_HOME/cardivo-services)\n"
    "  --web-root DIR      serve the game's browser build in DIR (scripts/web's build/web)\n"
    "                      at /play/\n"
    "  --database URL      empty for the SQLite file in the data folder (default), or\n"
    "                      postgresql://user@host:port/db to share one database between servers\n"
    "  --date YYYY-MM-DD   pin the services' day (for tests of the daily features)\n"
    "  --tutorial-recorder PROGRAM\n"
    "                      the game program that records the tutorial video the first time\n"
    "                      the file store is asked for it and has none, and the video of an\n"
    "                      accepted match the first time it is asked for (default: the\n"
    "                      cardivo next to this program, if there is one; \"\" for none)\n"
    "  --rolling-minutes N length of the standing tournament (default 15; 0 for none)\n"
    "  --refused-names FILE\n"
    "                      words no player's name may be, one a line (compared without case,\n"
    "                      with each word of a name and with the whole name run together)\n"
    "  --entry-key-file FILE\n"
    "                      the key (its first line, 32 characters or more) that each\n"
    "                      tournament entry's one-time secret is derived from; every server of\n"
    "                      one database needs the same (default: a random one kept in\n"
    "                      DATA_DIR/entry.key)\n"
    "  --head-seconds N    a request's head must arrive within N seconds of its first byte,\n"
    "                      and a body within N seconds plus its length at the body rate\n"
    "                      (default 5)\n"
    "  --body-rate BYTES   the slowest a body may arrive, in bytes a second (default 16384)\n"
    "  --idle-seconds N    a kept-alive connection with no request for N seconds is closed\n"
    "                      (default 15)\n"
    "  --max-connections N connections served at once; past it new ones get 503 (default\n"
    "                      20000; the open-file limit is raised to fit)\n"
    "  --max-connections-per-address N\n"
    "                      connections from one client address at once (default 512)\n"
    "  --workers N         threads that run requests (storage, replays; default 64)\n"
    "  --read-bytes N      the most JSON one tree read answers; past it 413 (default 1048576)\n"
    "  --quota-leaves N    values one player's subtree may hold (default 20000)\n"
    "  --quota-bytes N     bytes one player's subtree may hold (default 1048576)\n"
    "  --registrations-per-minute N, --registration-burst N\n"
    "                      players one client address may register: N a minute on average,\n"
    "                      a burst of N at once (default 20 and 5; 0 a minute: no limit)\n"
    "  --entries-per-minute N, --entry-burst N\n"
    "                      tournament entries one player may make (default 30 and 10)\n"
    "  --reports-per-minute N, --report-burst N\n"
    "                      score reports one player may send (default 30 and 10)\n"
    "  --queued-reports N  one player's reports waiting for a replay at once (default 4; 0:\n"
    "                      any); past a limit the answer is 429 with Retry-After\n"
    "  --trusted-proxy ADDRESS\n"
    "                      a balancer in front whose X-Forwarded-For names the client (may\n"
    "                      be given again); from any other peer the peer is the client\n"
    "  --verify-seconds N  the longest one replay may take before it is refused (default 20)\n"
    "  --access-log FILE   where the line of each request goes (default \"-\": standard error)\n"
    "  --no-access-log     no line per request\n"
    "  --log-level LEVEL   the least a log line must be to be written: info, warning or error\n"
    "                      (default info)\n"
    "  --metrics-listen HOST:PORT\n"
    "                      serve /metrics (Prometheus text) there and not on --listen, where\n"
    "                      by default it answers only clients on this machine\n"
    "  --config FILE       read settings from FILE first: \"name = value\" lines, the names\n"
    "                      of these options without their dashes, # for comments\n"
    "  --backup DIR        copy the SQLite store of --data-dir, with its tournament secret,\n"
    "                      into DIR while services may be running, and exit (PostgreSQL:\n"
    "                      use pg_dump)\n"
    "  --verify FILE       replay the match record in FILE (\"-\": standard input; binary or\n"
    "                      base64) and print the verdict and its reason as JSON; exit 0\n"
    "                      when accepted, 1 when refused, 2 when FILE cannot be read\n"
    "  --version           print the version and exit\n"
    "  --help              show this text\n"
    "An option's value may also follow an equals sign: --listen=127.0.0.1:8080.\n"
    "\n"
    "Each option above except the actions (--backup, --verify, --version, --help) may also be\n"
    "set in the environment as CARDIVO_SERVICES_<NAME> (--database: CARDIVO_SERVICES_DATABASE;\n"
    "an option with no value: true or false); the command line wins over the environment, the\n"
    "environment over the --config file (CARDIVO_SERVICES_CONFIG names one too). A database\n"
    "address with a password belongs in one of those, never on the command line, which every\n"
    "user of the machine can read.\n"
    "\n"
    "Settings from the environment only:\n"
    "  CARDIVO_ADMIN_TOKEN        the operator's token for POST /tournaments (unset: closed)\n"
    "  CARDIVO_TOURNAMENT_SECRET  what tournament seeds are made from; every server of one\n"
    "                             database should share it (unset: a random one kept in the\n"
    "                             data folder)\n";

// The game built beside this program, if it is there.
std::string SiblingGame() {
    std::error_code ec;
    // The link names the running program whatever the working directory or argv[0] says. Where it
    // cannot be read, there is simply no default recorder.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const auto game = self.parent_path() / "cardivo";
    return std::filesystem::is_regular_file(game, ec) && access(game.c_str(), X_OK) == 0
               ? game.string()
               : "";
}

// A variable that is set but empty counts as unset. With only HOME=/srv/game the result is
// /srv/game/.local/share/cardivo-services; with neither variable the folder is relative to the
// working directory.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "cardivo-services";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/cardivo-services";
    return "cardivo-services-data";
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    host = text.substr(0, colon);
    port = std::stoi(digits);
    return port <= 65535;
}

// Whether the command line gives a database address with a password in it ("://user:pw@").
bool PasswordOnCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string address = argv[i];
        if (address == "--database" && i + 1 < argc) address = argv[i + 1];
        else if (address.rfind("--database=", 0) == 0) address = address.substr(11);
        else continue;
        const size_t start = address.find("://");
        if (start == std::string::npos) continue;
        const std::string authority = address.substr(start + 3, address.find('/', start + 3) - start - 3);
        const size_t at = authority.rfind('@');
        if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
            return true;
    }
    return false;
}

// Each connection is a descriptor; the soft limit (often 1024) is raised towards the hard one
// so that the connection cap, not the limit, is what refuses clients.
void RaiseOpenFileLimit(size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(connections) + 256;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    services::ServerOptions options;
    options.dataDir = DefaultDataDir();
    options.tutorialRecorder = SiblingGame();
    options.limits = services::RequestLimits::Served();
    std::chrono::seconds verifySeconds{20};
    options.accessLog = "-";
    std::optional<std::filesystem::path> backup;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    const auto settings = services::GatherSettings(
        kHelp, std::vector<std::string>(argv + 1, argv + argc), environment);
    if (!settings.error.empty()) {
        std::cerr << "cardivo-services: " << settings.error << "\n";
        return 2;
    }
    const auto& args = settings.args;
    const size_t argCount = args.size();
    for (size_t i = 0; i < argCount; ++i) {
        // "--name=value" is "--name value".
        std::string arg = args[i];
        std::optional<std::string> attached;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            attached = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= argCount) {
                std::cerr << "cardivo-services: " << arg << " needs a value (see --help)\n";
                std::exit(2);
            }
            return args[++i];
        };
        if (attached && (arg == "--help" || arg == "-h" || arg == "--version" ||
                         arg == "--no-access-log")) {
            std::cerr << "cardivo-services: " << arg << " takes no value (see --help)\n";
            return 2;
        }
        if (arg == "--verify-worker") {
            // A child of the services' verifier pool: its output goes nowhere, so nothing to
            // say on the console.
            engine::Log::SetConsoleEnabled(false);
            return services::VerifyWorker(services::kVerifierChannel);
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--version") {
            std::cout << "cardivo-services " << engine::kVersion << "\n";
            return 0;
        } else if (arg == "--listen") {
            if (!ParseListen(value(), options.host, options.port)) {
                std::cerr << "cardivo-services: --listen takes HOST:PORT\n";
                return 2;
            }
        } else if (arg == "--metrics-listen") {
            if (!ParseListen(value(), options.metricsHost, options.metricsPort)) {
                std::cerr << "cardivo-services: --metrics-listen takes HOST:PORT\n";
                return 2;
            }
        } else if (arg == "--access-log") {
            options.accessLog = value();
            if (options.accessLog.empty()) {
                std::cerr << "cardivo-services: --access-log takes a file, or - for standard "
                             "error\n";
                return 2;
            }
        } else if (arg == "--no-access-log") {
            options.accessLog.clear();
        } else if (arg == "--log-level") {
            const std::string level = value();
            if (level == "info") engine::Log::SetConsoleLevel(engine::LogLevel::Info);
            else if (level == "warning") engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
            else if (level == "error") engine::Log::SetConsoleLevel(engine::LogLevel::Error);
            else {
                std::cerr << "cardivo-services: --log-level is info, warning or error\n";
                return 2;
            }
        } else if (arg == "--backup") {
            backup = value();
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--web-root") {
            options.webRoot = value();
            std::error_code ec;
            if (!std::filesystem::is_regular_file(options.webRoot / "cardivo.html", ec)) {
                std::cerr << "cardivo-services: --web-root " << options.webRoot.string()
                          << " holds no cardivo.html (build it with scripts/web)\n";
                return 2;
            }
        } else if (arg == "--database") {
            options.database = value();
        } else if (arg == "--date") {
            options.date = value();
        } else if (arg == "--tutorial-recorder") {
            options.tutorialRecorder = value();
        } else if (arg == "--entry-key-file") {
            const std::string file = value();
            std::string key;
            if (std::ifstream in(file); !in || !std::getline(in, key) || key.size() < 32) {
                std::cerr << "cardivo-services: --entry-key-file needs a readable file whose "
                             "first line holds 32 characters or more\n";
                return 2;
            }
            options.tournaments.entryKey = key;
        } else if (arg == "--rolling-minutes") {
            const std::string minutes = value();
            if (minutes.empty() || minutes.size() > 5 ||
                minutes.find_first_not_of("0123456789") != std::string::npos) {
                std::cerr << "cardivo-services: --rolling-minutes takes a whole number of minutes\n";
                return 2;
            }
            options.tournaments.rollingMinutes = std::stoi(minutes);
        } else if (arg == "--head-seconds" || arg == "--idle-seconds" || arg == "--body-rate" ||
                   arg == "--max-connections" || arg == "--max-connections-per-address" ||
                   arg == "--workers" || arg == "--read-bytes" || arg == "--quota-leaves" ||
                   arg == "--quota-bytes") {
            const std::string text = value();
            if (text.empty() || text.size() > 9 ||
                text.find_first_not_of("0123456789") != std::string::npos || std::stol(text) == 0) {
                std::cerr << arg << " takes a positive whole number\n";
                return 2;
            }
            const size_t n = std::stoul(text);
            auto& http = options.http;
            if (arg == "--head-seconds") http.headTimeout = std::chrono::seconds(n);
            if (arg == "--idle-seconds") http.idleTimeout = std::chrono::seconds(n);
            if (arg == "--body-rate") http.bodyBytesPerSecond = n;
            if (arg == "--max-connections") http.maxConnections = n;
            if (arg == "--max-connections-per-address") http.maxConnectionsPerAddress = n;
            if (arg == "--workers") http.workers = n;
            if (arg == "--read-bytes") options.tree.maxReadBytes = n;
            if (arg == "--quota-leaves") options.tree.quotaLeaves = n;
            if (arg == "--quota-bytes") options.tree.quotaBytes = n;
        } else if (arg == "--registrations-per-minute" || arg == "--registration-burst" ||
                   arg == "--entries-per-minute" || arg == "--entry-burst" ||
                   arg == "--reports-per-minute" || arg == "--report-burst" ||
                   arg == "--queued-reports" || arg == "--verify-seconds") {
            const std::string text = value();
            const bool zeroIsNone = arg.ends_with("-per-minute") || arg == "--queued-reports";
            if (text.empty() || text.size() > 6 ||
                text.find_first_not_of("0123456789") != std::string::npos ||
                (!zeroIsNone && std::stol(text) == 0)) {
                std::cerr << "cardivo-services: " << arg << " takes a "
                          << (zeroIsNone ? "whole" : "positive whole") << " number\n";
                return 2;
            }
            const int n = std::stoi(text);
            auto& limits = options.limits;
            if (arg == "--registrations-per-minute") limits.registrations.perMinute = n;
            if (arg == "--registration-burst") limits.registrations.burst = n;
            if (arg == "--entries-per-minute") limits.entries.perMinute = n;
            if (arg == "--entry-burst") limits.entries.burst = n;
            if (arg == "--reports-per-minute") limits.reports.perMinute = n;
            if (arg == "--report-burst") limits.reports.burst = n;
            if (arg == "--queued-reports") limits.queuedReports = static_cast<size_t>(n);
            if (arg == "--verify-seconds") verifySeconds = std::chrono::seconds(n);
        } else if (arg == "--trusted-proxy") {
            const std::string address = value();
            unsigned char parsed[16];
            if (inet_pton(AF_INET, address.c_str(), parsed) != 1 &&
                inet_pton(AF_INET6, address.c_str(), parsed) != 1) {
                std::cerr << "cardivo-services: --trusted-proxy takes an IP address\n";
                return 2;
            }
            options.limits.trustedProxies.insert(address);
        } else if (arg == "--refused-names") {
            const std::string file = value();
            std::ifstream in(file);
            if (!in) {
                std::cerr << "cardivo-services: cannot read " << engine::Excerpt(file) << "\n";
                return 2;
            }
            for (std::string word; std::getline(in, word);) {
                if (!word.empty() && word.back() == '\r') word.pop_back();
                if (!word.empty()) options.refusedNameWords.push_back(word);
            }
        } else if (arg == "--verify") {
            const std::string file = value();
            engine::Log::SetConsoleLevel(engine::LogLevel::Error);
            return replay::VerifyCommand(file, stdout);
        } else {
            std::cerr << "cardivo-services: unknown option " << engine::Excerpt(arg)
                      << " (see --help)\n";
            return 2;
        }
    }

    options.verifier = services::ReplayVerifier({}, verifySeconds);
    engine::Log::SetConsoleTimestamps(true);
    if (PasswordOnCommandLine(argc, argv))
        engine::Log::Warning("the database password is on the command line, where every user "
                             "of this machine can read it; give the address in "
                             "CARDIVO_SERVICES_DATABASE or a --config file instead");
    if (backup) {
        if (!options.database.empty()) {
            std::cerr << "cardivo-services: --backup copies the SQLite store; back up PostgreSQL "
                         "with pg_dump (see the README)\n";
            return 2;
        }
        try {
            services::BackupSqlite(options.dataDir, *backup);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("backup: ") + e.what());
            return 1;
        }
        engine::Log::Info("backed up " + (options.dataDir / "services.sqlite").string() + " into " +
                          backup->string());
        return 0;
    }

    if (const char* admin = std::getenv("CARDIVO_ADMIN_TOKEN")) options.tournaments.adminToken = admin;
    if (const char* secret = std::getenv("CARDIVO_TOURNAMENT_SECRET"))
        options.tournaments.secret = secret;

    // Blocked before any thread starts, so only the wait below ever sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    RaiseOpenFileLimit(options.http.maxConnections);
    services::Server server(options);
    try {
        server.Start();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return 1;
    }
    // The first line on standard output is for whoever started the program (scripts, tests);
    // the log says the same with its time.
    std::cout << "listening on " << server.BaseUrl() << std::endl;
    engine::Log::Info("listening on " + server.BaseUrl());
    if (server.MetricsPort() >= 0)
        engine::Log::Info("metrics on http://" + options.metricsHost + ":" +
                          std::to_string(server.MetricsPort()) + "/metrics");
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    std::cout << "stopped" << std::endl;
    engine::Log::Info("stopped");
    return 0;
}
