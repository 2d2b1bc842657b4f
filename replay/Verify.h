#pragma once
// Verdicts on match records: a record is accepted only when it is well formed, fits what the
// tournament expects of it, and its replay by the game itself ends with the very outcome it
// claims, reported in its last frame.
//
// A replay runs the real game, whose engine and class-level state belong to the whole process:
// replays run one at a time (callers on several threads take turns), and none runs where a
// game's engine is already running (the game's own embedded services): such a call is refused,
// and the caller runs `cardivo-services --verify -` as a child process instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "replay/MatchRecord.h"

namespace replay {

// Game time a record may cover: the 180-second clock, the deal before it, the end sequence and
// the finish screen after it, and time on the tutorial or paused.
inline constexpr double kMaxRecordSeconds = 300;
inline constexpr size_t kMaxRecordEvents = 30000;

struct Expectation {
    std::optional<std::string> tournament;
    std::optional<uint64_t> platformSeed;
    std::optional<uint64_t> engineSeed;
    double maxSeconds = kMaxRecordSeconds;
    size_t maxEvents = kMaxRecordEvents;
};

struct Verdict {
    bool accepted = false;
    std::string reason;  // "accepted", or why not, in one line
    std::optional<MatchRecord> record;         // when it decoded
    std::optional<ClaimedOutcome> replayed;    // what the replay reported, when it ran
    uint64_t frames = 0;                       // frames replayed
    // Refused only because a game runs in this process: the record may be fine, and a
    // separate process can tell.
    bool gameInProcess = false;
};

Verdict Verify(std::string_view encoded, const Expectation& expected = {});
Verdict VerifyBase64(std::string_view base64, const Expectation& expected = {});
// The verdict for a decoded record.
Verdict VerifyRecord(const MatchRecord& record, const Expectation& expected = {});

// A services tournament's entry, as the services know it.
struct Ticket {
    int64_t entry = 0;
    int64_t player = 0;
    std::string secret;
};
// Why `bytes` (decoded as `record`) is no record of the ticket's entry, in one line; none when
// it is: the record names the entry and its player, and its seal holds under the secret.
std::optional<std::string> TicketRefusal(std::string_view bytes, const MatchRecord& record,
                                         const Ticket& ticket);
// What a verdict says of a record's entry: "bound to no entry", or its entry and player.
std::string EntryWords(const MatchRecord& record);

// One line naming a Game::State ("Win", "Loss" ...).
const char* StateName(int32_t state);

}  // namespace replay
