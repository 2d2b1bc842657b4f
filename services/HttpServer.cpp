#include "services/HttpServer.h"

#include <utility>  // before Asio, whose coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Log.h"
#include "services/HttpReplies.h"

namespace services {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A head larger than this is no request of ours (the longest path is far shorter).
constexpr size_t kMaxHead = 16 * 1024;
constexpr int kRetryAfterSeconds = 2;

// The worker threads and their bounded queue.
class WorkPool {
public:
    void Start(size_t threads, size_t capacity) {
        capacity_ = capacity;
        for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }
    // False when the queue is full or stopping: the caller refuses the request.
    bool Submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || jobs_.size() >= capacity_) return false;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        return true;
    }
    size_t Queued() const {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }
    // Runs what is queued, then joins.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    void Work() {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    size_t capacity_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

std::string Serialised(const HttpResponse& res, bool head, bool keepAlive) {
    std::string out;
    out.reserve(res.body.size() + 256);
    out += "HTTP/1.1 ";
    out += std::to_string(res.status);
    out += ' ';
    const auto reason = http::obsolete_reason(static_cast<http::status>(res.status));
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& [name, value] : res.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "Content-Length: ";
    out += std::to_string(res.body.size());
    out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    if (!head) out += res.body;
    return out;
}

std::string Refusal(int status, const std::string& reason) {
    HttpResponse res;
    Fail(res, status, reason);
    if (status == 503) res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
    return Serialised(res, false, false);
}

}  // namespace

struct HttpServer::Impl {
    HttpLimits limits;
    const HttpRouter& router;
    std::function<bool(const HttpRequest&)> quick;
    std::function<void(const HttpExchange&)> observer;

    // Counted connections, by client address; shared with every connection.
    mutable std::mutex countsMutex;
    std::unordered_map<std::string, size_t> perAddress;
    size_t total = 0;

    WorkPool pool;
    // One event loop a thread, each with its share of the connections: a connection's events
    // are handled by the thread that waited for them, with no hand-over between threads.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    size_t nextLoop = 0;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    // The acceptor lives on the first loop; Stop closes it there.
    tcp::acceptor acceptor;
    asio::steady_timer acceptPause;
    std::vector<std::thread> loopThreads;
    std::atomic<bool> stopping{false};

    struct Connection;
    std::mutex liveMutex;
    std::unordered_set<Connection*> live;
    std::weak_ptr<Connection> WeakOf(Connection* c);

    static std::vector<std::unique_ptr<asio::io_context>> MakeLoops(const HttpLimits& l) {
        const size_t n = l.loopThreads ? l.loopThreads
                                       : std::max<size_t>(2, std::thread::hardware_concurrency());
        std::vector<std::unique_ptr<asio::io_context>> made;
        for (size_t i = 0; i < n; ++i) made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }
    Impl(HttpLimits l, const HttpRouter& r)
        : limits(l),
          router(r),
          loops(MakeLoops(l)),
          acceptor(*loops.front()),
          acceptPause(*loops.front()) {}

    void Accept();
    void Admit(tcp::socket socket);
    void Release(const std::string& address) {
        std::lock_guard lock(countsMutex);
        --total;
        if (--perAddress[address] == 0) perAddress.erase(address);
    }
};

// One client connection, run on its own strand: reads a request, hands it to a worker, writes
// the answer, and reads the next one while the client keeps the connection.
struct HttpServer::Impl::Connection : std::enable_shared_from_this<Connection> {
    Impl& server;
    tcp::socket socket;
    // One timer per connection, moved rarely: `closeAt` is the deadline, and the timer, when it
    // fires early (the deadline moved on since it was set), sets itself again for it. Setting a
    // timer on every request would take the loop's timer lock once per request per thread.
    asio::steady_timer deadline;
    Clock::time_point closeAt = Clock::time_point::max();
    Clock::time_point timerAt = Clock::time_point::max();
    std::string address;
    beast::flat_buffer buffer{kMaxHead + kMaxBody + 4096};
    std::optional<http::request_parser<http::string_body>> parser;
    bool headDone = false;
    std::string answer;

    Connection(Impl& s, tcp::socket sock, std::string addr)
        : server(s),
          socket(std::move(sock)),
          deadline(socket.get_executor()),
          address(std::move(addr)) {}
    ~Connection() {
        {
            std::lock_guard lock(server.liveMutex);
            server.live.erase(this);
        }
        server.Release(address);
    }

    void Run() {
        {
            std::lock_guard lock(server.liveMutex);
            server.live.insert(this);
        }
        NextRequest();
    }

    void Close() {
        beast::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        timerAt = Clock::time_point::max();
        deadline.cancel();
        std::lock_guard lock(server.liveMutex);
        server.live.erase(this);
    }

    // Closes the connection when `at` passes first.
    void Arm(Clock::time_point at) {
        closeAt = at;
        if (timerAt <= at) return;  // the timer fires before; it looks at closeAt then
        SetTimer(at);
    }
    // No deadline while a request runs.
    void Disarm() { closeAt = Clock::time_point::max(); }
    void SetTimer(Clock::time_point at) {
        timerAt = at;
        deadline.expires_at(at);
        deadline.async_wait([self = shared_from_this(), at](beast::error_code ec) {
            if (ec || self->timerAt != at) return;  // cancelled, or set again since
            self->timerAt = Clock::time_point::max();
            if (Clock::now() >= self->closeAt) return self->Close();
            if (self->closeAt != Clock::time_point::max()) self->SetTimer(self->closeAt);
        });
    }

    void NextRequest() {
        parser.emplace();
        parser->header_limit(kMaxHead);
        parser->body_limit(kMaxBody);
        parser->eager(true);
        headDone = false;
        // A request already begun in the buffer (pipelined) has the head's time; otherwise the
        // connection may sit idle for the keep-alive's.
        Arm(Clock::now() + (buffer.size() ? server.limits.headTimeout : server.limits.idleTimeout));
        Parse(buffer.size() != 0);
    }

    void ReadMore(bool begun) {
        socket.async_read_some(
            // Small reads for small requests, so thousands of idle connections hold little;
            // doubling for a big body.
            buffer.prepare(std::min<size_t>(std::clamp<size_t>(buffer.size(), 4096, 64 * 1024),
                                            buffer.max_size() - buffer.size())),
            [self = shared_from_this(), begun](beast::error_code ec, size_t n) {
                if (ec) return self->Close();
                self->buffer.commit(n);
                // The head's clock starts at its first byte.
                if (!begun) self->Arm(Clock::now() + self->server.limits.headTimeout);
                self->Parse(true);
            });
    }

    void Parse(bool begun) {
        while (buffer.size() && !parser->is_done()) {
            beast::error_code ec;
            const size_t used = parser->put(buffer.data(), ec);
            buffer.consume(used);
            if (ec == http::error::need_more) break;
            if (ec) return Refuse(ec);
            if (!headDone && parser->is_header_done() && !HeadDone()) return;
            if (used == 0) break;
        }
        if (!headDone && parser->is_header_done() && !HeadDone()) return;
        if (parser->is_done()) return Dispatch();
        if (buffer.size() >= buffer.max_size()) return Refuse(http::error::header_limit);
        ReadMore(begun);
    }

    // Once per request, when its head is in: the body's deadline, and a go-ahead for clients
    // that wait for one before sending it.
    bool HeadDone() {
        headDone = true;
        const auto& req = parser->get();
        const auto length = parser->content_length();
        if (length && *length > kMaxBody) {
            Refuse(http::error::body_limit);
            return false;
        }
        // A body-carrying method says how long its body is, as the server before this one
        // required: a POST with no length at all is refused, one with Content-Length: 0 is not.
        const auto verb = req.method();
        if (!length && !parser->chunked() &&
            (verb == http::verb::post || verb == http::verb::put || verb == http::verb::patch)) {
            SendRefusal(400, std::string(req.method_string()) +
                                 " needs a Content-Length (0 for an empty body)");
            return false;
        }
        const size_t expected = length ? static_cast<size_t>(*length) : kMaxBody;
        Arm(Clock::now() + server.limits.headTimeout +
            std::chrono::milliseconds(expected * 1000 /
                                      std::max<size_t>(1, server.limits.bodyBytesPerSecond)));
        if (!parser->is_done() && beast::iequals(req[http::field::expect], "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            beast::error_code ignored;
            asio::write(socket, asio::buffer(kContinue), ignored);
        }
        return true;
    }

    void Refuse(beast::error_code ec) {
        std::string reason = "malformed request";
        if (ec == http::error::body_limit)
            reason = "body larger than " + std::to_string(kMaxBody) + " bytes";
        else if (ec == http::error::header_limit)
            reason = "request head larger than " + std::to_string(kMaxHead) + " bytes";
        SendRefusal(400, reason);
    }

    // A refusal of a request not handed to the routes: told to the observer with what is known.
    void SendRefusal(int status, const std::string& reason) {
        std::string text = Refusal(status, reason);
        if (server.observer) {
            HttpExchange e;
            e.client = address;
            std::string method, path;
            if (parser && parser->is_header_done()) {
                const auto& req = parser->get();
                method = std::string(req.method_string());
                path = std::string(req.target().substr(0, req.target().find('?')));
            }
            e.method = method;
            e.path = path;
            e.status = status;
            e.bytes = text.size() - text.find("\r\n\r\n") - 4;
            server.observer(e);
        }
        Send(std::move(text), false);
    }

    void Dispatch() {
        Disarm();
        const auto start = Clock::now();
        auto request = std::make_shared<HttpRequest>();
        auto& raw = parser->get();
        const auto method = raw.method_string();
        request->method.assign(method.data(), method.size());
        ParseTarget(std::string_view(raw.target().data(), raw.target().size()), *request);
        for (const auto& field : raw)
            request->headers.emplace(std::string(field.name_string()), std::string(field.value()));
        request->body = std::move(raw.body());
        request->remoteAddress = address;
        const bool keepAlive = raw.keep_alive();
        const bool head = raw.method() == http::verb::head;
        // A quick request is answered here on the loop: handing it to a worker and its answer
        // back would cost more than the request itself.
        if (server.quick && server.quick(*request)) {
            std::string text = Answer(*request, keepAlive, head, start);
            return Send(std::move(text), keepAlive && !server.stopping);
        }
        auto self = shared_from_this();
        const bool queued = server.pool.Submit([self, request, keepAlive, head, start] {
            std::string text = self->Answer(*request, keepAlive, head, start);
            const bool again = keepAlive && !self->server.stopping;
            asio::post(self->socket.get_executor(),
                       [self, text = std::move(text), again]() mutable {
                           self->Send(std::move(text), again);
                       });
        });
        if (!queued) SendRefusal(503, "the services are busy; try again later");
    }

    std::string Answer(HttpRequest& request, bool keepAlive, bool head, Clock::time_point start) {
        HttpResponse res;
        try {
            server.router.Dispatch(request, res);
        } catch (const std::exception& e) {
            engine::Log::Error(request.method + " " + request.path + " failed: " + e.what());
            res = HttpResponse{};
            Fail(res, 500, "internal error");
        }
        if (server.observer) {
            HttpExchange e;
            e.request = &request;
            e.client = request.remoteAddress;
            e.method = request.method;
            e.path = request.path;
            e.status = res.status;
            e.bytes = head ? 0 : res.body.size();
            e.took = Clock::now() - start;
            e.storageFailed = res.storageFailed;
            server.observer(e);
        }
        return Serialised(res, head, keepAlive && !server.stopping);
    }

    // Writes an answer; a client that does not take it at the body's minimum rate is cut off.
    void Send(std::string text, bool again) {
        answer = std::move(text);
        Arm(Clock::now() + server.limits.headTimeout +
            std::chrono::milliseconds(answer.size() * 1000 /
                                      std::max<size_t>(1, server.limits.bodyBytesPerSecond)));
        asio::async_write(socket, asio::buffer(answer),
                          [self = shared_from_this(), again](beast::error_code ec, size_t) {
                              self->answer.clear();
                              self->answer.shrink_to_fit();
                              if (ec) return self->Close();
                              if (!again || self->server.stopping) return self->Linger();
                              self->NextRequest();
                          });
    }

    // Closing with the client's request perhaps still coming (a refused body): our side is shut
    // and what arrives is read and dropped for a moment, so the kernel does not reset the
    // connection before the client has read the answer.
    void Linger() {
        beast::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        Arm(Clock::now() + std::chrono::seconds(2));
        Drain();
    }
    void Drain() {
        buffer.clear();
        socket.async_read_some(buffer.prepare(64 * 1024),
                               [self = shared_from_this()](beast::error_code ec, size_t) {
                                   if (ec) return self->Close();
                                   self->Drain();
                               });
    }
};

void HttpServer::Impl::Accept() {
    asio::io_context& home = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(home, [this](beast::error_code ec, tcp::socket s) {
        if (ec == asio::error::operation_aborted || stopping) return;
        if (ec) {
            // Out of descriptors, most likely: pause instead of spinning on the error.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code e) {
                if (!e && !stopping) Accept();
            });
            return;
        }
        Admit(std::move(s));
        Accept();
    });
}

void HttpServer::Impl::Admit(tcp::socket socket) {
    beast::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    socket.set_option(tcp::no_delay(true), ec);
    std::string address = remote.address().to_string();
    const char* refusal = nullptr;
    {
        std::lock_guard lock(countsMutex);
        if (total >= limits.maxConnections) {
            refusal = "the services have too many connections; try again later";
        } else if (perAddress[address] >= limits.maxConnectionsPerAddress) {
            refusal = "too many connections from this address; try again later";
            if (perAddress[address] == 0) perAddress.erase(address);
        } else {
            ++total;
            ++perAddress[address];
        }
    }
    if (refusal) {
        // A short answer, then the connection is closed; it never counts against the caps.
        auto s = std::make_shared<tcp::socket>(std::move(socket));
        auto text = std::make_shared<std::string>(Refusal(503, refusal));
        asio::async_write(*s, asio::buffer(*text), [s, text](beast::error_code, size_t) {
            beast::error_code ignored;
            s->shutdown(tcp::socket::shutdown_both, ignored);
            s->close(ignored);
        });
        return;
    }
    auto c = std::make_shared<Connection>(*this, std::move(socket), std::move(address));
    asio::dispatch(c->socket.get_executor(), [c] { c->Run(); });
}

HttpServer::HttpServer(HttpLimits limits, const HttpRouter& router)
    : impl_(std::make_unique<Impl>(limits, router)) {}

void HttpServer::SetQuick(std::function<bool(const HttpRequest&)> quick) {
    impl_->quick = std::move(quick);
}

void HttpServer::SetObserver(std::function<void(const HttpExchange&)> observer) {
    impl_->observer = std::move(observer);
}

size_t HttpServer::OpenConnections() const {
    std::lock_guard lock(impl_->countsMutex);
    return impl_->total;
}

size_t HttpServer::QueuedRequests() const {
    return impl_->pool.Queued();
}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Listen(const std::string& host, int port) {
    Impl& m = *impl_;
    beast::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ": not an address");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    m.acceptor.open(endpoint.protocol(), ec);
    // Reuses the port after a restart; never shares it with another process listening on it.
    if (!ec) m.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) m.acceptor.bind(endpoint, ec);
    if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        m.acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 ec.message());
    }
    return m.acceptor.local_endpoint().port();
}

void HttpServer::Start() {
    Impl& m = *impl_;
    m.pool.Start(std::max<size_t>(1, m.limits.workers), std::max<size_t>(1, m.limits.workQueue));
    for (auto& loop : m.loops) m.keepRunning.push_back(asio::make_work_guard(*loop));
    asio::dispatch(m.acceptor.get_executor(), [&m] { m.Accept(); });
    for (auto& loop : m.loops) m.loopThreads.emplace_back([&loop] { loop->run(); });
}

void HttpServer::Stop() {
    Impl& m = *impl_;
    if (m.loopThreads.empty() || m.stopping.exchange(true)) return;
    std::promise<void> closed;
    asio::post(m.acceptor.get_executor(), [&m, &closed] {
        beast::error_code ignored;
        m.acceptor.close(ignored);
        m.acceptPause.cancel();
        closed.set_value();
    });
    closed.get_future().wait();
    // Requests already with a worker finish; their answers find their connections closing.
    m.pool.Stop();
    {
        std::lock_guard lock(m.liveMutex);
        for (Impl::Connection* c : m.live)
            if (auto strong = c->weak_from_this().lock())
                asio::post(strong->socket.get_executor(), [strong] { strong->Close(); });
    }
    m.keepRunning.clear();
    for (auto& t : m.loopThreads) t.join();
    m.loopThreads.clear();
}

}  // namespace services
