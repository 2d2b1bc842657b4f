#pragma once
// Records the match being played: it starts when a match's scene is built, keeps every frame's
// step and every input event the frame loop delivers, and ends at the match's score report with
// the outcome claimed. One per game run, on the run's engine, window or headless alike.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/StepObserver.h"
#include "replay/MatchRecord.h"

namespace replay {

// The outcome as the game stands at its report of `finalScore`.
ClaimedOutcome OutcomeAtReport(int32_t finalScore);
// A hash (FNV-1a) of the table as it stands: each card's face, whether it is turned and where
// it lies (the bits of its position), each lane's totals. Two tables with one card a bit apart
// differ.
uint64_t TableDigest();

class Recorder : public engine::StepObserver {
public:
    // `onEnded` gets each match's record when its score is reported.
    explicit Recorder(engine::Engine& engine,
                      std::function<void(const MatchRecord&)> onEnded = nullptr);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The record of the match under way or of the last one; nothing before the first match.
    const std::optional<MatchRecord>& record() const { return record_; }
    bool recording() const { return recording_; }

    void OnStep(float dt, engine::Vector2 screen, int touchCount) override;
    void OnInput(const engine::Input::Event& event) override;

private:
    void OnMatchBegins(const platform::MatchInfo& match);
    void OnReport(int32_t finalScore);
    void Add(RecordedEvent::Kind kind);

    engine::Engine& engine_;
    std::function<void(const MatchRecord&)> onEnded_;
    std::optional<MatchRecord> record_;
    bool recording_ = false;
    engine::Vector2 screen_;
    int touches_ = 0;  // the count the frame loop leaves, as far as the events tell
};

}  // namespace replay
