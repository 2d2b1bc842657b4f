#include "platform/ScoreReport.h"

#include <string>

#include "engine/Log.h"

namespace platform {

namespace {
std::function<void(int32_t)>& Sink() {
    static std::function<void(int32_t)> sink;
    return sink;
}
}  // namespace

void ReportFinalScore(int32_t finalScore) {
    if (Sink()) {
        Sink()(finalScore);
    } else {
        engine::Log::Warning("No tournament to report the final score " +
                             std::to_string(finalScore) + " to");
    }
}

void SetScoreReportSink(std::function<void(int32_t)> sink) { Sink() = std::move(sink); }

}  // namespace platform
