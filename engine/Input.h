#pragma once
// Pointer input. Backends (and the test harness) queue pointer events and the back key; the
// frame loop delivers them at the start of the next frame: a press to the topmost raycast target
// under the pointer, moves and the release to the object that took the press.
#include <deque>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;

class Input {
public:
    enum class EventKind { Down, Move, Up, Back };
    struct Event {
        EventKind kind;
        Vector2 position;
    };

    void QueuePointerDown(Vector2 screen) { queue_.push_back({EventKind::Down, screen}); }
    void QueuePointerMove(Vector2 screen) { queue_.push_back({EventKind::Move, screen}); }
    void QueuePointerUp(Vector2 screen) { queue_.push_back({EventKind::Up, screen}); }
    void QueueBack() { queue_.push_back({EventKind::Back, {}}); }
    // Fingers on the screen; a mouse counts as one while its button is held.
    void SetTouchCount(int count) { touchCount_ = count; }

    // State as the game reads it.
    static Vector2 pointerPosition();
    static int touchCount();
    static bool GetPointer();  // held
    static bool GetPointerDown();
    static bool GetPointerUp();
    static bool GetBackKeyDown();

    // Frame loop side.
    void BeginFrame();
    bool HasEvents() const { return !queue_.empty(); }
    Event PopEvent() {
        Event e = queue_.front();
        queue_.pop_front();
        return e;
    }
    void Apply(const Event& e);
    Ref<GameObject> pressed;  // the object that took the current press
    Vector2 pressPosition;
    Vector2 lastPosition;

private:
    std::deque<Event> queue_;
    Vector2 position_;
    int touchCount_ = 0;
    bool held_ = false;
    bool downThisFrame_ = false;
    bool upThisFrame_ = false;
    bool backThisFrame_ = false;
};

}  // namespace engine
