/*
 * Turns named animation events into work on a lane: one asks the lane for its total score, the
 * other puts this container back over the lane and has it reset. fId links them, stored by the
 * first and read by the second, so the score event has to come first.
 */
#include "table/FinalStackParent.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "table/FinalStack.h"

namespace {
FinalStack* Lane(int id) {
    if (id >= 0 && id < static_cast<int>(FinalStack::Instance.size()))
        if (FinalStack* lane = FinalStack::Instance[static_cast<size_t>(id)].get()) return lane;
    engine::Log::Error("FinalStackParent: there is no lane " + std::to_string(id));
    return nullptr;
}
}  // namespace

void FinalStackParent::Awake() {
    animator = gameObject().GetComponent<engine::Animator>();
}

void FinalStackParent::CalculateScore(int id) {
    fId = id;
    if (FinalStack* lane = Lane(id)) lane->CalculateTotalStackScore();
}

void FinalStackParent::ResetObject() {
    // Done before the lane is looked up, so the scale returns to 1 even when fId names no lane.
    rectTransform().localScale = {1, 1, 1};
    if (FinalStack* lane = Lane(fId)) {
        // Back over its lane as the table lies now (turned or mirrored), at the lane's size.
        rectTransform().anchoredPosition = lane->Rect().anchoredPosition;
        rectTransform().localScale = lane->Rect().localScale;
        lane->ClearReset();
    }
}

bool FinalStackParent::CallOperation(std::string_view name, const engine::EventArg& arg) {
    if (name == "CalculateScore") {
        CalculateScore(arg.intParameter);
        return true;
    }
    if (name == "ResetObject") {
        ResetObject();
        return true;
    }
    return false;
}
