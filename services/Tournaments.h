#pragma once
// Tournaments on the services: creating them (an operator with the admin token, and a standing
// rolling one so there is always one to enter), entering one with a player's token, storing a
// verified result, and the standings. Seeds come from a server-side secret and the tournament's
// id, and reach a player only when they enter a tournament that has started.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/Storage.h"

namespace services {

struct TournamentSettings {
    // Who may create tournaments: the holder of this token. Empty: nobody (over HTTP).
    std::string adminToken;
    // Where seeds come from. Empty: a random secret kept in the data folder.
    std::string secret;
    // What each entry's one-time secret is derived from (--entry-key-file). Empty: a random key
    // kept in the data folder. Servers of one database share it.
    std::string entryKey;
    // The standing tournament's length; 0 for none.
    int rollingMinutes = 15;
    // The most game time a match record may span, unless a tournament says otherwise.
    int32_t maxSeconds = 900;
    // How long after entering a player may still report (wall time beyond maxSeconds).
    std::chrono::seconds reportGrace{30 * 60};
    // How long a report's request waits for its replay before answering "try again later"
    // (the replay goes on, and the resend gets its verdict): below the game's own 30 s limit.
    std::chrono::milliseconds reportWait{20 * 1000};
};

int64_t NowMs();
// "2026-12-23T16:00:00Z" <-> milliseconds since 1970 (UTC). None for anything else.
std::optional<int64_t> ParseUtc(const std::string& text);
std::string UtcText(int64_t ms);
// Ids are 1 to 48 of a-z, 0-9 and '-' ("current" is the running one, not an id).
bool IsTournamentId(const std::string& id);

class Tournaments {
public:
    Tournaments(Storage& storage, TournamentSettings settings);
    ~Tournaments();

    const TournamentSettings& settings() const { return settings_; }
    bool IsAdmin(const std::string& token) const;

    // A new tournament with its seeds. Throws BadRequest for bad times or an id in use.
    TournamentRow Create(const std::string& id, int64_t startsAt, int64_t endsAt,
                         int32_t maxSeconds);
    std::optional<TournamentRow> Find(const std::string& id);
    // Running now, the latest start first; the standing one is made when its time comes.
    std::vector<TournamentRow> Running();

    // Those started by now, running or ended, the latest end first.
    std::vector<TournamentRow> Recent(int64_t limit);
    // The name the entry shows while it has no result: the player's name when they report.
    void Rename(const EntryRow& entry, const std::string& name);

    struct Entered {
        TournamentRow tournament;
        int64_t entry = 0;
    };
    // Enters `id` ("current": the running tournament the player has not entered yet). Throws
    // TournamentRefusal with the status and reason when the player cannot enter.
    Entered Enter(const std::string& id, int64_t player, const std::string& name);

    std::optional<EntryRow> EntryOf(const std::string& id, int64_t player);
    // The entry's one-time secret, which seals its match record: derived from the entry key and
    // the entry, so it is never stored, and every server of one database derives the same.
    std::string EntrySecret(const std::string& tournament, int64_t player, int64_t entry) const;
    bool StoreResult(int64_t entry, int32_t score, const std::string& record);
    // The entry whose result these very record bytes proved, if any.
    std::optional<int64_t> EntryOfRecord(const std::string& record);
    // The record the entry's stored result was proven by; none while it has no result.
    std::optional<std::string> ResultRecord(int64_t entry);
    struct Standing {
        std::vector<EntryRow> top;
        int64_t entrants = 0;
    };
    Standing Standings(const std::string& id, int64_t limit);
    // The same for a leaderboard, kept a moment per tournament: every open page asks every few
    // seconds, and counting a million entrants for each answer would cost a million each time.
    // A result stored through this object shows at once; another process's within a second.
    std::shared_ptr<const Standing> BoardStandings(const std::string& id, int64_t limit);
    // RankOf for a leaderboard's viewer, kept as long as the tournament's board is: a count of
    // the better results for each score asked, at most once while the board is kept.
    int64_t BoardRank(const std::string& id, int32_t score);
    int64_t RankOf(const std::string& id, int32_t score);
    // The player's best verified score in any tournament; none before their first.
    std::optional<int32_t> BestOf(int64_t player);

    // A token from the database's bucket `key` (see StorageSession::TakeToken): none when
    // taken, else the milliseconds to wait.
    std::optional<int64_t> TakeToken(const std::string& key, double perMs, double burst);

private:
    TournamentRow Seeded(std::string id, int64_t startsAt, int64_t endsAt, int32_t maxSeconds) const;
    void EnsureRolling(int64_t now);
    template <class Work>
    auto WithSession(Work work);

    Storage& storage_;
    TournamentSettings settings_;
    std::mutex sessionsMutex_;
    std::vector<std::unique_ptr<StorageSession>> sessions_;
    struct Kept {
        std::chrono::steady_clock::time_point at;
        int64_t limit = 0;
        std::shared_ptr<const Standing> standing;
        bool refreshing = false;
        std::map<int32_t, int64_t> ranks;  // by score, counted since `standing`
    };
    std::mutex keptMutex_;
    std::map<std::string, Kept> kept_;
    uint64_t results_ = 0;  // results stored through this object
    std::mutex rollingMutex_;
    std::string rollingMade_;  // the standing tournament last made (or found)
};

// A refusal a caller turns into an HTTP answer.
struct TournamentRefusal {
    int status;
    std::string reason;
};

}  // namespace services
