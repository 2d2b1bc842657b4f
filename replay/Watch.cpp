#include "replay/Watch.h"

#include <algorithm>

namespace replay {

Watch::Watch(engine::Engine& engine, engine::HeadlessBackend& backend, const MatchRecord& record)
    : record_(record), replayer_(engine, backend, record), length_(record.Seconds()) {
    replayer_.Begin();
}

void Watch::Advance(double seconds) {
    if (paused_ || Done()) return;
    ahead_ += std::max(0.0, seconds) * speed_;
    // A frame's step is a float: a little slack, so equal times are not a frame late.
    while (!Done()) {
        const double step = record_.steps[replayer_.frame()];
        if (ahead_ + 1e-9 < step) break;
        ahead_ -= step;
        played_ += step;
        replayer_.Frame();
    }
    if (Done()) ahead_ = 0;
}

void Watch::SetSpeed(int speed) {
    if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds))
        speed_ = speed;
}

void Watch::NextSpeed() {
    const int* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed_);
    speed_ = (at + 1 == std::end(kSpeeds)) ? kSpeeds[0] : *(at + 1);
}

}  // namespace replay
