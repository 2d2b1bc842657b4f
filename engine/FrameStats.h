#pragma once
// The time each frame took, split into the update (everything the engine runs) and the render
// (drawing and presenting), summed up at the end: count, median, 99th percentile, worst, and the
// frames that missed a 60 Hz display's 16.7 ms.
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    static constexpr double kBudgetSeconds = 1.0 / 60;

    void Add(double updateSeconds, double renderSeconds);
    size_t count() const { return update_.size(); }

    struct Figures {
        double median = 0, p99 = 0, worst = 0;  // seconds
        size_t overBudget = 0;
    };
    Figures Frame() const;   // update and render together
    Figures Update() const;
    Figures Render() const;
    // Lines for the end of a run, in milliseconds; the frames over budget are then named (the
    // slowest few, in the order they came), so that a slow one can be found in the run.
    std::string Summary() const;
    static constexpr size_t kSlowFramesNamed = 16;

private:
    static Figures Of(std::vector<double> seconds);
    std::vector<double> update_, render_;
};

}  // namespace engine
