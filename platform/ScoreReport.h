#pragma once
// The tournament platform's final-score report as the game calls it. The app connects it to
// the tournament; with nothing connected a report is only logged.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

void ReportFinalScore(int32_t finalScore);
void SetScoreReportSink(std::function<void(int32_t)> sink);

// A match recorder hears of a report before the tournament does, so the record it hands out
// with the report carries the score claimed. `record` gives the encoded record of the match
// (empty when there is none); a tournament that sends records with its reports asks for it
// through ReportedMatchRecord. Empty functions take the recorder away.
void SetReportRecorder(std::function<void(int32_t)> onReport,
                       std::function<std::string()> record);
std::string ReportedMatchRecord();

}  // namespace platform
