#pragma once
// Plays a match record again on a headless engine: the engine takes up the clock, the pointer,
// the screen and the stored marks where the recorded match began, builds the match's scene the
// way the platform's match-begin does, and then runs the recorded frames one by one with their
// steps and events. The engine needs the game scene registered, the score report connected and
// a tournament current (it takes the match up).
#include <cstdint>
#include <optional>

#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "replay/MatchRecord.h"

namespace replay {

class Replayer {
public:
    Replayer(engine::Engine& engine, engine::HeadlessBackend& backend, const MatchRecord& record);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    void Begin();
    bool Done() const { return frame_ >= record_.steps.size(); }
    // Runs the next recorded frame.
    void Frame();
    // Begin, then every frame.
    void Run();

    size_t frame() const { return frame_; }
    // The first report the replay made, and the index of the frame it came in.
    const std::optional<ClaimedOutcome>& reported() const { return reported_; }
    std::optional<size_t> reportFrame() const { return reportFrame_; }

private:
    engine::Engine& engine_;
    engine::HeadlessBackend& backend_;
    const MatchRecord& record_;
    size_t frame_ = 0;
    size_t nextEvent_ = 0;
    std::optional<ClaimedOutcome> reported_;
    std::optional<size_t> reportFrame_;
};

}  // namespace replay
