#include "data/DailyRecord.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "data/DatabaseValue.h"
#include "data/Outbox.h"

namespace dailyrecord {

namespace {

struct State {
    std::mutex mutex;  // guards the fields below
    std::vector<std::string> waiting;  // kept paths not yet answered, one per write
    bool finished = false;
    bool refused = false;
};

State& Current() {
    static State state;
    return state;
}

void Heard(const online::outbox::Delivery& delivery) {
    State& s = Current();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find(s.waiting.begin(), s.waiting.end(), delivery.entry.path);
    if (it == s.waiting.end()) return;
    s.waiting.erase(it);
    if (!delivery.acknowledged) s.refused = true;
}

}  // namespace

void Begin() {
    State& s = Current();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.waiting.clear();
        s.finished = false;
        s.refused = false;
    }
    online::outbox::SetDeliveryListener(&s, Heard);
}

void Writes(const std::string& path) {
    // As the database's doorway keeps it in the outbox.
    const std::optional<std::string> joined = online::database::JoinPath(path);
    State& s = Current();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.waiting.push_back(joined ? online::database::EncodePath(*joined) : path);
}

void Finish() {
    State& s = Current();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.finished = true;
}

bool Acknowledged() {
    State& s = Current();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.finished && !s.refused && s.waiting.empty();
}

}  // namespace dailyrecord
