/*
 * Encodes each match record the recorder hands over and writes it to the one path; the destructor
 * does the same for a match still being recorded.
 */
#include "app/MatchRecording.h"

#include "engine/FileIO.h"
#include "engine/Log.h"

namespace app {

MatchRecording::MatchRecording(engine::Engine& engine, std::string path)
    : path_(std::move(path)),
      recorder_(std::make_unique<replay::Recorder>(
          engine, [this](const replay::MatchRecord& record) { Write(record); })) {}

// This body runs before any member is destroyed, so `recorder_` and `path_` are still usable;
// Write logs a failed write and returns.
MatchRecording::~MatchRecording() {
    if (recorder_->recording()) Write(*recorder_->record());
}

void MatchRecording::Write(const replay::MatchRecord& record) {
    std::string error;
    const std::string bytes = replay::Encode(record);
    if (!engine::fileio::WriteAtomically(path_, bytes, &error)) {
        engine::Log::Error("Match record: cannot write " + path_ + ": " + error);
        return;
    }
    engine::Log::Info("Match record: " + std::to_string(record.steps.size()) + " frames, " +
                      std::to_string(record.events.size()) + " events, " +
                      std::to_string(bytes.size()) + " bytes written to " + path_);
}

}  // namespace app
