#pragma once
// The time each frame took, split into the update (everything the engine runs) and the render
// (drawing and presenting), and what a player sees of them: the intervals between frames shown,
// the frames held back while their art is painted, and the time from start to the first frame
// and to the first one of a usable screen. Summed up at the end: count, median, 99th percentile,
// worst, and the frames that missed a 60 Hz display's 16.7 ms (and two of its frames, 33.3 ms).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kBudgetSeconds = 1.0 / 60;

    // `started`: when the program started, what the first frames are timed from.
    explicit FrameStats(Clock::time_point started = Clock::now()) : started_(started) {}

    void Add(double updateSeconds, double renderSeconds);
    size_t count() const { return update_.size(); }
    // A frame is on the screen at `at`: drawn, or the screen already showed it.
    void Shown(Clock::time_point at);
    // A frame left undrawn while its art is painted: the screen keeps the one before.
    void Held() { ++held_; }
    // Asked after each frame shown until it says yes: whether that frame is usable (a menu whose
    // button answers a press).
    void WatchUsable(std::function<bool()> usable) { usable_ = std::move(usable); }

    struct Figures {
        double median = 0, p99 = 0, worst = 0;  // seconds
        size_t overBudget = 0;
        size_t overTwoFrames = 0;  // over 33.3 ms
    };
    Figures Frame() const;   // update and render together
    Figures Update() const;
    Figures Render() const;
    Figures Intervals() const;  // between frames shown
    size_t held() const { return held_; }
    std::optional<double> toFirstFrame() const { return firstShown_; }  // seconds from start
    std::optional<double> toUsable() const { return firstUsable_; }
    // Lines for the end of a run, in milliseconds; the frames over budget are then named (the
    // slowest few, in the order they came), so that a slow one can be found in the run.
    std::string Summary() const;
    static constexpr size_t kSlowFramesNamed = 16;

private:
    static Figures Of(std::vector<double> seconds);
    std::vector<double> update_, render_, intervals_;
    Clock::time_point started_;
    std::optional<Clock::time_point> lastShown_;
    std::optional<double> firstShown_, firstUsable_;
    std::function<bool()> usable_;
    size_t held_ = 0;
};

}  // namespace engine
