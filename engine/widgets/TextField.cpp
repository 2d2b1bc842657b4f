#include "engine/widgets/TextField.h"

#include <unicode/uchar.h>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Lifetime.h"
#include "engine/Time.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// The field that takes the keyboard, one in a scene.
struct Focused {
    Ref<TextField> field;
};
Ref<TextField>& FocusedField() { return Lifetime::Scene().Get<Focused>().field; }

constexpr double kBlinkSeconds = 0.5;
constexpr char32_t kCaret = U'|';

size_t ColumnsOf(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    const int8_t type = u_charType(u);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR) return 0;
    const int width = u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

}  // namespace

size_t TextField::Columns(const std::u32string& text) {
    size_t columns = 0;
    for (char32_t c : text) columns += ColumnsOf(c);
    return columns;
}

void TextField::SetValue(const std::string& utf8) {
    chars_.clear();
    caret_ = 0;
    Insert(utf8);
    Show();
}

void TextField::Focus() {
    Ref<TextField>& focused = FocusedField();
    if (focused.get() == this) return;
    if (focused) focused->Blur();
    focused = Ref<TextField>(this);
    focusedAt_ = Time::time();
    Engine::Current().input().SetTextInput(true);
    Show();
}

void TextField::Blur() {
    Ref<TextField>& focused = FocusedField();
    if (focused.get() != this) return;
    focused.Reset();
    if (Engine::HasCurrent()) Engine::Current().input().SetTextInput(false);
    Show();
}

bool TextField::focused() const { return FocusedField().get() == this; }

void TextField::OnDisable() { Blur(); }
void TextField::OnDestroy() { Blur(); }

void TextField::RemapRefs(const CloneMap& map) {
    map.Remap(textComponent);
    map.Remap(placeholder);
}

void TextField::Insert(const std::string& utf8) {
    size_t columns = Columns(chars_);
    for (char32_t c : DecodeUtf8(utf8)) {
        // Control characters (a pasted line break or tab among them) have no place in a line.
        if (u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR) continue;
        const size_t width = ColumnsOf(c);
        if (chars_.size() >= maxChars || columns + width > maxColumns) break;
        chars_.insert(caret_++, 1, c);
        columns += width;
    }
    value_ = EncodeUtf8(chars_);
}

void TextField::Apply(Key key) {
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0) chars_.erase(--caret_, 1);
            break;
        case Key::Delete:
            if (caret_ < chars_.size()) chars_.erase(caret_, 1);
            break;
        case Key::Left: if (caret_ > 0) --caret_; break;
        case Key::Right: if (caret_ < chars_.size()) ++caret_; break;
        case Key::Home: caret_ = 0; break;
        case Key::End: caret_ = chars_.size(); break;
        default: break;
    }
    value_ = EncodeUtf8(chars_);
}

void TextField::Changed() { onChanged(value_); }

void TextField::Update() {
    if (!focused()) return;
    const std::string before = value_;
    for (const TextEdit& edit : Input::GetTextEdits()) {
        if (!edit.key) {
            Insert(edit.text);
        } else if (*edit.key == Key::Enter) {
            if (value_ != before) Changed();
            Show();
            onSubmit(value_);
            return;  // what follows Enter is the next screen's
        } else {
            Apply(*edit.key);
            focusedAt_ = Time::time();  // the caret shows while it moves
        }
    }
    if (value_ != before) {
        focusedAt_ = Time::time();
        Changed();
    }
    Show();
}

void TextField::Show() {
    if (placeholder) placeholder->gameObject().SetActive(chars_.empty() && !focused());
    if (!textComponent) return;
    std::u32string shown = chars_;
    const bool caretOn =
        focused() && static_cast<long>((Time::time() - focusedAt_) / kBlinkSeconds) % 2 == 0;
    if (caretOn) shown.insert(caret_, 1, kCaret);
    textComponent->text = EncodeUtf8(shown);
}

}  // namespace engine
