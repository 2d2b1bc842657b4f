#pragma once
// Turns SDL events into the engine's input: the left mouse button and the first finger on a
// touch screen become pointer presses, moves and releases (screen pixels, origin at the bottom
// left), the mouse wheel turns in notches, Escape and the Android back key become the back key, a window that loses focus or is
// minimised (or an app sent to the background) reports the focus lost, and the window's close
// button asks to close. While a text field takes the keyboard, typed text and the editing keys
// go to it, and the keys that play do not play. Moves between other events are folded into one per pump.
#include <SDL.h>

#include <optional>
#include <set>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine::sdl {

class InputTranslator {
public:
    // The window's size in SDL's coordinates and in screen pixels.
    void SetSizes(Vector2 window, Vector2 pixels);
    // Call before the first event of a pump.
    void Begin();
    // True when the event was one of ours.
    bool Translate(const SDL_Event& event, Input& input);
    // Sends a folded move and settles the touch count; call after the last event of a pump.
    void End(Input& input);

private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromTouch(float x, float y) const;
    void Queue(Input& input, Input::EventKind kind, Vector2 at);
    void FlushMove(Input& input);

    Vector2 window_{1, 1}, pixels_{1, 1};
    std::optional<Vector2> pendingMove_;
    std::set<SDL_FingerID> fingers_;
    std::optional<SDL_FingerID> primary_;  // the finger that drives the pointer
    bool touched_ = false;                 // a finger event came in this pump
    std::vector<bool> queuedPresses_;      // this pump's presses (true) and releases (false)
};

// The count to hand Input::SetTouchCount so that, after the queued presses and releases are
// applied (each press counts at least one touch, each release one fewer), the count is
// `fingers`.
int TouchCountBeforeQueued(int fingers, const std::vector<bool>& queuedPresses);

}  // namespace engine::sdl
