#pragma once
// A headless bot run's options: the platform's seed given, the engine's derived from it by the
// caller's own rule, so that the matches of one group of tests never repeat another group's.
#include <cstdint>

#include "app/Options.h"

namespace harness {

inline app::Options BotOptions(uint64_t seed, uint64_t (*engineSeedOf)(uint64_t)) {
    app::Options o;
    o.headless = o.bot = true;
    o.platformSeed = seed;
    o.engineSeed = engineSeedOf(seed);
    return o;
}

}  // namespace harness
