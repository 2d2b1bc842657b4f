#include "services/Server.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "data/PlayerName.h"
#include "engine/Log.h"
#include "services/AccessLog.h"
#include "services/AccessRules.h"
#include "services/BadRequest.h"
#include "services/FileStore.h"
#include "services/HttpReplies.h"
#include "services/HttpServer.h"
#include "services/Metrics.h"
#include "services/OpenStorage.h"
#include "services/ReportQueue.h"
#include "services/TournamentEndpoints.h"
#include "services/ServerDate.h"
#include "services/ShopCatalogue.h"
#include "services/Tree.h"
#include "services/MatchVideos.h"
#include "services/TutorialVideo.h"
#include "services/WebPage.h"

namespace services {
namespace {

using Json = nlohmann::json;

// A secret no setting gives (the seeds' or the entries' key): made once, kept in the data
// folder where only the services' user can read it.
std::string KeptSecret(const std::filesystem::path& dataDir, const char* name, const char* what) {
    const std::filesystem::path file = dataDir / name;
    std::string secret;
    if (std::ifstream in(file); in && std::getline(in, secret) && secret.size() >= 32) return secret;
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error(std::string("no randomness for the ") + what);
    static const char* hex = "0123456789abcdef";
    secret.clear();
    for (unsigned char b : bytes) secret += {hex[b >> 4], hex[b & 15]};
    const std::string temporary = file.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string line = secret + "\n";
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(std::string("cannot keep the ") + what + " in " + file.string());
    }
    ::close(fd);
    std::filesystem::rename(temporary, file);
    return secret;
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<TutorialVideo> tutorial;
    std::unique_ptr<MatchVideos> videos;
    std::unique_ptr<Tournaments> tournaments;
    std::unique_ptr<ReportQueue> reports;
    std::unique_ptr<TournamentEndpoints> tournamentEndpoints;
    HttpRouter routes;
    std::unique_ptr<HttpServer> http;
    int port = 0;
    std::unique_ptr<Buckets> registrations;  // by client address
    std::unique_ptr<AccessLog> accessLog;
    std::unique_ptr<Metrics> metrics;
    HttpRouter metricsRoutes;
    std::unique_ptr<HttpServer> metricsHttp;
    int metricsPort = -1;

    void ServeMetrics(HttpResponse& res) {
        const Metrics::Gauges gauges{http->OpenConnections(), http->QueuedRequests()};
        res.set_content(metrics->Text(gauges), "text/plain; version=0.0.4; charset=utf-8");
    }

    // A date set in the options replaces the clock. The parse can be dereferenced because Start
    // refuses a date that ParseDay does not accept.
    std::string Today() const {
        return DayString(options.date ? *ParseDay(*options.date) : TodayUtc());
    }

    // The player of the request's bearer token. Throws 401 for a token that names nobody.
    struct Unauthorised {};
    std::optional<int64_t> Player(const HttpRequest& req) {
        const std::string header = req.get_header_value("Authorization");
        if (header.empty()) return std::nullopt;
        constexpr std::string_view kBearer = "Bearer ";
        if (header.compare(0, kBearer.size(), kBearer) != 0) throw Unauthorised{};
        const auto id = tree->PlayerByToken(header.substr(kBearer.size()));
        if (!id) throw Unauthorised{};
        return id;
    }

    // Answers 401/403 and returns false unless `player` may do `action` at every path.
    static bool Allowed(HttpResponse& res, const std::vector<TreePath>& paths, Action action,
                        std::optional<int64_t> player) {
        for (const auto& path : paths) {
            switch (Check(path, action, player)) {
                case Verdict::Allowed:
                    continue;
                case Verdict::NeedsToken:
                    Fail(res, 401, "this path needs its player's token");
                    return false;
                case Verdict::Forbidden:
                    Fail(res, 403, "not allowed at " + path.Text());
                    return false;
            }
        }
        return true;
    }

    // Every request of the tree: checks, authorises, runs; errors become their status.
    template <class Work>
    void Guarded(HttpResponse& res, Work work) {
        try {
            work();
        } catch (const BadRequest& e) {
            Fail(res, e.status(), e.what());
        } catch (const Unauthorised&) {
            Fail(res, 401, "unknown token");
        } catch (const std::exception& e) {
            StorageFailed(res, e.what());
        }
    }

    // A player's name is kept only as the rules accept it, trimmed; anything else is refused
    // with the reason, for the game to show.
    std::string AcceptedName(const Json& value) const {
        if (!value.is_string()) throw BadRequest("A name is text.");
        const online::NameCheck check =
            online::CheckPlayerName(value.get_ref<const std::string&>(), options.refusedNameWords);
        if (!check.accepted()) throw BadRequest(check.reason);
        return check.name;
    }
    // Checks the names a write of `value` at `path` would store, and keeps them trimmed.
    void CheckNames(const TreePath& path, Json& value) const {
        const auto& k = path.keys;
        if (k.empty() || k[0] != "users") return;
        if (k.size() >= 3 && k[2] == "name") {
            if (k.size() > 3) throw BadRequest("A name is text.");
            if (!value.is_null()) value = AcceptedName(value);
        } else if (k.size() == 2 && value.is_object()) {
            if (const auto it = value.find("name"); it != value.end() && !it->is_null())
                *it = AcceptedName(*it);
        }
    }

    static TreePath DbPath(const HttpRequest& req) {
        constexpr std::string_view kPrefix = "/db/", kSuffix = ".json";
        std::string_view p = req.path;
        if (p.size() < kPrefix.size() + kSuffix.size() ||
            p.substr(p.size() - kSuffix.size()) != kSuffix)
            throw BadRequest("a tree path ends in .json");
        p = p.substr(kPrefix.size(), p.size() - kPrefix.size() - kSuffix.size());
        return ParsePath(p);
    }

    static bool Shallow(const HttpRequest& req) {
        if (!req.has_param("shallow")) return false;
        const std::string v = req.get_param_value("shallow");
        if (v == "true") return true;
        if (v == "false") return false;
        throw BadRequest("shallow is true or false");
    }

    void Routes() {
        auto& s = routes;
        if (!options.webRoot.empty()) ServeWebPage(s, options.webRoot);
        s.Get("/ping", [](const HttpRequest&, HttpResponse& res) {
            res.set_content("ok\n", "text/plain; charset=utf-8");
        });
        // Alive: the process answers. Ready: so does its store, to a real query now.
        s.Get("/healthz", [](const HttpRequest&, HttpResponse& res) {
            res.set_content("ok\n", "text/plain; charset=utf-8");
        });
        s.Get("/readyz", [this](const HttpRequest&, HttpResponse& res) {
            try {
                tree->Probe();
                res.set_content("ready\n", "text/plain; charset=utf-8");
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("not ready: the store does not answer: ") +
                                   e.what());
                res.status = 503;
                res.set_header("Retry-After", "2");
                res.set_content("not ready: the " + tree->Kind() + " store does not answer\n",
                                "text/plain; charset=utf-8");
            }
        });
        if (options.metricsPort < 0)
            s.Get("/metrics", [this](const HttpRequest& req, HttpResponse& res) {
                // Only the machine itself may read them here; --metrics-listen serves others.
                const std::string& from = req.remoteAddress;
                const bool loopback = from.rfind("127.", 0) == 0 || from == "::1" ||
                                      from.rfind("::ffff:127.", 0) == 0;
                if (!loopback)
                    return Fail(res, 403, "the metrics are served to this machine only");
                ServeMetrics(res);
            });
        s.Get("/in.php", [this](const HttpRequest&, HttpResponse& res) {
            res.set_content(TimeText(*ParseDay(Today())), "text/plain; charset=utf-8");
        });
        s.Post("/players", [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const std::string client = ClientAddress(req, options.limits.trustedProxies);
                if (const auto wait = registrations->Take(client, NowMs()))
                    return TooMany(res, *wait, "too many registrations from " + client +
                                                   "; try again later");
                std::optional<std::string> name;
                if (!req.body.empty()) {
                    const Json body = ParseBody(req.body);
                    if (!body.is_object()) throw BadRequest("a registration is a JSON object");
                    if (const auto it = body.find("name"); it != body.end()) {
                        name = AcceptedName(*it);
                    }
                }
                const auto r = tree->Register(name, Today());
                Reply(res, 200, Json{{"id", r.id}, {"token", r.token}});
            });
        });

        const std::string db = R"(/db/.*)";
        s.Get(db, [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                const bool shallow = Shallow(req);
                if (!Allowed(res, {path}, shallow ? Action::ReadKeys : Action::Read, Player(req)))
                    return;
                Reply(res, 200, shallow ? tree->Shallow(path) : tree->Get(path));
            });
        });
        s.Put(db, [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                Json value = ParseValue(req.body);
                if (!Allowed(res, {path}, Action::Write, Player(req))) return;
                CheckNames(path, value);
                tree->Put(path, value);
                Reply(res, 200, value);
            });
        });
        s.Patch(db, [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                Json value = ParseValue(req.body);
                if (!Allowed(res, Tree::PatchTargets(path, value), Action::Write, Player(req)))
                    return;
                for (auto& [key, child] : value.items())
                    CheckNames(path.Joined(ParsePath(key)), child);
                tree->Patch(path, value);
                Reply(res, 200, value);
            });
        });
        s.Delete(db, [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                if (!Allowed(res, {path}, Action::Write, Player(req))) return;
                tree->Remove(path);
                Reply(res, 200, nullptr);
            });
        });
        auto wrongMethod = [](const HttpRequest& req, HttpResponse& res) {
            Fail(res, 400, req.method + " is not a method of this address");
        };
        s.Post(db, wrongMethod);
        s.Options(db, wrongMethod);

        s.Get(R"(/files/.*)", [this](const HttpRequest& req, HttpResponse& res) {
            Guarded(res, [&] {
                const std::string_view relative = std::string_view(req.path).substr(7);
                auto file = files->Read(relative);
                if (!file && tutorial && relative == TutorialVideo::kRelative && tutorial->Make())
                    file = files->Read(relative);
                if (!file) return Fail(res, 404, "no such file");
                res.set_content(file->body, file->contentType.c_str());
            });
        });

        tournamentEndpoints->Add(s);

        // Paths far over any limit are refused before routing looks at them.
        s.SetPreRouting([](const HttpRequest& req, HttpResponse& res) {
            if (req.path.size() <= kMaxPathBytes + 64) return false;
            Fail(res, 400, "path longer than " + std::to_string(kMaxPathBytes) + " bytes");
            return true;
        });
    }
};

// Only stores the options; they are checked, and folders and storage opened, in Start.
Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    // Does nothing if the server never started or was stopped before. Otherwise the loop thread
    // has to be joined here, as destroying a joinable std::thread terminates the program.
    Stop();
}

int Server::Start() {
    Impl& m = *impl_;
    if (m.http) throw std::runtime_error("the services are already running");
    if (m.options.date && !ParseDay(*m.options.date))
        throw std::runtime_error("the date is not a YYYY-MM-DD day: " + *m.options.date);
    if (m.options.dataDir.empty()) throw std::runtime_error("the services need a data folder");
    std::filesystem::create_directories(m.options.dataDir);
    m.tree = std::make_unique<Tree>(OpenStorage(m.options.database, m.options.dataDir),
                                    m.options.tree);
    m.files = std::make_unique<FileStore>(m.options.dataDir / "files", WriteShopCatalogue);
    if (!m.options.tutorialRecorder.empty()) {
        m.tutorial = std::make_unique<TutorialVideo>(m.files->Root(), m.options.tutorialRecorder);
        m.videos = std::make_unique<MatchVideos>(m.files->Root(), m.options.tutorialRecorder);
    }
    TournamentSettings settings = m.options.tournaments;
    if (settings.secret.empty())
        settings.secret = KeptSecret(m.options.dataDir, "tournament.secret", "tournament secret");
    if (settings.entryKey.empty())
        settings.entryKey = KeptSecret(m.options.dataDir, "entry.key", "entry key");
    m.tournaments = std::make_unique<Tournaments>(m.tree->storage(), std::move(settings));
    const size_t workers = m.options.verifyWorkers
                               ? m.options.verifyWorkers
                               : std::max(1u, std::thread::hardware_concurrency() / 2);
    ReportVerifier verifier = m.options.verifier;
    if (verifier)
        verifier = [&m, inner = std::move(verifier)](const ReportToVerify& report) {
            VerifyResult result = inner(report);
            m.metrics->Verdict(result.kind);  // made before the first request
            return result;
        };
    m.reports = std::make_unique<ReportQueue>(std::move(verifier), workers, m.options.verifyQueue,
                                              m.options.limits.queuedReports);
    m.registrations = std::make_unique<Buckets>(m.options.limits.registrations);
    m.tournamentEndpoints = std::make_unique<TournamentEndpoints>(
        *m.tournaments, *m.reports,
        [&m](const std::string& token) { return m.tree->PlayerByToken(token); },
        [&m](int64_t player) {
            const Json name = m.tree->Get(TreePath{{"users", std::to_string(player), "name"}});
            return name.is_string() ? name.get<std::string>() : std::to_string(player);
        },
        m.videos.get());
    m.tournamentEndpoints->SetLimit([&m](const char* what, int64_t player, HttpResponse& res) {
        const RequestLimits& limits = m.options.limits;
        const Rate rate = std::string_view(what) == "entries" ? limits.entries : limits.reports;
        if (rate.perMinute <= 0) return;
        const std::string key = std::string(what) + "/" + std::to_string(player);
        if (const auto wait = m.tournaments->TakeToken(key, rate.perMinute / 60000, rate.burst)) {
            SetRetryAfter(res, *wait);
            throw TournamentRefusal{429, "too many " + std::string(what) + " of player " +
                                             std::to_string(player) + "; try again later"};
        }
    });

    m.Routes();
    m.metrics = std::make_unique<Metrics>(m.routes.RouteNames());
    if (!m.options.accessLog.empty()) m.accessLog = std::make_unique<AccessLog>(m.options.accessLog);
    m.http = std::make_unique<HttpServer>(m.options.http, m.routes);
    m.http->SetObserver([&m](const HttpExchange& e) {
        m.metrics->Request(e.request ? e.request->route : -1, e.status, e.took, e.storageFailed);
        if (!m.accessLog) return;
        if (e.request)
            m.accessLog->Line(*e.request, e.status, e.bytes, e.took);
        else
            m.accessLog->Line(e.client, e.method, e.path, e.status, e.bytes, e.took);
    });
    // On the loop: the answers that need no storage, and tree reads of the SQLite file (a few
    // microseconds each, and never waiting on a network). PostgreSQL reads go to the workers, so
    // a database that stops answering holds workers, never the loop.
    const bool localStore = m.tree->Kind() == "sqlite";
    m.http->SetQuick([localStore](const HttpRequest& req) {
        if (req.method != "GET" && req.method != "HEAD") return false;
        if (req.path == "/ping" || req.path == "/in.php" || req.path == "/healthz" ||
            req.path == "/metrics")
            return true;
        return localStore && req.path.rfind("/db/", 0) == 0;
    });
    try {
        m.port = m.http->Listen(m.options.host, m.options.port);
        if (m.options.metricsPort >= 0) {
            m.metricsRoutes.Get("/metrics", [&m](const HttpRequest&, HttpResponse& res) {
                m.ServeMetrics(res);
            });
            HttpLimits limits = m.options.http;
            limits.loopThreads = 1;
            limits.workers = 1;
            m.metricsHttp = std::make_unique<HttpServer>(limits, m.metricsRoutes);
            m.metricsHttp->SetQuick([](const HttpRequest&) { return true; });
            m.metricsPort = m.metricsHttp->Listen(m.options.metricsHost, m.options.metricsPort);
        }
    } catch (const std::exception& e) {
        const bool metricsFailed = m.metricsHttp != nullptr;
        m.metricsHttp.reset();
        m.metricsRoutes = HttpRouter();
        m.http.reset();
        m.accessLog.reset();
        m.metrics.reset();
        m.routes = HttpRouter();
        m.tournamentEndpoints.reset();
        m.reports.reset();
        m.tournaments.reset();
        m.tree.reset();
        m.tutorial.reset();
        m.videos.reset();
        m.files.reset();
        if (metricsFailed) throw std::runtime_error(std::string("metrics: ") + e.what());
        throw std::runtime_error("cannot listen on " + m.options.host + ":" +
                                 std::to_string(m.options.port));
    }
    m.http->Start();
    if (m.metricsHttp) m.metricsHttp->Start();
    return m.port;
}

void Server::Stop() {
    Impl& m = *impl_;
    if (!m.http) return;
    m.files->Cancel();
    if (m.tutorial) m.tutorial->Cancel();
    if (m.videos) m.videos->Cancel();
    if (m.metricsHttp) m.metricsHttp->Stop();
    m.metricsHttp.reset();
    m.metricsRoutes = HttpRouter();
    m.http->Stop();
    m.http.reset();
    m.accessLog.reset();  // writes its last lines
    m.routes = HttpRouter();
    m.tournamentEndpoints.reset();
    m.reports.reset();
    m.tournaments.reset();
    m.tree.reset();  // after the last request: commits what is queued
    m.tutorial.reset();
    m.videos.reset();
    m.files.reset();
}

int Server::MetricsPort() const {
    return impl_->metricsPort;
}

// Gives port 0 before the first Start and still the last port after Stop, so the address is of use
// only while the server runs.
std::string Server::BaseUrl() const {
    return "http://" + impl_->options.host + ":" + std::to_string(impl_->port);
}

}  // namespace services
