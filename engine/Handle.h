#pragma once
// Generational handles: an index plus a generation. A handle to a destroyed entry, or to a slot
// that has been reused since, reads as absent; nothing outside the owner keeps a raw pointer.
#include <cstdint>
#include <vector>

namespace engine {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never issued: a default handle is null
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

template <typename T>
class HandleTable {
public:
    Handle Add(T* item) {
        uint32_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.item = item;
        if (++s.generation == 0) s.generation = 1;
        return {index, s.generation};
    }

    void Remove(Handle h) {
        if (Get(h) == nullptr) return;
        slots_[h.index].item = nullptr;
        freeSlots_.push_back(h.index);
    }

    T* Get(Handle h) const {
        if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.item : nullptr;
    }

private:
    struct Slot {
        T* item = nullptr;
        uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
};

}  // namespace engine
