#pragma once
// The tournament platform's final-score report as the game calls it. The app connects it to
// the tournament; with nothing connected a report is only logged.
#include <cstdint>
#include <functional>

namespace platform {

void ReportFinalScore(int32_t finalScore);
void SetScoreReportSink(std::function<void(int32_t)> sink);

}  // namespace platform
