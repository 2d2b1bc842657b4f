#pragma once
// A typed signal: how a lower part of the game tells a higher one that something happened without
// knowing it. The higher component connects when its scene is built; an emit calls the handlers at
// once, in the order they were connected, so every effect keeps its place in the frame.
// A connection belongs to the component that made it: once that component is destroyed (also with
// its scene) the handler is never called again and is dropped. Signals can therefore be
// class-level and outlive scenes without ever calling into a scene that is gone.
#include <functional>
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "engine/Ref.h"

namespace engine {

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    void Connect(const Component& owner, Handler handler) {
        if (handler) slots_.push_back({registry::HandleOf(&owner), std::move(handler)});
    }
    // Drops what `owner` connected: a component that rewires itself (e.g. a copy taking over
    // from its original) connects afresh.
    void Disconnect(const Component& owner) {
        const Handle h = registry::HandleOf(&owner);
        std::erase_if(slots_, [&](const Slot& s) { return s.owner == h; });
    }

    void Emit(Args... args) {
        // A handler may connect more; those hear from the next emit on.
        const size_t count = slots_.size();
        bool gone = false;
        for (size_t i = 0; i < count && i < slots_.size(); ++i) {
            if (!registry::LookupComponent(slots_[i].owner)) {
                gone = true;
                continue;
            }
            // Copied: a handler may disconnect and so move the list under it.
            Handler handler = slots_[i].handler;
            handler(args...);
        }
        if (gone)
            std::erase_if(slots_,
                          [](const Slot& s) { return !registry::LookupComponent(s.owner); });
    }
    void operator()(Args... args) { Emit(std::forward<Args>(args)...); }

    // Someone live listens.
    bool Connected() const {
        for (const Slot& s : slots_)
            if (registry::LookupComponent(s.owner)) return true;
        return false;
    }

private:
    struct Slot {
        Handle owner;
        Handler handler;
    };
    std::vector<Slot> slots_;
};

}  // namespace engine
