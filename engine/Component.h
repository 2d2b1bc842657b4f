#pragma once
// Components are the game's building blocks: owned by a scene object, called by the frame loop
// (Awake, OnEnable, Start, Update, FixedUpdate, OnDisable, OnDestroy), by pointer events, and by
// name (delayed invocations, animation events, button bindings).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/CloneMap.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class RectTransform;
// Argument of an operation called by name (animation events carry one).
struct EventArg {
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

struct PointerEvent {
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 pressPosition;  // where the press began
    Vector2 delta;          // movement since the previous event of this press
};

class Component {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    RectTransform& rectTransform() const;
    const std::string& name() const;
    Handle handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines run on this component and end, without their end step, when stopped or when this
    // component's object is destroyed. The first step runs at once, inside this call.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

    // Calls the operation `name` of this component after `seconds` of game time. Nothing cancels
    // it but the destruction of the component.
    void Invoke(std::string_view name, float seconds);

    // Operations callable by name; components list theirs by overriding this. Returns false when
    // the component has no operation of that name.
    virtual bool CallOperation(std::string_view name, const EventArg& arg);

    // Whether a press on this component's rectangle hits it (images and texts override this).
    virtual bool IsRaycastTarget() const { return false; }

    // Whether pointer presses on this object (or its children) are delivered here.
    virtual bool ReceivesPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    // Whether this component, above the object that took a press, takes the press over as the
    // pointer moves (a scroll view once the drag passes its threshold). The object that had it
    // gets its release and no click.
    virtual bool ClaimsDrag(const PointerEvent&) const { return false; }

    // Copying a template object copies its components through this, then lets each remap the
    // references it holds into the template onto the copy.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapRefs(const CloneMap&) {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults note that they are not overridden, so the frame loop stops calling them.
    virtual void Update() { hooksNotOverridden_ |= kUpdateHook; }
    virtual void FixedUpdate() { hooksNotOverridden_ |= kFixedUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    Handle handle_;
    uint64_t serial_ = 0;  // creation order within its engine
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    static constexpr uint8_t kUpdateHook = 1, kFixedUpdateHook = 2;
    uint8_t hooksNotOverridden_ = 0;
};

// Gives a component type its copy operation; every concrete component derives through this.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
