#pragma once
// The local tournament's record of every match and its reported score: SQLite, in the data
// folder. Each write is committed before the call returns; a report is also synced to disk, with
// every commit before it, so neither a crash nor a power cut right after a report can lose it.
// A started match alone is not synced (a power cut may lose a match that has no score yet). In a
// scratch folder (fileio::MarkScratchFolder) nothing is synced. Nothing here throws: failures
// are logged and read as "not stored".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MatchRecord {
    int64_t id = 0;
    uint64_t seed = 0;
    std::string kind;
    std::string startedAt;         // UTC, "YYYY-MM-DDTHH:MM:SS.SSSZ"
    std::optional<int32_t> score;  // the match's first report, when it has one
};

// An entry of a services tournament, as the services gave it: its one-time secret seals the
// match's record, so it is kept where only the player's user reads it (the file is mode 0600).
struct ServicesEntry {
    std::string tournament;
    int64_t entry = 0;
    int64_t player = 0;
    std::string secret;
};

enum class ReportOutcome {
    Recorded,   // the match's score
    Repeat,     // kept as a repeat; the first report's score stands
    NotStored,  // the store refused it (logged)
};

class TournamentStore {
  public:
    static constexpr std::string_view kFileName = "tournament.sqlite";
    // A store of a few short rows per match: this is millions of matches. A larger file is no
    // store we wrote, and is kept aside as a corrupt one is; the store never grows past it.
    static constexpr int64_t kMaxFileBytes = 256ll << 20;
    // Longest text a read takes in; kinds and times are far shorter.
    static constexpr int kMaxValueBytes = 64 << 10;
    static constexpr size_t kMaxKindBytes = 32, kMaxTimeBytes = 32;

    // Opens or creates the store in `dataFolder`. A file that is not a sound store is kept
    // aside (renamed with a ".corrupt" suffix) and a fresh store started; a folder that cannot
    // hold a store, something other than a regular file in the store's place (left alone), or
    // an empty folder name, gives a store in memory for this run only.
    explicit TournamentStore(const std::string& dataFolder);
    ~TournamentStore();
    TournamentStore(const TournamentStore&) = delete;
    TournamentStore& operator=(const TournamentStore&) = delete;

    // False when the store lives in memory only.
    bool persistent() const { return persistent_; }

    // The new match's id, or 0 when it could not be recorded.
    int64_t RecordMatch(uint64_t seed, std::string_view kind);
    ReportOutcome RecordReport(int64_t matchId, int32_t score);

    // Keeps the entry (false, logged, when it cannot); the latest one of a tournament is read.
    bool KeepEntry(const ServicesEntry& entry);
    std::optional<ServicesEntry> KeptEntry(std::string_view tournament) const;

    // For the results screen. A stored score that is no 32-bit integer (no report could have
    // written it) is corrupt: it is left out with a warning, never shown cut to 32 bits.
    std::optional<int32_t> ReportedScore(int64_t matchId) const;
    std::optional<int32_t> BestScore() const;
    // The latest `count` matches, newest first; a match whose row is corrupt (a score as above,
    // a kind or a time that is no short text) is left out with a warning.
    std::vector<MatchRecord> LastMatches(int count) const;

  private:
    std::optional<MatchRecord> ReadMatch(int64_t id) const;
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool persistent_ = false;
};

}  // namespace platform
