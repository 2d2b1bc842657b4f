#pragma once
// A multicast callback: any number of handlers, called in the order they were added.
#include <functional>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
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
