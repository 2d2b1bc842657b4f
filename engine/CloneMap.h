/*
 * Pairs the handles of a template's parts with those of their copies, so that references between
 * parts can be moved to the copy.
 */
#pragma once
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// Maps the objects and components of a template onto their copies while instantiating.
class CloneMap {
public:
    void Add(Handle from, Handle to) { pairs_.push_back({from, to}); }
    Handle Map(Handle h) const {
        for (const auto& [from, to] : pairs_)
            if (from == h) return to;
        // A handle without a pair comes back unchanged, so a reference to something outside the
        // template keeps its target.
        return h;
    }
    template <typename T>
    void Remap(Ref<T>& ref) const {
        Handle mapped = Map(ref.handle());
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = Ref<T>(registry::LookupObject(mapped));
        } else {
            // The cast is unchecked: a component must be paired with a copy of its own type.
            ref = Ref<T>(static_cast<T*>(registry::LookupComponent(mapped)));
        }
    }

private:
    std::vector<std::pair<Handle, Handle>> pairs_;
};

}  // namespace engine
