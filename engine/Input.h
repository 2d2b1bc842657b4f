#pragma once
// Pointer input. Backends (and the test harness) queue pointer events and the back key; the
// frame loop delivers them at the start of the next frame: a press to the topmost raycast target
// under the pointer, moves and the release to the object that took the press.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;

// A point of the canvas in sixteenths of a canvas unit, where pointer input lands.
struct CanvasPoint {
    int32_t x = 0, y = 0;
    bool operator==(const CanvasPoint&) const = default;
};
inline constexpr float kCanvasPointsPerUnit = 16;
// The grid point nearest a point in canvas units (far-off points are held to the grid's reach).
CanvasPoint SnapToCanvasGrid(Vector2 canvasUnits);
inline Vector2 CanvasUnitsOf(CanvasPoint p) {
    return {static_cast<float>(p.x) / kCanvasPointsPerUnit,
            static_cast<float>(p.y) / kCanvasPointsPerUnit};
}

// Keyboard keys, by the character they type: letters as capitals, digits, the space bar; keys
// that type nothing take control codes or codes past the printable ones (a record stores a key
// in a byte).
enum class Key : int { Backspace = 0x08, Enter = 0x0D, Space = ' ', Digit1 = '1', Digit2 = '2',
                       Digit3 = '3', E = 'E', Q = 'Q', W = 'W', Delete = 0x7F, Up = 0x81,
                       Down = 0x82, PageUp = 0x83, PageDown = 0x84, Home = 0x85, End = 0x86,
                       Left = 0x87, Right = 0x88 };
// Every key with the name a script or a test calls it by.
struct KeyName {
    Key key;
    std::string_view name;
};
inline constexpr KeyName kKeyNames[] = {
    {Key::Space, "SPACE"},         {Key::Digit1, "1"},      {Key::Digit2, "2"},
    {Key::Digit3, "3"},            {Key::Q, "Q"},           {Key::W, "W"},
    {Key::E, "E"},                 {Key::Up, "UP"},         {Key::Down, "DOWN"},
    {Key::PageUp, "PAGEUP"},       {Key::PageDown, "PAGEDOWN"}, {Key::Home, "HOME"},
    {Key::End, "END"},             {Key::Backspace, "BACKSPACE"}, {Key::Enter, "ENTER"},
    {Key::Delete, "DELETE"},       {Key::Left, "LEFT"},     {Key::Right, "RIGHT"}};
// "SPACE", "1", "Q", "PageUp", "Backspace" (case does not matter): a key a script or a test can
// name.
std::optional<Key> KeyFromName(std::string_view name);
// Backspace, Enter, Delete, Left and Right: keys that only edit typed text (a match record
// leaves them out).
bool IsEditingKey(Key key);

// One step of typing, in the order it came: text (UTF-8, as the keyboard and its input method
// made it) or an editing key.
struct TextEdit {
    std::string text;
    std::optional<Key> key;  // set for a key, and then `text` is empty
};

inline constexpr int32_t kMaxWheelSteps = 1000;

class Input {
public:
    // FocusLost: the window went to the background or was minimised. Close: the player asked
    // to close the window; it closes after that frame unless a component calls CancelClose.
    // Wheel: the mouse wheel turned, `wheelSteps` notches, positive away from the player.
    // Text: typed text, while a text field asks for it.
    enum class EventKind { Down, Move, Up, Back, FocusLost, Close, KeyDown, Wheel, Text };
    struct Event {
        EventKind kind;
        Vector2 position;      // screen pixels
        Key key = Key::Space;  // KeyDown only
        // Pointer events: the point in canvas sixteenths. The frame loop snaps every pointer
        // to this grid, so a recorded match meets the same points when it is replayed.
        CanvasPoint canvas{};
        bool canvasGiven = false;  // queued in canvas units (a replay): `position` follows
        int32_t wheelSteps = 0;    // Wheel only
        std::string text{};        // Text only
    };
    // What the pointer looked like between frames; a replay starts from where the match did.
    struct PointerState {
        Vector2 position, lastPosition, pressPosition;
        bool held = false;
        int touchCount = 0;
    };

    void QueuePointerDown(Vector2 screen) { queue_.push_back({EventKind::Down, screen}); }
    void QueuePointerMove(Vector2 screen) { queue_.push_back({EventKind::Move, screen}); }
    void QueuePointerUp(Vector2 screen) { queue_.push_back({EventKind::Up, screen}); }
    void QueueBack() { queue_.push_back({EventKind::Back, {}}); }
    void QueueFocusLost() { queue_.push_back({EventKind::FocusLost, {}}); }
    void QueueClose() { queue_.push_back({EventKind::Close, {}}); }
    void QueueKeyDown(Key key) { queue_.push_back({EventKind::KeyDown, {}, key}); }
    // Held to kMaxWheelSteps a notch count: past any wheel, and what a record can hold.
    void QueueWheel(int32_t steps) {
        steps = steps < -kMaxWheelSteps ? -kMaxWheelSteps : std::min(steps, kMaxWheelSteps);
        queue_.push_back({EventKind::Wheel, {}, Key::Space, {}, false, steps, {}});
    }
    void QueueText(std::string utf8) {
        queue_.push_back({EventKind::Text, {}, Key::Space, {}, false, 0, std::move(utf8)});
    }
    // Whether a text field is taking typed text: the backend turns its text input (and a
    // phone's on-screen keyboard) on and off to match, and keys that type go to the field.
    void SetTextInput(bool on) { textInput_ = on; }
    bool textInput() const { return textInput_; }
    // A pointer event at a point of the canvas given in sixteenths (Down, Move or Up).
    void QueuePointerAt(EventKind kind, CanvasPoint canvas) {
        queue_.push_back({kind, {}, Key::Space, canvas, true});
    }
    // Fingers on the screen; a mouse counts as one while its button is held.
    void SetTouchCount(int count) { touchCount_ = count; }
    int touches() const { return touchCount_; }
    PointerState pointerState() const;
    void RestorePointerState(const PointerState& state);

    // State as the game reads it.
    static Vector2 pointerPosition();
    static int touchCount();
    static bool GetPointer();  // held
    static bool GetPointerDown();
    static bool GetPointerUp();
    static bool GetBackKeyDown();
    static bool GetFocusLost();
    static bool GetCloseRequested();
    // Keeps the window open after this frame's close request (the game asks first).
    static void CancelClose();
    static bool GetKeyDown(Key key);  // pressed this frame
    static int GetWheelSteps();       // the wheel's notches this frame, positive away
    // This frame's typing, in order: what a text field applies.
    static const std::vector<TextEdit>& GetTextEdits();
    // Whether the keys pressed now type into a text field rather than play.
    static bool IsTyping();

    // Frame loop side.
    void BeginFrame();
    // A close request this frame that nothing cancelled.
    bool closeGoesAhead() const { return closeThisFrame_ && !closeCancelled_; }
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
    bool focusLostThisFrame_ = false;
    bool closeThisFrame_ = false;
    bool closeCancelled_ = false;
    std::set<Key> keysThisFrame_;
    int wheelThisFrame_ = 0;
    std::vector<TextEdit> editsThisFrame_;
    bool textInput_ = false;
};

}  // namespace engine
