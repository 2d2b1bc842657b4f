#include "tests/services/ServicesFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <pqxx/pqxx>
#include <stdexcept>

namespace servicestest {
namespace {

constexpr const char* kPostgresBin = "/usr/lib/postgresql/15/bin";

// Binding to port 0, left so by the zeroed address, makes the kernel choose; getsockname then
// tells which port it was. The socket is closed so that the cluster can bind the number itself.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// A fresh cluster is a copy of one made once beside the test program: making one takes
// longer than starting it. False when there is no template to copy.
bool CopyTemplate(const std::string& as, const std::filesystem::path& target) {
    char self[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    const auto beside =
        std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path();
    const auto made = beside / "postgres-template";
    const std::string lock = (beside / "postgres-template.lock").string();
    const int fd = open(lock.c_str(), O_CREAT | O_RDWR, 0644);
    if (fd < 0) return false;
    flock(fd, LOCK_EX);  // one test process makes it, the others wait for it
    // Looked at only under the lock: a process that waited finds the finished template here and
    // skips making it.
    if (!std::filesystem::exists(made / "PG_VERSION")) {
        const auto making = beside / "postgres-template.making";
        std::error_code ec;
        // Clears what an interrupted run left, because initdb refuses a folder that is not empty.
        std::filesystem::remove_all(making, ec);
        std::filesystem::create_directory(making, ec);
        const passwd* pg = getpwnam("postgres");
        // With a user prefix initdb runs as postgres, which must own the folder. A failure is put
        // in ec, so the check below skips initdb.
        if (!as.empty() && (!pg || chown(making.c_str(), pg->pw_uid, pg->pw_gid) != 0))
            ec = std::make_error_code(std::errc::permission_denied);
        const std::string init = as + kPostgresBin + "/initdb -N -D " + making.string() +
                                 " -A trust -U cardivo > /dev/null 2>&1";
        if (ec || std::system(init.c_str()) != 0) {
            close(fd);
            return false;
        }
        // The final name appears only after initdb has succeeded, so a half-made template is never
        // taken for a whole one.
        std::filesystem::rename(making, made);
    }
    close(fd);
    // The -a keeps owner and mode, which PostgreSQL checks on its data folder. The target must not
    // exist yet, or cp would put the copy inside it.
    const std::string copy = "cp -a " + made.string() + " " + target.string();
    return std::system(copy.c_str()) == 0;
}

}  // namespace

// GoogleTest builds test names from this, so it may hold only letters, digits and underscores.
std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// One attempt for the whole process: a failure is remembered, and later callers get null and the
// same reason at once. The static pointer keeps ownership, so callers must not delete the result,
// and the cluster stops when the process exits.
PostgresCluster* PostgresCluster::Shared(std::string& whyNot) {
    static std::unique_ptr<PostgresCluster> cluster;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        cluster.reset(new PostgresCluster());
        if (!cluster->Start(reason)) cluster.reset();
    }
    whyNot = reason;
    return cluster.get();
}

bool PostgresCluster::Start(std::string& whyNot) {
    const std::string bin = kPostgresBin;
    if (!std::filesystem::exists(bin + "/initdb")) {
        whyNot = "PostgreSQL 15 is not installed (" + bin + "/initdb is missing)";
        return false;
    }
    std::string base = "/tmp/cardivo-pg-XXXXXX";
    if (!mkdtemp(base.data())) {
        whyNot = "cannot make a folder for the cluster";
        return false;
    }
    dir_ = base;
    // PostgreSQL refuses to run as root: as root the cluster belongs to the postgres user.
    std::string as;
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            whyNot = "running as root and there is no postgres user to run the cluster";
            return false;
        }
        as = "runuser -u postgres -- ";
    }
    port_ = FreePort();
    const std::string d = dir_.string();
    if (!CopyTemplate(as, dir_ / "data")) {
        const std::string init = as + bin + "/initdb -N -D " + d + "/data -A trust -U cardivo > " +
                                 d + "/initdb.log 2>&1";
        if (std::system(init.c_str()) != 0) {
            whyNot = "initdb failed, see " + d + "/initdb.log";
            return false;
        }
    }
    as_ = as;
    start_ = as + bin + "/pg_ctl -D " + d + "/data -o \"-k " + d +
             " -c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
             " -c max_connections=300\" -l " + d + "/log -w start > /dev/null 2>&1";
    if (std::system(start_.c_str()) != 0) {
        whyNot = "the cluster did not start, see " + d + "/log";
        return false;
    }
    running_ = true;
    // Should this process die before its destructor runs, a watcher stops the cluster anyway.
    const std::string watcher = "( while kill -0 " + std::to_string(getpid()) +
                                " 2>/dev/null; do sleep 1; done; " + as + bin + "/pg_ctl -D " + d +
                                "/data -m immediate stop; rm -rf " + d + " ) > /dev/null 2>&1 &";
    if (std::system(watcher.c_str()) != 0) {
    }
    return true;
}

void PostgresCluster::Stop() {
    const std::string stop = as_ + kPostgresBin + "/pg_ctl -D " + dir_.string() +
                             "/data -m fast -w stop > /dev/null 2>&1";
    if (std::system(stop.c_str()) == 0) running_ = false;
}

bool PostgresCluster::Restart() {
    running_ = std::system(start_.c_str()) == 0;
    return running_;
}

// The server is stopped, and waited for, before its files are removed. A cluster that never
// started has only its folder to clear.
PostgresCluster::~PostgresCluster() {
    if (running_) {
        const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
        const std::string stop = as + kPostgresBin + "/pg_ctl -D " + dir_.string() +
                                 "/data -m fast -w stop > /dev/null 2>&1";
        if (std::system(stop.c_str()) != 0) {
        }
    }
    if (!dir_.empty()) {
        // The error code overload does not throw on a failed removal, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// Each call gives a database no earlier call got: the first returns postgres, the second creates
// test2, the third test3.
std::string PostgresCluster::NewDatabase() {
    const std::string root = "postgresql://cardivo@127.0.0.1:" + std::to_string(port_) + "/";
    // The cluster is fresh, so its first database is still empty: creating one takes a while.
    if (databases_++ == 0) return root + "postgres";
    const std::string name = "test" + std::to_string(databases_);
    pqxx::connection c(root + "postgres");
    // CREATE DATABASE cannot run inside a transaction block, hence the nontransaction.
    pqxx::nontransaction n(c);
    n.exec("CREATE DATABASE " + name);
    return root + name;
}

void OnStore(Services& s, const std::string& sql) {
    if (s.Database().empty()) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((s.DataDir() / "services.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    } else {
        pqxx::connection c(s.Database());
        pqxx::nontransaction n(c);
        n.exec(sql);
    }
}

nlohmann::json Reply::Json() const {
    return nlohmann::json::parse(body);
}

// The lambda holds date by reference, which works because the other constructor calls it before
// returning.
Services::Services(Backend backend, std::optional<std::string> date)
    : Services(backend, [&date](services::ServerOptions& options) { options.date = date; }) {}

Services::Services(Backend backend, const std::function<void(services::ServerOptions&)>& adjust)
    : folder_(std::make_unique<TempFolder>()) {
    dataDir_ = folder_->Path() / "data";
    if (backend == Backend::Postgres) {
        PostgresCluster* cluster = PostgresCluster::Shared(whyNot_);
        // Leaves the server unset and the reason in whyNot_.
        if (!cluster) return;
        database_ = cluster->NewDatabase();
    }
    services::ServerOptions options;
    options.dataDir = dataDir_;
    options.database = database_;
    // Runs after the defaults are filled in, so a test can override them.
    adjust(options);
    StartOn(std::move(options));
}

Services::Services(const std::filesystem::path& dataDir, const std::string& database,
                   const std::function<void(services::ServerOptions&)>& adjust)
    : dataDir_(dataDir), database_(database) {
    services::ServerOptions options;
    options.dataDir = dataDir_;
    options.database = database_;
    if (adjust) adjust(options);
    StartOn(std::move(options));
}

void Services::StartOn(services::ServerOptions options) {
    server_ = std::make_unique<services::Server>(std::move(options));
    port_ = server_->Start();
}

Reply Services::Call(const std::string& method, const std::string& target, const std::string& body,
                     const std::string& token) {
    httplib::Client client("127.0.0.1", port_);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(std::chrono::seconds(60));  // the first file request paints the shop
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const char* type = "application/json";
    const char* t = target.c_str();
    httplib::Result r = method == "GET"      ? client.Get(t, headers)
                        : method == "PUT"    ? client.Put(t, headers, body, type)
                        : method == "PATCH"  ? client.Patch(t, headers, body, type)
                        : method == "POST"   ? client.Post(t, headers, body, type)
                        : method == "DELETE" ? client.Delete(t, headers)
                                             : client.Options(t, headers);
    if (!r) return {0, "no answer: " + httplib::to_string(r.error()), {}, {}};
    return {r->status, r->body, r->get_header_value("Content-Type"),
            r->get_header_value("Retry-After")};
}

std::pair<int64_t, std::string> Services::Register() {
    const Reply r = Call("POST", "/players", "{}");
    if (r.status != 200) throw std::runtime_error("registration failed: " + r.body);
    const auto j = r.Json();
    return {j.at("id").get<int64_t>(), j.at("token").get<std::string>()};
}

Reply RawRequest(int port, const std::string& request, const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(fd);
            return {};
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    Reply reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return reply;
    }
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (answer.rfind("HTTP/1.1 ", 0) != 0) return reply;
    reply.status = std::stoi(answer.substr(9, 3));
    const size_t end = answer.find("\r\n\r\n");
    if (end != std::string::npos) reply.body = answer.substr(end + 4);
    const std::string head = answer.substr(0, end);
    if (const size_t at = head.find("\r\nRetry-After: "); at != std::string::npos) {
        const size_t from = at + 15;
        reply.retryAfter = head.substr(from, head.find("\r\n", from) - from);
    }
    return reply;
}

}  // namespace servicestest
