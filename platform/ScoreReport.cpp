/*
 * Keeps two process-wide hooks, a sink for final scores and a match recorder, and passes each
 * reported score to the recorder first and then to the sink. Both are optional, and setting one
 * replaces the one before.
 */
#include "platform/ScoreReport.h"

#include <string>

#include "engine/Log.h"

namespace platform {

namespace {
std::function<void(int32_t)>& Sink() {
    // Created on first use, so a hook can be set even while other static objects are still being
    // constructed.
    static std::function<void(int32_t)> sink;
    return sink;
}
struct Recorder {
    std::function<void(int32_t)> onReport;
    std::function<std::string()> record;
};
Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}
}  // namespace

void SetReportRecorder(std::function<void(int32_t)> onReport,
                       std::function<std::string()> record) {
    TheRecorder() = {std::move(onReport), std::move(record)};
}

std::string ReportedMatchRecord() {
    return TheRecorder().record ? TheRecorder().record() : std::string();
}

void ReportFinalScore(int32_t finalScore) {
    if (TheRecorder().onReport) TheRecorder().onReport(finalScore);
    if (Sink()) {
        Sink()(finalScore);
    } else {
        engine::Log::Warning("No tournament to report the final score " +
                             std::to_string(finalScore) + " to");
    }
}

void SetScoreReportSink(std::function<void(int32_t)> sink) { Sink() = std::move(sink); }

}  // namespace platform
