#pragma once
// The record of one match: enough to play it again, frame for frame. It holds the tournament
// and the seeds, the state the frame loop was in when the match's scene was built, every
// frame's time step, every input event with the frame it came in, and the outcome the game
// reported. Its binary form is small (a whole match in a few kB) and versioned; decoding takes
// it as untrusted input from the network and refuses anything out of shape, with the reason.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "match/MatchStart.h"

namespace replay {

// The rules a match was played by (matchstart::kRulesFirst and on): each replays by its own.
inline constexpr uint32_t kOldestRecordVersion = 1;
inline constexpr uint32_t kRecordVersion = matchstart::kCurrentRules;
// Limits of what decodes at all; a verifier holds a record to the tournament's own (Verify.h).
inline constexpr size_t kMaxRecordBytes = 256 * 1024;  // the binary form
inline constexpr size_t kMaxTournamentBytes = 128;
inline constexpr size_t kMaxFrames = 200000;
inline constexpr size_t kMaxEvents = 100000;

struct RecordedEvent {
    enum class Kind : uint8_t { Down, Move, Up, Back, FocusLost, Close, Key, Screen, Touches,
                                Wheel };
    uint32_t frame = 0;        // index into MatchRecord::steps
    Kind kind = Kind::Down;
    engine::CanvasPoint at{};  // Down, Move, Up
    int32_t value = 0;  // Key: the key's code; Touches: the count; Wheel: the notches
    engine::Vector2 screen{};  // Screen: the new size in pixels
    bool operator==(const RecordedEvent&) const = default;
};

// What the game reported at the end, and the state it was in then.
struct ClaimedOutcome {
    int32_t finalScore = 0;
    int32_t scorev = 0;
    int32_t steps = 0;  // placements
    int32_t state = 0;  // Game::State
    float timeLeft = 0;       // the time-attack clock
    uint64_t tableDigest = 0;  // every card's place and face, every lane's total (TableDigest)
    bool operator==(const ClaimedOutcome&) const = default;
};

struct StartState {
    engine::Vector2 screen{1080, 1920};  // pixels
    engine::Engine::ClockState clock{};
    engine::Input::PointerState pointer{};
    matchstart::CarriedState carried{};
    // Stored marks that change play (the tutorial screens) or what the end shows.
    int32_t firstTime = 1, inGameTutorial = 1, bestScore = 0;
};

// A services tournament's match names its entry and player, and the record's bytes end with a
// MAC (HMAC-SHA-256) under the entry's one-time secret: a record proves only its own entry.
struct RecordEntry {
    int64_t id = 0;
    int64_t player = 0;
    std::string secret;  // what Encode seals with; never written (empty once decoded)
    std::string mac;     // as decoded: the seal the bytes end with
    bool operator==(const RecordEntry&) const = default;
};
inline constexpr size_t kRecordMacBytes = 32;

struct MatchRecord {
    uint32_t version = kRecordVersion;  // the rules it was played by (matchstart::Rules)
    std::string tournament;  // empty for the local tournament
    int64_t matchId = 0;
    uint64_t platformSeed = 0;
    uint64_t engineSeed = 0;
    StartState start;
    std::vector<float> steps;
    std::vector<RecordedEvent> events;  // in delivery order
    std::optional<ClaimedOutcome> claimed;
    std::optional<RecordEntry> entry;  // none for older records and local matches

    double Seconds() const;  // game time the frames cover
};

// A record with an entry is sealed with its secret; one without its secret cannot be encoded
// (std::logic_error).
std::string Encode(const MatchRecord& record);
// The record, or nothing with `reason` saying what is wrong. A seal is read, not checked: only
// the services know the secret (SealHolds).
std::optional<MatchRecord> Decode(std::string_view bytes, std::string& reason);
// Whether encoded bytes of a record with an entry end with the seal `secret` makes of them.
bool SealHolds(std::string_view bytes, std::string_view secret);

std::string ToBase64(std::string_view bytes);
// Standard alphabet; padding may be left off; anything else (spaces included) is refused.
std::optional<std::string> FromBase64(std::string_view text, std::string& reason);

}  // namespace replay
