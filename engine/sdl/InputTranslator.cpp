#include "engine/sdl/InputTranslator.h"

#include <algorithm>

namespace engine::sdl {

namespace {
// The keys the game can be played with; the number row and the keypad both give digits.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_1: case SDLK_KP_1: return Key::Digit1;
        case SDLK_2: case SDLK_KP_2: return Key::Digit2;
        case SDLK_3: case SDLK_KP_3: return Key::Digit3;
        case SDLK_q: return Key::Q;
        case SDLK_w: return Key::W;
        case SDLK_e: return Key::E;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        default: return std::nullopt;
    }
}

// The keys that edit a text field's line; they repeat while held.
std::optional<Key> EditingKeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        default: return std::nullopt;
    }
}
}  // namespace

// Tries starting counts from zero up and returns the first that ends at `fingers`. With one finger
// left after a single release, starts 0 and 1 both end at 0 and start 2 ends at 1, so the answer
// is 2.
int TouchCountBeforeQueued(int fingers, const std::vector<bool>& queuedPresses) {
    auto after = [&](int count) {
        for (bool press : queuedPresses)
            count = press ? std::max(count, 1) : std::max(count - 1, 0);
        return count;
    };
    const int releases =
        static_cast<int>(std::count(queuedPresses.begin(), queuedPresses.end(), false));
    // A release takes away at most one touch, so a start above fingers + releases would still end
    // too high.
    for (int start = 0; start <= fingers + releases; ++start)
        if (after(start) == fingers) return start;
    // Reached when no start fits: zero fingers after a lone press cannot be met, since a press
    // leaves at least one.
    return fingers;
}

void InputTranslator::SetSizes(Vector2 window, Vector2 pixels) {
    // Kept at 1 or more because FromWindow divides by it.
    window_ = {std::max(window.x, 1.0f), std::max(window.y, 1.0f)};
    pixels_ = pixels;
}

void InputTranslator::Begin() {
    pendingMove_.reset();
    touched_ = false;
    queuedPresses_.clear();
}

Vector2 InputTranslator::FromWindow(float x, float y) const {
    // In a 400 x 800 window with 800 x 1600 pixels, the point (100, 200) becomes (200, 1200).
    return {x * pixels_.x / window_.x, pixels_.y - y * pixels_.y / window_.y};
}

Vector2 InputTranslator::FromTouch(float x, float y) const {
    // SDL gives touches as fractions of the window, so the window's size plays no part here.
    return {x * pixels_.x, (1 - y) * pixels_.y};
}

void InputTranslator::FlushMove(Input& input) {
    if (pendingMove_) input.QueuePointerMove(*pendingMove_);
    pendingMove_.reset();
}

void InputTranslator::Queue(Input& input, Input::EventKind kind, Vector2 at) {
    FlushMove(input);  // a folded move still comes before what followed it
    switch (kind) {
        case Input::EventKind::Down:
            input.QueuePointerDown(at);
            queuedPresses_.push_back(true);
            break;
        case Input::EventKind::Up:
            input.QueuePointerUp(at);
            queuedPresses_.push_back(false);
            break;
        case Input::EventKind::Back:
            input.QueueBack();
            break;
        case Input::EventKind::FocusLost:
            input.QueueFocusLost();
            break;
        case Input::EventKind::Close:
            input.QueueClose();
            break;
        case Input::EventKind::KeyDown:
        case Input::EventKind::Wheel:
        case Input::EventKind::Text:
            break;  // keys, the wheel and text are queued with what they carry, not through here
        case Input::EventKind::Move:
            input.QueuePointerMove(at);
            break;
    }
}

bool InputTranslator::Translate(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            Queue(input,
                  e.type == SDL_MOUSEBUTTONDOWN ? Input::EventKind::Down : Input::EventKind::Up,
                  FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            pendingMove_ =
                FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
            // Natural scrolling reports the wheel flipped; the engine's notches are the wheel's.
            const int steps =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            FlushMove(input);
            input.QueueWheel(steps);
            return true;
        }
        case SDL_FINGERDOWN:
            touched_ = true;
            fingers_.insert(e.tfinger.fingerId);
            if (!primary_) {
                primary_ = e.tfinger.fingerId;
                Queue(input, Input::EventKind::Down, FromTouch(e.tfinger.x, e.tfinger.y));
            }
            return true;
        case SDL_FINGERMOTION:
            if (primary_ == e.tfinger.fingerId) pendingMove_ = FromTouch(e.tfinger.x, e.tfinger.y);
            return true;
        case SDL_FINGERUP:
            touched_ = true;
            fingers_.erase(e.tfinger.fingerId);
            if (primary_ == e.tfinger.fingerId) {
                primary_.reset();
                Queue(input, Input::EventKind::Up, FromTouch(e.tfinger.x, e.tfinger.y));
            }
            return true;
        case SDL_TEXTINPUT:
            if (!input.textInput()) return false;
            FlushMove(input);
            input.QueueText(e.text.text);
            return true;
        case SDL_KEYDOWN: {
            if (input.textInput()) {
                // While a field takes the keyboard, the keys that type are its text (through
                // SDL_TEXTINPUT), not moves of the game.
                if (std::optional<Key> key = EditingKeyOf(e.key.keysym.sym)) {
                    FlushMove(input);
                    input.QueueKeyDown(*key);
                    return true;
                }
                if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK)
                    return KeyOf(e.key.keysym.sym).has_value();
            }
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                Queue(input, Input::EventKind::Back, {});
                return true;
            }
            std::optional<Key> key = KeyOf(e.key.keysym.sym);
            if (!key) return false;
            FlushMove(input);
            input.QueueKeyDown(*key);
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
#ifdef __EMSCRIPTEN__
                // A page hidden (another tab, the phone's home screen) is the browser's
                // going to the background.
                case SDL_WINDOWEVENT_HIDDEN:
#endif
                    Queue(input, Input::EventKind::FocusLost, {});
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    Queue(input, Input::EventKind::Close, {});
                    return true;
                default:
                    return false;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            Queue(input, Input::EventKind::FocusLost, {});
            return true;
        default:
            return false;
    }
}

void InputTranslator::End(Input& input) {
    FlushMove(input);
    // Without a finger event the engine's touch count is left alone, so mouse presses never reset
    // it.
    if (touched_)
        input.SetTouchCount(
            TouchCountBeforeQueued(static_cast<int>(fingers_.size()), queuedPresses_));
}

}  // namespace engine::sdl
