#include "data/Outbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/FileIO.h"
#include "data/Addresses.h"
#include "data/Http.h"
#include "data/Transport.h"

namespace online {
namespace credentials {
namespace {
std::mutex tokenMutex;  // guards `token`
std::string token;
}  // namespace

void SetToken(std::string value) {
    std::lock_guard<std::mutex> lock(tokenMutex);
    token = std::move(value);
}

std::string Token() {
    std::lock_guard<std::mutex> lock(tokenMutex);
    return token;
}
}  // namespace credentials

namespace outbox {
namespace {

using Clock = std::chrono::steady_clock;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

std::string FileOf(const std::string& folder) { return folder + "/outbox.sqlite"; }

// The outbox file of one folder, opened for durable commits.
Db Open(const std::string& folder, std::string& error) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(FileOf(folder).c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 2000);
    // Every commit is synced: a write the player made must not be lost to a power cut before
    // it reached the server. A scratch folder goes with the run, so nothing there is synced.
    // Closing leaves the log for a later checkpoint, which costs no sync at exit.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string setup =
        std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") +
        (engine::fileio::InScratchFolder(folder) ? "OFF;" : "FULL;") +
        "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " method TEXT NOT NULL, path TEXT NOT NULL, body TEXT NOT NULL);";
    char* message = nullptr;
    if (sqlite3_exec(raw, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "cannot set up the outbox";
        sqlite3_free(message);
        return nullptr;
    }
    return db;
}

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

bool BindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string Column(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// All of them or none: a write is either in the file or still only in memory, never both.
bool Persist(sqlite3* db, const std::deque<Entry>& entries, std::string& error) {
    if (entries.empty()) return true;
    // Not begun (another connection holds the file past the busy timeout): nothing is written,
    // where inserts outside a transaction would each commit on their own.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    Statement insert = Prepare(db, "INSERT INTO outbox (method, path, body) VALUES (?, ?, ?)");
    bool ok = insert != nullptr;
    for (const Entry& e : entries) {
        if (!ok) break;
        sqlite3_reset(insert.get());
        // A binding that fails would leave the last entry's text in its place.
        ok = BindText(insert.get(), 1, e.method) && BindText(insert.get(), 2, e.path) &&
             BindText(insert.get(), 3, e.body) && sqlite3_step(insert.get()) == SQLITE_DONE;
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(db);
    insert.reset();
    if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK &&
        !sqlite3_get_autocommit(db))
        error += "; and the transaction could not be rolled back: " +
                 std::string(sqlite3_errmsg(db));
    return false;
}

struct Oldest {
    int64_t seq;
    Entry entry;
};

// The oldest write; none when the file holds none. False (with the reason) when it cannot be
// read.
bool ReadOldest(sqlite3* db, std::optional<Oldest>& oldest, std::string& error) {
    oldest.reset();
    Statement s = Prepare(db, "SELECT seq, method, path, body FROM outbox ORDER BY seq LIMIT 1");
    const int rc = s ? sqlite3_step(s.get()) : SQLITE_ERROR;
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return false;
    }
    oldest = Oldest{sqlite3_column_int64(s.get(), 0),
                    {Column(s.get(), 1), Column(s.get(), 2), Column(s.get(), 3)}};
    return true;
}

bool Delete(sqlite3* db, int64_t seq, std::string& error) {
    Statement s = Prepare(db, "DELETE FROM outbox WHERE seq = ?");
    if (s && sqlite3_bind_int64(s.get(), 1, seq) == SQLITE_OK &&
        sqlite3_step(s.get()) == SQLITE_DONE)
        return true;
    error = sqlite3_errmsg(db);
    return false;
}

enum class Outcome { Acknowledged, Refused, TryLater };

std::mutex listenerMutex;  // guards `listeners`
std::vector<std::pair<const void*, std::function<void(const Delivery&)>>> listeners;

void Tell(const Entry& entry, bool acknowledged, const HttpResponse& response) {
    std::lock_guard<std::mutex> lock(listenerMutex);
    for (const auto& [owner, listener] : listeners)
        listener({entry, acknowledged, response.status, response.body});
}

// The path with the identifier in the player's slot; false while the identifier is unknown.
bool FillPlayer(std::string& path, const std::string& player) {
    for (size_t at = path.find(kPlayerSlot); at != std::string::npos;
         at = path.find(kPlayerSlot, at)) {
        if (player.empty()) return false;
        path.replace(at, kPlayerSlot.size(), player);
        at += player.size();
    }
    return true;
}

Outcome Send(HttpClient& client, const Entry& entry, const std::atomic<bool>& abandon,
             std::string& why, HttpResponse& response) {
    const bool ownAddress = entry.path.starts_with('/');
    const std::string root = ownAddress ? addresses::ServicesRoot() : addresses::Database();
    if (root.empty()) {
        why = "the game has no services address";
        return Outcome::TryLater;
    }
    HttpRequest request;
    request.method = entry.method;
    request.url = ownAddress ? root + entry.path : root + entry.path + ".json";
    request.body = entry.body;
    const std::string token = credentials::Token();
    if (!token.empty()) request.headers.push_back("Authorization: Bearer " + token);
    // A report waits for its replay on the server: more than a database write takes.
    request.limits.total = std::chrono::milliseconds(ownAddress ? 30000 : 5000);
    request.abandon = &abandon;
    response = client.Exchange(request);
    if (response.arrived && response.status >= 200 && response.status < 300)
        return Outcome::Acknowledged;
    if (IsPassingFailure(response) || (response.status == 401 && token.empty())) {
        why = response.arrived ? "status " + std::to_string(response.status) : response.error;
        return Outcome::TryLater;
    }
    why = "status " + std::to_string(response.status) + ": " +
          response.body.substr(0, response.body.find('\n'));
    return Outcome::Refused;
}

// Puts fresh writes into their folders' files, in order; returns how many, from the first, are
// in. The first that fails and all after it stay in memory, to be kept later in that order.
size_t Keep(const std::deque<std::pair<std::string, Entry>>& toStore, sqlite3* bound,
            const std::string& boundFolder) {
    size_t i = 0;
    while (i < toStore.size()) {
        const std::string& folder = toStore[i].first;
        std::deque<Entry> run;
        size_t end = i;
        while (end < toStore.size() && toStore[end].first == folder)
            run.push_back(toStore[end++].second);
        std::string error;
        Db other;
        sqlite3* db = bound;
        if (folder != boundFolder || !bound) {
            other = Open(folder, error);
            db = other.get();
        }
        if (!db || !Persist(db, run, error)) {
            workerlog::Warning("Outbox: " + std::to_string(toStore.size() - i) +
                               " writes wait in memory, not yet kept in " + FileOf(folder) +
                               ": " + error);
            return i;
        }
        i = end;
    }
    return i;
}

// The sender: one thread that keeps the bound folder's file and sends from it.
struct Sender {
    std::mutex mutex;
    std::condition_variable wake;
    std::string folder;             // the bound folder
    std::deque<std::pair<std::string, Entry>> fresh;  // added (with its folder), not yet on disk
    bool rebind = false;
    std::string player;          // the player's identifier, empty while unknown
    bool playerArrived = false;  // a write waiting for the identifier may go now
    bool owned = false;  // a Sending is alive: the thread may run
    bool stopping = false;
    std::atomic<bool> abandon{false};  // cuts a send short when stopping (it stays kept)
    std::thread thread;
    // `mutex` guards all of the above but `abandon` and `thread` (the starting or stopping
    // caller's, under `mutex` too, and joined outside it).

    void StartLocked() {
        if (!owned || thread.joinable()) return;
        stopping = false;
        abandon = false;
        thread = std::thread([this] { Run(); });
    }

    // The owner's end: no thread starts again until the next owner.
    void StopAndJoin() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            owned = false;
            stopping = true;
            abandon = true;
            wake.notify_all();
        }
        if (thread.joinable()) thread.join();
    }

    void Run() {
        HttpClient client;
        Db db;
        std::string openFolder;
        bool idle = false;  // the bound folder has no outbox file yet and nothing to keep
        int tries = 0;
        Clock::time_point nextTry = Clock::now();
        // After a keep that failed, fresh writes wait until then for the next attempt.
        Clock::time_point keepAfter = Clock::now();
        // The seq of an answered write whose removal from the file failed (0: none; seqs start
        // at 1): removed before anything else is sent, and never sent again.
        int64_t delivered = 0;
        bool waitingForPlayer = false;  // said once per write that waits for the identifier
        for (;;) {
            std::deque<std::pair<std::string, Entry>> toStore;
            std::string knownPlayer;
            bool stop = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                const Clock::time_point until =
                    fresh.empty() ? nextTry : std::min(nextTry, std::max(keepAfter, Clock::now()));
                wake.wait_until(lock, until, [&] {
                    return stopping || rebind || playerArrived ||
                           (!fresh.empty() && Clock::now() >= keepAfter);
                });
                stop = stopping;
                if (playerArrived) {
                    playerArrived = false;
                    nextTry = Clock::now();
                }
                knownPlayer = player;
                // Copied, not moved: until they are in the file they still count as waiting.
                if (stop || Clock::now() >= keepAfter) toStore = fresh;
                if (rebind || !db) {
                    rebind = false;
                    if (folder != openFolder || !db) {
                        db.reset();
                        openFolder = folder;
                        tries = 0;
                        delivered = 0;
                        // No file and nothing to keep: nothing to send, and no file is made.
                        idle = openFolder.empty() ||
                               (!engine::fileio::Exists(FileOf(openFolder)) &&
                                std::none_of(fresh.begin(), fresh.end(),
                                             [&](const auto& f) { return f.first == openFolder; }));
                        std::string error;
                        if (!idle) db = Open(openFolder, error);
                        if (!idle && !db)
                            workerlog::Error("Outbox: cannot open " + FileOf(openFolder) + ": " +
                                             error);
                    }
                }
            }
            const size_t kept = Keep(toStore, db.get(), openFolder);
            if (kept < toStore.size()) keepAfter = Clock::now() + std::chrono::seconds(1);
            // Idle until now: the new writes go at once (a back-off in progress still holds).
            if (kept > 0 && tries == 0) nextTry = Clock::now();
            {
                std::lock_guard<std::mutex> lock(mutex);
                fresh.erase(fresh.begin(), fresh.begin() + static_cast<long>(kept));
            }
            if (stop) {
                if (kept < toStore.size())
                    workerlog::Error("Outbox: " + std::to_string(toStore.size() - kept) +
                                     " writes could not be kept as the game closed; they are "
                                     "lost");
                if (delivered != 0)
                    workerlog::Warning("Outbox: an answered write is still in " +
                                       FileOf(openFolder) + "; it goes again at the next start");
                return;
            }
            if (!db || Clock::now() < nextTry) {
                // Idle, it waits for a write to be added (or a new folder).
                if (!db)
                    nextTry = Clock::now() +
                              (idle ? std::chrono::hours(1) : std::chrono::seconds(1));
                continue;
            }
            std::string error;
            if (delivered != 0) {
                if (!Delete(db.get(), delivered, error)) {
                    nextTry = Clock::now() + std::chrono::seconds(1);
                    continue;
                }
                workerlog::Info("Outbox: the delivered write is out of " + FileOf(openFolder) +
                                " at last");
                delivered = 0;
            }
            std::optional<Oldest> oldest;
            if (!ReadOldest(db.get(), oldest, error)) {
                workerlog::Warning("Outbox: cannot read " + FileOf(openFolder) + ": " + error +
                                   "; trying again");
                nextTry = Clock::now() + std::chrono::seconds(1);
                continue;
            }
            if (!oldest) {
                nextTry = Clock::now() + std::chrono::hours(1);  // until something is added
                continue;
            }
            Entry sent = oldest->entry;
            if (!FillPlayer(sent.path, knownPlayer)) {
                if (!waitingForPlayer)
                    workerlog::Info("Outbox: the write to " + sent.path +
                                    " waits for the player's identifier");
                waitingForPlayer = true;
                nextTry = Clock::now() + std::chrono::hours(1);  // SetPlayer wakes the sender
                continue;
            }
            waitingForPlayer = false;
            std::string why;
            HttpResponse response;
            Outcome outcome = Send(client, sent, abandon, why, response);
            if (outcome == Outcome::TryLater) {
                ++tries;
                if (tries == 1)
                    workerlog::Warning("Outbox: the write to " + oldest->entry.path +
                                       " waits for the server (" + why + ")");
                nextTry = Clock::now() + PauseAfter(response, tries + 1);
                continue;
            }
            if (outcome == Outcome::Refused)
                workerlog::Error("Outbox: the server refused the write to " + oldest->entry.path +
                                 " (" + why + "); it is dropped");
            if (!Delete(db.get(), oldest->seq, error)) {
                workerlog::Warning("Outbox: the answered write to " + oldest->entry.path +
                                   " is still in " + FileOf(openFolder) + " (" + error +
                                   "); it is removed before the next one goes");
                delivered = oldest->seq;
            }
            Tell(oldest->entry, outcome == Outcome::Acknowledged, response);
            tries = 0;
            nextTry = Clock::now();
        }
    }
};

// A global, not a function's static: the thread's owner is the Sending alive, this is only
// what the callers and the thread share.
Sender theSender;
Sender& sender() { return theSender; }

// With no sender running, a write goes into its folder's file at once, from the caller.
void KeepNow(const std::string& dataFolder, const Entry& entry) {
    std::string error;
    Db db = Open(dataFolder, error);
    if (!db || !Persist(db.get(), {entry}, error))
        workerlog::Error("Outbox: the write to " + entry.path + " could not be kept in " +
                         FileOf(dataFolder) + ": " + error + "; it is lost");
}

}  // namespace

void Bind(const std::string& dataFolder) {
    Sender& s = sender();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.folder != dataFolder) {
        s.folder = dataFolder;
        s.rebind = true;
    }
    s.StartLocked();
    s.wake.notify_all();
}

void Add(const std::string& dataFolder, Entry entry) {
    Sender& s = sender();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.owned) {
        lock.unlock();
        KeepNow(dataFolder, entry);
        return;
    }
    if (s.folder != dataFolder) {
        s.folder = dataFolder;
        s.rebind = true;
    }
    s.fresh.emplace_back(dataFolder, std::move(entry));
    s.StartLocked();
    s.wake.notify_all();
}

Sending::Sending() {
    Sender& s = sender();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.owned) throw std::logic_error("the outbox's sender already has an owner");
    s.owned = true;
}

Sending::~Sending() { sender().StopAndJoin(); }

void SetDeliveryListener(const void* owner, std::function<void(const Delivery&)> fresh) {
    std::lock_guard<std::mutex> lock(listenerMutex);
    std::erase_if(listeners, [owner](const auto& l) { return l.first == owner; });
    if (fresh) listeners.emplace_back(owner, std::move(fresh));
}

void SetDeliveryListener(std::function<void(const Delivery&)> fresh) {
    SetDeliveryListener(nullptr, std::move(fresh));
}

void SetPlayer(std::string id) {
    Sender& s = sender();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.player == id) return;
    s.player = std::move(id);
    s.playerArrived = !s.player.empty();
    s.wake.notify_all();
}

std::vector<Entry> Stored(const std::string& dataFolder) {
    // What is still in memory first: an entry that leaves it is in the file before it does, so
    // nothing waiting is missed (one may show twice for a moment).
    std::vector<Entry> waiting;
    {
        Sender& sending = sender();
        std::lock_guard<std::mutex> lock(sending.mutex);
        for (const auto& [folder, entry] : sending.fresh)
            if (folder == dataFolder) waiting.push_back(entry);
    }
    std::vector<Entry> entries;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(FileOf(dataFolder).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        Db db(raw);
        sqlite3_busy_timeout(raw, 2000);
        Statement s = Prepare(raw, "SELECT method, path, body FROM outbox ORDER BY seq");
        int rc = SQLITE_DONE;
        while (s && (rc = sqlite3_step(s.get())) == SQLITE_ROW)
            entries.push_back({Column(s.get(), 0), Column(s.get(), 1), Column(s.get(), 2)});
        if (s && rc != SQLITE_DONE)
            workerlog::Error("Outbox: cannot read " + FileOf(dataFolder) + ": " +
                             sqlite3_errmsg(raw));
    } else {
        sqlite3_close(raw);
    }
    entries.insert(entries.end(), waiting.begin(), waiting.end());
    return entries;
}

}  // namespace outbox
}  // namespace online
