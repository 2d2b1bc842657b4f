#include "services/Tournaments.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/Hmac.h"
#include "services/BadRequest.h"

namespace services {
namespace {

constexpr size_t kMaxNameBytes = 64;

// A board row has room for a name, not an essay; cut where no character is split.
std::string BoardName(const std::string& given, int64_t player) {
    std::string name = given.substr(0, kMaxNameBytes);
    if (name.size() < given.size())
        while (!name.empty() && (static_cast<unsigned char>(given[name.size()]) & 0xC0) == 0x80)
            name.pop_back();
    return name.empty() ? std::to_string(player) : name;
}

constexpr const char* kRollingPrefix = "rolling-";
// Longer tournaments than this are a typo, not a plan.
constexpr int64_t kMaxLengthMs = 366ll * 24 * 3600 * 1000;
constexpr int32_t kMostSecondsAllowed = 3600;

// Takes the first byte as the highest, whatever the machine's byte order, so servers agree on the
// seeds: 00 00 00 00 00 00 01 02 gives 258.
uint64_t Read64(const unsigned char* bytes) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | bytes[i];
    return v;
}

}  // namespace

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<int64_t> ParseUtc(const std::string& text) {
    std::tm t{};
    char zone = 0;
    int consumed = 0;
    // %2d limits a field's width but sets no minimum, so sscanf alone would take
    // "2026-1-2T18:00:00Z"; its 18 characters fail the size test.
    if (text.size() != 20 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &zone, &consumed) != 7 ||
        consumed != 20 || zone != 'Z')
        return std::nullopt;
    const int year = t.tm_year, month = t.tm_mon, day = t.tm_mday;
    if (year < 2000 || year > 9999 || month < 1 || month > 12 || day < 1 || t.tm_hour > 23 ||
        t.tm_min > 59 || t.tm_sec > 59)
        return std::nullopt;
    // tm counts years from 1900 and months from 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const time_t seconds = timegm(&t);
    // timegm rolls 31 April over to 1 May: a day that moved was no day.
    std::tm back{};
    gmtime_r(&seconds, &back);
    if (back.tm_mday != day || back.tm_mon != month - 1) return std::nullopt;
    return static_cast<int64_t>(seconds) * 1000;
}

// Drops the milliseconds: 1999 becomes "1970-01-01T00:00:01Z".
std::string UtcText(int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
    return text;
}

// Allows the same characters and length as the routes' patterns, so a created tournament can be
// reached by its address.
bool IsTournamentId(const std::string& id) {
    if (id.empty() || id.size() > 48 || id == "current") return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

Tournaments::Tournaments(Storage& storage, TournamentSettings settings)
    : storage_(storage), settings_(std::move(settings)) {}

Tournaments::~Tournaments() = default;

// A session from the pool; one that failed is dropped, so a broken connection is replaced.
template <class Work>
auto Tournaments::WithSession(Work work) {
    // Opening and working happen outside the lock, so a slow query holds up no other caller. When
    // `work` throws, the session is destroyed on the way out. `work` has to return a value. The
    // pool has no cap, but holds no more sessions than were once in use together.
    std::unique_ptr<StorageSession> session;
    {
        std::lock_guard lock(sessionsMutex_);
        if (!sessions_.empty()) {
            session = std::move(sessions_.back());
            sessions_.pop_back();
        }
    }
    if (!session) session = storage_.Open();
    auto result = work(*session);
    std::lock_guard lock(sessionsMutex_);
    sessions_.push_back(std::move(session));
    return result;
}

bool Tournaments::IsAdmin(const std::string& token) const {
    // BearerToken gives an empty string for another scheme; without this test it would match an
    // unset admin token.
    if (settings_.adminToken.empty() || token.empty()) return false;
    // Compared as hashes in constant time: the answer's timing says nothing about the token.
    unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
    // Hashing brings tokens of different lengths to the equal sizes CRYPTO_memcmp needs.
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), a);
    SHA256(reinterpret_cast<const unsigned char*>(settings_.adminToken.data()),
           settings_.adminToken.size(), b);
    return CRYPTO_memcmp(a, b, sizeof a) == 0;
}

// Derives both seeds from an HMAC-SHA256 of the id under the secret: bytes 0 to 7 make the first,
// 8 to 15 the second. Times and maxSeconds play no part, so servers sharing a secret agree by id
// alone. Changing the message text would change the seeds of every id.
TournamentRow Tournaments::Seeded(std::string id, int64_t startsAt, int64_t endsAt,
                                  int32_t maxSeconds) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::string message = "cardivo tournament " + id;
    HMAC(EVP_sha256(), settings_.secret.data(), static_cast<int>(settings_.secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
    return {std::move(id), startsAt, endsAt, Read64(mac), Read64(mac + 8), maxSeconds};
}

TournamentRow Tournaments::Create(const std::string& id, int64_t startsAt, int64_t endsAt,
                                  int32_t maxSeconds) {
    if (!IsTournamentId(id))
        throw BadRequest("a tournament id is 1 to 48 of a-z, 0-9 and '-' (not \"current\")");
    // An operator could otherwise occupy the id of a rolling tournament still to come.
    if (id.rfind(kRollingPrefix, 0) == 0)
        throw BadRequest("ids starting with \"rolling-\" are the standing tournament's");
    if (endsAt <= startsAt) throw BadRequest("a tournament ends after it starts");
    if (endsAt - startsAt > kMaxLengthMs) throw BadRequest("a tournament lasts at most a year");
    if (maxSeconds < 60 || maxSeconds > kMostSecondsAllowed)
        throw BadRequest("maxSeconds is 60 to " + std::to_string(kMostSecondsAllowed));
    TournamentRow row = Seeded(id, startsAt, endsAt, maxSeconds);
    // The insert itself decides whether the id is free; a lookup beforehand would leave a gap for
    // another request.
    const bool made = WithSession([&](StorageSession& s) { return s.InsertTournament(row); });
    if (!made) throw TournamentRefusal{409, "tournament " + id + " exists already"};
    return row;
}

std::optional<TournamentRow> Tournaments::Find(const std::string& id) {
    // Only the present window is made; a past one that nobody asked for in its time is not made
    // afterwards.
    if (id.rfind(kRollingPrefix, 0) == 0) EnsureRolling(NowMs());
    return WithSession([&](StorageSession& s) { return s.FindTournament(id); });
}

void Tournaments::EnsureRolling(int64_t now) {
    if (settings_.rollingMinutes <= 0) return;
    const int64_t length = static_cast<int64_t>(settings_.rollingMinutes) * 60 * 1000;
    // Windows are aligned to 1970, not to the server's start: at 15 minutes, 16:07:30 falls in the
    // one from 16:00:00.
    const int64_t start = now / length * length;
    std::string id = kRollingPrefix + UtcText(start);
    // "rolling-2026-12-23T16:00:00Z" as an id: "rolling-20261223-1600".
    id = kRollingPrefix + id.substr(8, 4) + id.substr(13, 2) + id.substr(16, 2) + "-" +
         id.substr(19, 2) + id.substr(22, 2);
    // Held over the insert, so other callers wait until the row is there. WithSession takes
    // sessionsMutex_ inside this lock; the reverse order would risk a deadlock.
    std::lock_guard lock(rollingMutex_);
    if (rollingMade_ == id) return;
    // Several servers on one database make the same row from the same secret; the first wins.
    TournamentRow row = Seeded(id, start, start + length, settings_.maxSeconds);
    WithSession([&](StorageSession& s) { return s.InsertTournament(row); });
    // Set only after the insert, so one that throws is tried again by the next call.
    rollingMade_ = id;
}

std::vector<TournamentRow> Tournaments::Running() {
    // One clock reading serves both steps, or a window could turn between them and the new one be
    // missing.
    const int64_t now = NowMs();
    EnsureRolling(now);
    return WithSession([&](StorageSession& s) { return s.RunningTournaments(now); });
}

std::vector<TournamentRow> Tournaments::Recent(int64_t limit) {
    const int64_t now = NowMs();
    EnsureRolling(now);
    return WithSession([&](StorageSession& s) { return s.RecentTournaments(now, limit); });
}

void Tournaments::Rename(const EntryRow& entry, const std::string& givenName) {
    const std::string name = BoardName(givenName, entry.player);
    if (name == entry.name) return;
    WithSession([&](StorageSession& s) {
        s.RenameEntry(entry.id, name);
        return true;
    });
}

Tournaments::Entered Tournaments::Enter(const std::string& id, int64_t player,
                                        const std::string& givenName) {
    const int64_t now = NowMs();
    const std::string name = BoardName(givenName, player);
    std::vector<TournamentRow> candidates;
    if (id == "current") {
        candidates = Running();
        if (candidates.empty()) throw TournamentRefusal{404, "no tournament is running"};
    } else {
        std::optional<TournamentRow> t = Find(id);
        if (!t) throw TournamentRefusal{404, "no tournament " + id};
        if (now < t->startsAt)
            throw TournamentRefusal{403, "tournament " + id + " starts at " + UtcText(t->startsAt)};
        if (now >= t->endsAt)
            throw TournamentRefusal{403, "tournament " + id + " ended at " + UtcText(t->endsAt)};
        candidates.push_back(*t);
    }
    for (const TournamentRow& t : candidates) {
        const std::optional<int64_t> entry =
            WithSession([&](StorageSession& s) { return s.InsertEntry(t.id, player, name, now); });
        if (entry) return {t, *entry};
    }
    if (id != "current")
        throw TournamentRefusal{
            409, "player " + std::to_string(player) + " has played tournament " + id + " already"};
    int64_t next = candidates.front().endsAt;
    for (const TournamentRow& t : candidates) next = std::min(next, t.endsAt);
    throw TournamentRefusal{409, "player " + std::to_string(player) +
                                     " has played every running tournament; the next one starts "
                                     "at " +
                                     UtcText(next)};
}

std::string Tournaments::EntrySecret(const std::string& tournament, int64_t player,
                                     int64_t entry) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The tournament and the player too: entry numbers of two stores given one key meet.
    const std::string message = "cardivo entry " + tournament + " " + std::to_string(player) +
                                " " + std::to_string(entry);
    HMAC(EVP_sha256(), settings_.entryKey.data(), static_cast<int>(settings_.entryKey.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
    return engine::HexOf(std::string_view(reinterpret_cast<const char*>(mac), length));
}

std::optional<EntryRow> Tournaments::EntryOf(const std::string& id, int64_t player) {
    return WithSession([&](StorageSession& s) { return s.FindEntry(id, player); });
}

bool Tournaments::StoreResult(int64_t entry, int32_t score, const std::string& record) {
    const bool stored = WithSession(
        [&](StorageSession& s) { return s.InsertResult(entry, score, NowMs(), record); });
    // Every kept board, not only the entry's tournament's: there are few, and the entry's
    // tournament is not at hand here.
    std::lock_guard lock(keptMutex_);
    for (auto& [id, kept] : kept_) {
        kept.at = {};
        kept.ranks.clear();
    }
    ++results_;
    return stored;
}

std::optional<int64_t> Tournaments::EntryOfRecord(const std::string& record) {
    return WithSession([&](StorageSession& s) { return s.EntryOfRecord(record); });
}

std::optional<std::string> Tournaments::ResultRecord(int64_t entry) {
    return WithSession([&](StorageSession& s) { return s.ResultRecord(entry); });
}

Tournaments::Standing Tournaments::Standings(const std::string& id, int64_t limit) {
    return WithSession([&](StorageSession& s) {
        // The entrants are counted apart, since the list is cut at `limit`.
        return Standing{s.Standings(id, limit), s.EntrantCount(id)};
    });
}

std::shared_ptr<const Tournaments::Standing> Tournaments::BoardStandings(const std::string& id,
                                                                         int64_t limit) {
    constexpr auto kFresh = std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    uint64_t results = 0;
    {
        std::lock_guard lock(keptMutex_);
        results = results_;
        const auto it = kept_.find(id);
        if (it != kept_.end() && it->second.limit == limit && it->second.standing) {
            Kept& kept = it->second;
            // One caller counts again; the others answer from the one kept meanwhile.
            if (now - kept.at < kFresh || kept.refreshing) return kept.standing;
            kept.refreshing = true;
        }
    }
    std::shared_ptr<const Standing> fresh;
    try {
        fresh = std::make_shared<const Standing>(Standings(id, limit));
    } catch (...) {
        std::lock_guard lock(keptMutex_);
        if (const auto it = kept_.find(id); it != kept_.end()) it->second.refreshing = false;
        throw;
    }
    std::lock_guard lock(keptMutex_);
    // Boards of tournaments nobody asked for lately go.
    for (auto it = kept_.begin(); it != kept_.end();)
        it = now - it->second.at > 60 * kFresh && it->first != id ? kept_.erase(it) : std::next(it);
    // Counted before a result stored meanwhile: answered once, not kept.
    kept_[id] = Kept{results == results_ ? now : std::chrono::steady_clock::time_point{}, limit,
                     fresh, false, {}};
    return fresh;
}

int64_t Tournaments::BoardRank(const std::string& id, int32_t score) {
    std::shared_ptr<const Standing> standing;
    {
        std::lock_guard lock(keptMutex_);
        const auto it = kept_.find(id);
        if (it == kept_.end()) return RankOf(id, score);
        if (const auto r = it->second.ranks.find(score); r != it->second.ranks.end())
            return r->second;
        standing = it->second.standing;
    }
    const int64_t rank = RankOf(id, score);
    std::lock_guard lock(keptMutex_);
    // Kept only beside the standings it was counted with; a result stored meanwhile drops both.
    if (const auto it = kept_.find(id); it != kept_.end() && it->second.standing == standing &&
                                        it->second.at != std::chrono::steady_clock::time_point{})
        it->second.ranks.emplace(score, rank);
    return rank;
}

std::optional<int32_t> Tournaments::BestOf(int64_t player) {
    return WithSession([&](StorageSession& s) { return s.BestScore(player); });
}

int64_t Tournaments::RankOf(const std::string& id, int32_t score) {
    // With three results above, the rank is 4. Equal scores share a rank, as only the score goes
    // in.
    return 1 + WithSession([&](StorageSession& s) { return s.ResultsAbove(id, score); });
}

std::optional<int64_t> Tournaments::TakeToken(const std::string& key, double perMs, double burst) {
    return WithSession([&](StorageSession& s) { return s.TakeToken(key, perMs, burst, NowMs()); });
}

}  // namespace services
