#pragma once
// Watching a match record: its recorded frames played against the viewer's clock, at 1x, 2x or
// 4x, paused and resumed. A recorded frame runs once the viewer's time, times the speed, has
// reached the game time it ends at, so a match watched at 4x takes a quarter of the viewer's
// frames and ends exactly where the record ends.
#include <cstddef>

#include "replay/Replayer.h"

namespace replay {

class Watch {
public:
    static constexpr int kSpeeds[] = {1, 2, 4};

    // Begins the replay (see Replayer for what the engine needs).
    Watch(engine::Engine& engine, engine::HeadlessBackend& backend, const MatchRecord& record);

    // The viewer's `seconds` have passed: runs the recorded frames they reach. None while
    // paused or once done.
    void Advance(double seconds);
    bool Done() const { return replayer_.Done(); }

    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // One of kSpeeds; anything else is left as it was.
    void SetSpeed(int speed);
    int speed() const { return speed_; }
    // The next of kSpeeds after the current one, round to the first.
    void NextSpeed();

    // Game time played and the record's whole, in seconds; their ratio, 0 to 1.
    double played() const { return played_; }
    double length() const { return length_; }
    double Progress() const { return length_ > 0 ? played_ / length_ : 1; }
    const Replayer& replayer() const { return replayer_; }

private:
    const MatchRecord& record_;
    Replayer replayer_;
    double length_ = 0;
    double played_ = 0;  // game time of the frames run
    double ahead_ = 0;   // the viewer's time, times the speed, not yet played
    int speed_ = 1;
    bool paused_ = false;
};

}  // namespace replay
