#include "services/Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "services/AccessRules.h"
#include "services/BadRequest.h"
#include "services/FileStore.h"
#include "services/OpenStorage.h"
#include "services/ServerDate.h"
#include "services/ShopCatalogue.h"
#include "services/Tree.h"
#include "services/TutorialVideo.h"

namespace services {
namespace {

using Json = nlohmann::json;

constexpr size_t kMaxBody = 256 * 1024;
constexpr size_t kMaxName = 64;
// Each keep-alive connection holds one thread while it is open.
constexpr size_t kThreads = 64;

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& reason) {
    // One line: a reason with a line break in it would split the answer.
    std::string line = reason;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    Reply(res, status, Json{{"error", line}});
}

Json ParseBody(const std::string& body) {
    if (body.size() > kMaxBody)
        throw BadRequest("body larger than " + std::to_string(kMaxBody) + " bytes");
    try {
        return Json::parse(body);
    } catch (const Json::parse_error&) {
        throw BadRequest("body is not well-formed JSON");
    }
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<TutorialVideo> tutorial;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
    int listening = -1;  // the listening socket, for its queue length

    std::string Today() const {
        return DayString(options.date ? *ParseDay(*options.date) : TodayUtc());
    }

    // The player of the request's bearer token. Throws 401 for a token that names nobody.
    struct Unauthorised {};
    std::optional<int64_t> Player(const httplib::Request& req) {
        const std::string header = req.get_header_value("Authorization");
        if (header.empty()) return std::nullopt;
        constexpr std::string_view kBearer = "Bearer ";
        if (header.compare(0, kBearer.size(), kBearer) != 0) throw Unauthorised{};
        const auto id = tree->PlayerByToken(header.substr(kBearer.size()));
        if (!id) throw Unauthorised{};
        return id;
    }

    // Answers 401/403 and returns false unless `player` may do `action` at every path.
    static bool Allowed(httplib::Response& res, const std::vector<TreePath>& paths, Action action,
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
    void Guarded(httplib::Response& res, Work work) {
        try {
            work();
        } catch (const BadRequest& e) {
            Fail(res, 400, e.what());
        } catch (const Unauthorised&) {
            Fail(res, 401, "unknown token");
        } catch (const std::exception& e) {
            Fail(res, 503, std::string("storage failed: ") + e.what());
        }
    }

    static TreePath DbPath(const httplib::Request& req) {
        constexpr std::string_view kPrefix = "/db/", kSuffix = ".json";
        std::string_view p = req.path;
        if (p.size() < kPrefix.size() + kSuffix.size() ||
            p.substr(p.size() - kSuffix.size()) != kSuffix)
            throw BadRequest("a tree path ends in .json");
        p = p.substr(kPrefix.size(), p.size() - kPrefix.size() - kSuffix.size());
        return ParsePath(p);
    }

    static bool Shallow(const httplib::Request& req) {
        if (!req.has_param("shallow")) return false;
        const std::string v = req.get_param_value("shallow");
        if (v == "true") return true;
        if (v == "false") return false;
        throw BadRequest("shallow is true or false");
    }

    void Routes() {
        auto& s = *http;
        s.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok\n", "text/plain; charset=utf-8");
        });
        s.Get("/in.php", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(TimeText(*ParseDay(Today())), "text/plain; charset=utf-8");
        });
        s.Post("/players", [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                std::optional<std::string> name;
                if (!req.body.empty()) {
                    const Json body = ParseBody(req.body);
                    if (!body.is_object()) throw BadRequest("a registration is a JSON object");
                    if (const auto it = body.find("name"); it != body.end()) {
                        if (!it->is_string()) throw BadRequest("name is a string");
                        name = it->get<std::string>();
                        if (name->empty() || name->size() > kMaxName)
                            throw BadRequest("name is 1 to " + std::to_string(kMaxName) + " bytes");
                    }
                }
                const auto r = tree->Register(name, Today());
                Reply(res, 200, Json{{"id", r.id}, {"token", r.token}});
            });
        });

        const std::string db = R"(/db/.*)";
        s.Get(db, [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                const bool shallow = Shallow(req);
                if (!Allowed(res, {path}, shallow ? Action::ReadKeys : Action::Read, Player(req)))
                    return;
                Reply(res, 200, shallow ? tree->Shallow(path) : tree->Get(path));
            });
        });
        s.Put(db, [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                const Json value = ParseBody(req.body);
                if (!Allowed(res, {path}, Action::Write, Player(req))) return;
                tree->Put(path, value);
                Reply(res, 200, value);
            });
        });
        s.Patch(db, [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                const Json value = ParseBody(req.body);
                if (!Allowed(res, Tree::PatchTargets(path, value), Action::Write, Player(req)))
                    return;
                tree->Patch(path, value);
                Reply(res, 200, value);
            });
        });
        s.Delete(db, [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                const TreePath path = DbPath(req);
                if (!Allowed(res, {path}, Action::Write, Player(req))) return;
                tree->Remove(path);
                Reply(res, 200, nullptr);
            });
        });
        auto wrongMethod = [](const httplib::Request& req, httplib::Response& res) {
            Fail(res, 400, req.method + " is not a method of this address");
        };
        s.Post(db, wrongMethod);
        s.Options(db, wrongMethod);

        s.Get(R"(/files/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Guarded(res, [&] {
                const std::string_view relative = std::string_view(req.path).substr(7);
                auto file = files->Read(relative);
                if (!file && tutorial && relative == TutorialVideo::kRelative && tutorial->Make())
                    file = files->Read(relative);
                if (!file) return Fail(res, 404, "no such file");
                res.set_content(file->body, file->contentType.c_str());
            });
        });

        // Paths far over any limit are refused before routing looks at them.
        s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            if (req.path.size() <= kMaxPathBytes + 64)
                return httplib::Server::HandlerResponse::Unhandled;
            Fail(res, 400, "path longer than " + std::to_string(kMaxPathBytes) + " bytes");
            return httplib::Server::HandlerResponse::Handled;
        });
        // The library's own refusals get a reason too; too large is a bad request like the rest.
        s.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                switch (res.status) {
                    case 413:
                        Fail(res, 400, "body larger than " + std::to_string(kMaxBody) + " bytes");
                        break;
                    case 414:
                        Fail(res, 400, "address too long");
                        break;
                    case 404:
                        Fail(res, 404, "no such address");
                        break;
                    case 400:
                        Fail(res, 400, "malformed request");
                        break;
                    default:
                        Fail(res, res.status, "refused");
                        break;
                }
                return httplib::Server::HandlerResponse::Handled;
            }));
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    Stop();
}

int Server::Start() {
    Impl& m = *impl_;
    if (m.http) throw std::runtime_error("the services are already running");
    if (m.options.date && !ParseDay(*m.options.date))
        throw std::runtime_error("the date is not a YYYY-MM-DD day: " + *m.options.date);
    if (m.options.dataDir.empty()) throw std::runtime_error("the services need a data folder");
    std::filesystem::create_directories(m.options.dataDir);
    m.tree = std::make_unique<Tree>(OpenStorage(m.options.database, m.options.dataDir));
    m.files = std::make_unique<FileStore>(m.options.dataDir / "files", WriteShopCatalogue);
    if (!m.options.tutorialRecorder.empty())
        m.tutorial = std::make_unique<TutorialVideo>(m.files->Root(), m.options.tutorialRecorder);

    m.http = std::make_unique<httplib::Server>();
    m.http->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    m.http->set_tcp_nodelay(true);
    m.http->set_keep_alive_max_count(1000000);
    m.http->set_payload_max_length(kMaxBody);
    // The library's default would share the port with any other process that asks (SO_REUSEPORT);
    // ours only reuses it after a restart.
    m.http->set_socket_options([&m](int fd) {
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m.listening = fd;
    });
    m.Routes();
    if (m.options.port == 0) {
        m.port = m.http->bind_to_any_port(m.options.host);
    } else {
        m.port = m.http->bind_to_port(m.options.host, m.options.port) ? m.options.port : -1;
    }
    if (m.port <= 0) {
        m.http.reset();
        m.tree.reset();
        m.tutorial.reset();
        m.files.reset();
        throw std::runtime_error("cannot listen on " + m.options.host + ":" +
                                 std::to_string(m.options.port));
    }
    // The library listens with a queue of 5; a burst of new players would overflow it and stall
    // in the kernel's retries. Listening again only lengthens the queue.
    ::listen(m.listening, SOMAXCONN);
    // The socket listens from here on; connections wait in its queue until the loop runs.
    m.thread = std::thread([&m] { m.http->listen_after_bind(); });
    return m.port;
}

void Server::Stop() {
    Impl& m = *impl_;
    if (!m.http) return;
    m.files->Cancel();
    if (m.tutorial) m.tutorial->Cancel();
    m.http->stop();
    if (m.thread.joinable()) m.thread.join();
    m.http.reset();
    m.tree.reset();  // after the last request: commits what is queued
    m.tutorial.reset();
    m.files.reset();
}

std::string Server::BaseUrl() const {
    return "http://" + impl_->options.host + ":" + std::to_string(impl_->port);
}

}  // namespace services
