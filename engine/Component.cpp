/*
 * Keeps a component's enabled flag in step with its OnEnable and OnDisable calls, and hands
 * routines and delayed calls to the current engine.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

// Only the flag is copied. Owner, handle and life-cycle flags start afresh, so a clone gets its
// own Awake and Start.
Component::Component(const Component& other) : enabled_(other.enabled_) {}

Component::~Component() = default;

RectTransform& Component::rectTransform() const { return owner_->rectTransform(); }
const std::string& Component::name() const { return owner_->name(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake or on an inactive object only the flag changes; WakeComponent reads it when it
    // runs.
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_ || destroyed_) return;
    if (enabled && !enabledCalled_) {
        // Set before the callback, so a SetEnabled(false) made inside OnEnable still gets its
        // OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().routines().Start(handle_, std::move(routine));
}

void Component::StopRoutine(RoutineHandle routine) { Engine::Current().routines().Stop(routine); }

void Component::StopAllRoutines() { Engine::Current().routines().StopAllOf(handle_); }

void Component::Invoke(std::string_view name, float seconds) {
    Engine::Current().ScheduleInvoke(*this, name, seconds);
}

bool Component::CallOperation(std::string_view, const EventArg&) { return false; }

}  // namespace engine
