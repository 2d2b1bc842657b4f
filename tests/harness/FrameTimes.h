#pragma once
// Frame times for tests of uneven frames.
#include <functional>
#include <memory>

#include "engine/Random.h"
#include "engine/Time.h"

namespace harness {

// Window-like frames: whole ticks around 60 Hz (as the window steps) with the odd long frame;
// `slower` times as long (2: around 30 Hz).
inline std::function<float()> WindowLikeFrames(uint64_t seed, int slower = 1) {
    auto rng = std::make_shared<engine::Pcg32>(seed);
    return [rng, slower] {
        const uint32_t r = rng->Next();
        return engine::StepOfTicks(slower * (r % 97 == 0 ? 150 : 26 + static_cast<int>(r % 13)));
    };
}

}  // namespace harness
