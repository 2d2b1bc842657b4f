#include "replay/VerifyCommand.h"

#include <iostream>
#include <iterator>

#include "engine/FileIO.h"

namespace replay {

namespace {
// Base64 turns each started group of 3 bytes into 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
// The extra 4096 leaves room for white space.
constexpr size_t kMaxFileBytes = (kMaxRecordBytes + 2) / 3 * 4 + 4096;

nlohmann::json OutcomeJson(const ClaimedOutcome& c) {
    return {{"finalScore", c.finalScore}, {"scorev", c.scorev}, {"steps", c.steps},
            {"state", StateName(c.state)}, {"timeLeft", c.timeLeft}};
}
}  // namespace

std::optional<std::string> RecordBytes(const std::string& contents, std::string& reason) {
    // The binary mark must be at the very start; white space before it sends the contents to the
    // base64 path.
    if (contents.starts_with("CDVR")) return contents;
    const size_t first = contents.find_first_not_of(" \t\r\n");
    const size_t last = contents.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        reason = "malformed match record: the file is empty";
        return std::nullopt;
    }
    return FromBase64(std::string_view(contents).substr(first, last - first + 1), reason);
}

std::optional<std::string> ReadRecordFile(const std::string& path, std::string& reason) {
    std::string contents;
    if (path == "-") {
        std::istreambuf_iterator<char> it(std::cin), end;
        // Stops one byte past the limit, so that the size check below refuses oversized input
        // instead of accepting a shortened one.
        for (; it != end && contents.size() <= kMaxFileBytes; ++it) contents += *it;
    } else {
        std::string error;
        auto text = engine::fileio::ReadAll(path, &error, kMaxFileBytes);
        if (!text) {
            reason = "cannot read the record: " + error;
            return std::nullopt;
        }
        contents = std::move(*text);
    }
    if (contents.size() > kMaxFileBytes) {
        reason = "malformed match record: larger than a record can be";
        return std::nullopt;
    }
    return contents;
}

nlohmann::json VerdictJson(const Verdict& v) {
    nlohmann::json j = {{"accepted", v.accepted}, {"reason", v.reason}, {"frames", v.frames}};
    if (v.record) {
        j["tournament"] = v.record->tournament;
        j["platformSeed"] = v.record->platformSeed;
        j["engineSeed"] = v.record->engineSeed;
        j["seconds"] = v.record->Seconds();
        j["events"] = v.record->events.size();
        if (v.record->claimed) j["claimed"] = OutcomeJson(*v.record->claimed);
        // Only the services hold an entry's secret: here a seal is read, never checked.
        j["binding"] = EntryWords(*v.record);
        j["entry"] = v.record->entry ? nlohmann::json{{"id", v.record->entry->id},
                                                      {"player", v.record->entry->player}}
                                     : nlohmann::json(nullptr);
    }
    if (v.replayed) j["replayed"] = OutcomeJson(*v.replayed);
    return j;
}

int VerifyCommand(const std::string& path, std::FILE* out) {
    std::string reason;
    std::optional<std::string> contents = ReadRecordFile(path, reason);
    if (!contents) {
        std::fprintf(out, "%s\n", nlohmann::json({{"accepted", false}, {"reason", reason}}).dump().c_str());
        return 2;
    }
    Verdict verdict;
    if (std::optional<std::string> bytes = RecordBytes(*contents, reason)) {
        verdict = Verify(*bytes);
    } else {
        // Contents that were read but do not decode count as refused, with exit code 1 and zero
        // frames.
        verdict.reason = reason;
    }
    std::fprintf(out, "%s\n", VerdictJson(verdict).dump().c_str());
    return verdict.accepted ? 0 : 1;
}

}  // namespace replay
