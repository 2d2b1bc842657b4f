#pragma once
// What the services ask of whoever checks a match record: replay it and say whether it ends
// with the reported score. The services hold no game code of their own; the program that runs
// them hands one of these in (the game's replay), and tests may hand in their own.
#include <cstdint>
#include <functional>
#include <string>

namespace services {

// A report as it reaches the checker: the tournament's side of the match and the player's claim.
struct ReportToVerify {
    std::string tournament;
    uint64_t seed = 0;
    uint64_t engineSeed = 0;
    int32_t maxSeconds = 0;  // the most game time the record may span
    int64_t player = 0;
    int32_t score = 0;   // the final score the player reported
    std::string record;  // the match record's bytes, as the game wrote them
    int64_t entry = 0;        // the player's entry of the tournament
    std::string entrySecret{};  // what the entry's record is sealed with
};

struct VerifyResult {
    enum class Kind {
        Accepted,
        Malformed,  // not a record at all (400)
        Refused,    // a record that does not prove the score (422)
        Unavailable,  // the checker cannot run just now (503: the sender tries again later)
    };
    Kind kind = Kind::Refused;
    std::string reason;  // one line, for the player; empty when accepted
};

using ReportVerifier = std::function<VerifyResult(const ReportToVerify&)>;

}  // namespace services
