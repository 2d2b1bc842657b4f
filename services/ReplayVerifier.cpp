#include "services/ReplayVerifier.h"

#include <cstdlib>
#include <memory>

#include "engine/Log.h"
#include "replay/MatchRecord.h"
#include "replay/Verify.h"
#include "services/VerifierPool.h"

namespace services {
namespace {

using Kind = VerifyResult::Kind;

VerifyResult Check(VerifierPool& pool, const ReportToVerify& r) {
    std::string reason;
    const std::optional<replay::MatchRecord> record = replay::Decode(r.record, reason);
    if (!record) return {Kind::Malformed, reason};
    // The cheap questions first: most tampering is plain here, and costs no replay.
    if (record->tournament != r.tournament)
        return {Kind::Refused, "the record is of tournament \"" + record->tournament + "\", not " +
                                   r.tournament};
    if (const auto refusal =
            replay::TicketRefusal(r.record, *record, {r.entry, r.player, r.entrySecret}))
        return {Kind::Refused, *refusal};
    if (record->platformSeed != r.seed || record->engineSeed != r.engineSeed)
        return {Kind::Refused, "the record was dealt from another tournament's seed"};
    if (record->Seconds() > r.maxSeconds)
        return {Kind::Refused, "the record is longer than the tournament allows (" +
                                   std::to_string(static_cast<int>(record->Seconds())) + " s, at most " +
                                   std::to_string(r.maxSeconds) + " s)"};
    if (!record->claimed) return {Kind::Refused, "the record reports no score"};
    if (record->claimed->finalScore != r.score)
        return {Kind::Refused, "the reported score " + std::to_string(r.score) +
                                   " is not the record's " +
                                   std::to_string(record->claimed->finalScore)};
    nlohmann::json verdict;
    try {
        verdict = pool.Verify(r.record, r.maxSeconds);
    } catch (const VerifierUnavailable& e) {
        return {Kind::Unavailable, e.what()};
    }
    if (verdict["accepted"] == true) return {Kind::Accepted, ""};
    return {Kind::Refused, verdict.value("reason", std::string("the replay refused it"))};
}

}  // namespace

std::filesystem::path ReplayProgram() {
    if (const char* set = std::getenv("CARDIVO_SERVICES_PROGRAM"); set && *set) return set;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("cardivo-services") : self.parent_path() / "cardivo-services";
}

ReportVerifier ReplayVerifier(std::filesystem::path program, std::chrono::milliseconds deadline) {
    if (program.empty()) program = ReplayProgram();
    auto pool = std::make_shared<VerifierPool>(std::move(program), deadline);
    return [pool](const ReportToVerify& r) {
        VerifyResult result = Check(*pool, r);
        if (result.kind != Kind::Accepted)
            engine::Log::Info("Services: the report of player " + std::to_string(r.player) +
                              (result.kind == Kind::Unavailable ? " cannot be verified now: "
                                                                : " is refused: ") +
                              result.reason);
        return result;
    };
}

}  // namespace services
