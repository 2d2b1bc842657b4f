#pragma once
// State that outlives a scene, kept by the lifetime it belongs to. Class-level fields of the game
// (they survive scene loads, as they would on a device) live in slots of a lifetime instead of
// being scattered statics reset by hand:
//   - the installation: one run of the game, from the start of its runtime to its end;
//   - the scene: from the build of a scene to the next one's (the singletons' Instance handles
//     and the registries of scene objects);
//   - the match: from the build of a match's scene to the next match's.
// A class keeps its fields in one struct and names them through references into its slot, so
// the game's own names stay as they are. A slot is made, value-initialised, on first use and
// never moves; Reset puts every slot back to its initial value in place, in one call. All of it
// is the main thread's.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Lifetime {
    struct SlotBase {
        virtual ~SlotBase() = default;
        virtual void Reset() = 0;
    };
    template <typename T>
    struct SlotOf final : SlotBase {
        T value{};
        void Reset() override { value = T{}; }
    };

public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // The program's three lifetimes. The engine resets the scene's as it builds a scene.
    static Lifetime& Installation();
    static Lifetime& Scene();
    static Lifetime& Match();

    template <typename T>
    T& Get() {
        const size_t id = TypeId<T>();
        if (id >= slots_.size()) slots_.resize(id + 1);
        if (!slots_[id]) slots_[id] = std::make_unique<SlotOf<T>>();
        return static_cast<SlotOf<T>&>(*slots_[id]).value;
    }

    // Every slot back to its initial value; references into the slots stay good.
    void Reset() {
        for (const auto& slot : slots_)
            if (slot) slot->Reset();
    }

private:
    static size_t NextTypeId();
    template <typename T>
    static size_t TypeId() {
        static const size_t id = NextTypeId();
        return id;
    }

    std::vector<std::unique_ptr<SlotBase>> slots_;
};

}  // namespace engine
