#pragma once
// A component's table of operations callable by name (delayed invocations, animation events,
// control bindings), for its CallOperation override.
#include <string_view>

namespace engine {

template <typename T>
struct NamedOperation {
    std::string_view name;
    void (T::*operation)();
};

// Calls the operation of that name on `self`; false when the table has none.
template <typename T, size_t N>
bool CallNamed(T& self, std::string_view name, const NamedOperation<T> (&table)[N]) {
    for (const NamedOperation<T>& entry : table) {
        if (entry.name == name) {
            (self.*entry.operation)();
            return true;
        }
    }
    return false;
}

}  // namespace engine
