#pragma once
// A line of text the player types: pressing it (or Focus) takes the keyboard, typed text goes in
// at the caret, Backspace and Delete take out the character before or after it, Left, Right,
// Home and End move it, and Enter confirms. Text arrives as UTF-8 from the keyboard's input
// method; whatever does not decode, and control characters, never get in. The line is held to
// `maxChars` characters and to `maxColumns` columns (a wide letter of Chinese, Japanese or
// Korean takes two, an accent that combines with the letter before it none), so it fits its
// box whatever the script. One field at a time takes the keyboard.
#include <string>

#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "engine/widgets/Text.h"

namespace engine {

class TextField : public ComponentOf<TextField> {
public:
    Ref<Text> textComponent;  // shows the line and the caret
    Ref<Text> placeholder;    // shown while the line is empty
    size_t maxChars = 20;
    size_t maxColumns = 40;
    Event<const std::string&> onChanged;
    Event<const std::string&> onSubmit;  // Enter

    const std::string& value() const { return value_; }
    // Replaces the line (held to the limits) and puts the caret at its end; no onChanged.
    void SetValue(const std::string& utf8);
    size_t caret() const { return caret_; }  // in characters from the start
    void Focus();
    void Blur();
    bool focused() const;

    // How many columns a line stands in (see above).
    static size_t Columns(const std::u32string& text);

    bool ReceivesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override { Focus(); }
    void RemapRefs(const CloneMap& map) override;

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Insert(const std::string& utf8);
    void Apply(Key key);
    void Show();
    void Changed();
    std::u32string chars_;
    std::string value_;
    size_t caret_ = 0;
    double focusedAt_ = 0;  // the caret blinks from here
};

}  // namespace engine
