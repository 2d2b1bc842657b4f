#pragma once
// The guard every controller with a class-level Instance runs when its component is created:
// a live instance keeps serving and the newcomer's whole object is destroyed (through
// Technical::SingletonCloneCreated, which logs it); otherwise the newcomer becomes Instance.
// An instance destroyed with its scene reads as absent, so after a scene change the next one
// takes over quietly.
#include "engine/Lifetime.h"
#include "engine/Ref.h"

namespace engine {
class Component;
}

namespace guard {
// Logs "Instansing of the second singleton: <name>" and destroys the second copy's object.
void RejectSecondInstance(engine::Component& second, bool log);
}  // namespace guard

template <typename T>
class GuardedSingleton {
    struct Slot {
        engine::Ref<T> instance;
    };

public:
    // The scene's one instance, kept in the scene's lifetime.
    static inline engine::Ref<T>& Instance = engine::Lifetime::Scene().Get<Slot>().instance;

protected:
    // True when `self` is (now) the instance; false when it was a second copy and is going.
    static bool ClaimInstance(T* self, bool logSecond = true) {
        if (Instance && Instance.get() != self) {
            guard::RejectSecondInstance(*self, logSecond);
            return false;
        }
        Instance = self;
        return true;
    }
};
