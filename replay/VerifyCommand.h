#pragma once
// `cardivo-services --verify FILE` (FILE "-": standard input): the verdict on a record in its
// binary form or in base64, printed as one JSON line; 0 when accepted, 1 when refused, 2 when
// the file cannot be read.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/Verify.h"

namespace replay {

// The record's bytes from a file's contents: its binary form as it stands, or base64 text
// (white space around it allowed). Nothing, with the reason, when it is neither.
std::optional<std::string> RecordBytes(const std::string& contents, std::string& reason);
// Reads a record file ("-": standard input), at most what a record may take in base64.
std::optional<std::string> ReadRecordFile(const std::string& path, std::string& reason);

nlohmann::json VerdictJson(const Verdict& verdict);
int VerifyCommand(const std::string& path, std::FILE* out);

}  // namespace replay
