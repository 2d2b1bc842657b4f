#pragma once
// A multicast callback: any number of handlers, called in the order they were added.
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    Event() = default;
    // A single handler converts, so a lambda can be passed where an event is expected.
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                      !std::is_same_v<std::decay_t<F>, Event>>>
    Event(F&& handler) {
        *this += Handler(std::forward<F>(handler));
    }
    Event& operator+=(Handler h) {
        if (h) handlers_.push_back(std::move(h));
        return *this;
    }
    void operator()(Args... args) const {
        // A handler may add handlers; those run from the next call on.
        const size_t count = handlers_.size();
        for (size_t i = 0; i < count; ++i) handlers_[i](args...);
    }
    bool empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};

using Action = Event<>;

}  // namespace engine
