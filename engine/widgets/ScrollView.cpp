#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

namespace engine {

namespace {
constexpr float kLinesPerNotch = 3;

float CanvasY(Vector2 screen) { return Engine::Current().canvas().ScreenToWorld(screen).y; }
}  // namespace

float ScrollView::ViewHeight() const { return rectTransform().rect().height; }

float ScrollView::maxOffset() const {
    const RectTransform* c = content.get();
    if (!c) return 0;
    return std::max(0.0f, c->rect().height - ViewHeight());
}

void ScrollView::ScrollTo(float to) {
    offset_ = std::isfinite(to) ? std::clamp(to, 0.0f, maxOffset()) : 0.0f;
    if (RectTransform* c = content.get()) c->anchoredPosition = {0, offset_};
}

// A page opens at its top.
void ScrollView::OnEnable() { ScrollTo(0); }

void ScrollView::HoldContentToTheTop() {
    if (RectTransform* c = content.get()) {
        c->anchorMin = {0, 1};
        c->anchorMax = {1, 1};
        c->pivot = {0.5f, 1};
        c->sizeDelta.x = 0;
    }
}

void ScrollView::FitToText() {
    RectTransform* c = content.get();
    const Text* text = sizedBy.get();
    if (!c || !text) return;
    const float scale = Engine::Current().canvas().scaleFactor();
    TextMeasureAsk ask{text->text, text->fontSize, text->bold, c->rect().width, scale};
    if (measured_ == ask) return;
    const bool newText = !measured_ || measured_->text != ask.text;
    // Without a backend that lays text out the content keeps the view's height: it shows what
    // fits and does not move, rather than moving by a guess; it is asked again next frame.
    const std::optional<float> height = MeasureTextHeight(ask);
    c->sizeDelta.y = height.value_or(ViewHeight());
    if (std::optional<float> line = MeasureTextHeight({"Ag", text->fontSize, text->bold, 0, scale});
        line && *line > 0)
        lineHeight = *line;
    if (height) measured_ = std::move(ask);
    ScrollTo(newText ? 0 : offset_);
}

bool ScrollView::PointerOver() const {
    const Vector2 at = Engine::Current().canvas().ScreenToWorld(Input::pointerPosition());
    return rectTransform().WorldRect().Contains(at);
}

void ScrollView::Update() {
    HoldContentToTheTop();
    FitToText();
    const float page = std::max(lineHeight, ViewHeight() - lineHeight);
    if (Input::GetKeyDown(Key::Down)) ScrollBy(lineHeight);
    if (Input::GetKeyDown(Key::Up)) ScrollBy(-lineHeight);
    if (Input::GetKeyDown(Key::PageDown)) ScrollBy(page);
    if (Input::GetKeyDown(Key::PageUp)) ScrollBy(-page);
    if (Input::GetKeyDown(Key::Home)) ScrollTo(0);
    if (Input::GetKeyDown(Key::End)) ScrollTo(maxOffset());
    // A notch away from the player shows what is above.
    if (const int notches = Input::GetWheelSteps(); notches != 0 && PointerOver())
        ScrollBy(-static_cast<float>(notches) * kLinesPerNotch * lineHeight);
    ScrollTo(offset_);  // the content or the view may have changed size
}

void ScrollView::OnPointerDown(const PointerEvent& e) {
    dragStartOffset_ = offset_;
    dragStartY_ = CanvasY(e.pressPosition);
}

void ScrollView::OnPointerDrag(const PointerEvent& e) {
    ScrollTo(dragStartOffset_ + CanvasY(e.position) - dragStartY_);
}

bool ScrollView::ClaimsDrag(const PointerEvent& e) const {
    return maxOffset() > 0 && std::abs(CanvasY(e.position) - CanvasY(e.pressPosition)) > dragThreshold;
}

void ScrollView::RemapRefs(const CloneMap& map) {
    map.Remap(content);
    map.Remap(sizedBy);
}

}  // namespace engine
