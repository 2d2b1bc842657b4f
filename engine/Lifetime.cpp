#include "engine/Lifetime.h"

namespace engine {

Lifetime& Lifetime::Installation() {
    static Lifetime lifetime;
    return lifetime;
}

Lifetime& Lifetime::Scene() {
    static Lifetime lifetime;
    return lifetime;
}

Lifetime& Lifetime::Match() {
    static Lifetime lifetime;
    return lifetime;
}

size_t Lifetime::NextTypeId() {
    static size_t next = 0;
    return next++;
}

}  // namespace engine
