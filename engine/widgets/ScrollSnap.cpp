/*
 * Moves the content horizontally so that page n rests at minus n page widths. Pointer events drag
 * it freely, and the release picks a page and hands it to GoToScreen, which either places the
 * content or starts a glide that Tick finishes. A new press cancels a running glide.
 */
#include "engine/widgets/ScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

ScrollSnap::ScrollSnap(const ScrollSnap& o)
    : ComponentOf<ScrollSnap>(o), FrameTicked(o), content(o.content), pageWidth(o.pageWidth),
      swipeThreshold(o.swipeThreshold), snapDuration(o.snapDuration) {}

void ScrollSnap::Awake() { Engine::Current().AddTicked(this, handle()); }

float ScrollSnap::PageWidth() const {
    return pageWidth > 0 ? pageWidth : rectTransform().size().x;
}

// Hidden children are not pages, so the count follows what is switched on at the moment.
int ScrollSnap::pageCount() const {
    RectTransform* c = content.get();
    if (!c) return 0;
    int n = 0;
    for (const auto& child : c->gameObject().children())
        if (child->activeSelf()) ++n;
    return n;
}

void ScrollSnap::GoToScreen(int page, bool animate) {
    RectTransform* c = content.get();
    int count = pageCount();
    if (!c || count == 0) return;
    // The clamp lets NextScreen and PreviousScreen step past either end without a check of their
    // own.
    page = std::clamp(page, 0, count - 1);
    bool changed = page != page_;
    page_ = page;
    if (animate && snapDuration > 0) {
        snapping_ = true;
        snapFrom_ = c->anchoredPosition.x;
        snapTo_ = PagePosition(page);
        snapTime_ = 0;
    } else {
        snapping_ = false;
        c->anchoredPosition.x = PagePosition(page);
    }
    // Comes last, so a handler already sees the new page and may itself call GoToScreen.
    if (changed) onPageChanged(page_);
}

void ScrollSnap::OnPointerDown(const PointerEvent&) {
    if (RectTransform* c = content.get()) {
        dragging_ = true;
        snapping_ = false;
        dragStartX_ = c->anchoredPosition.x;
    }
}

void ScrollSnap::OnPointerDrag(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!dragging_ || !c) return;
    // Pointer movement is in screen units, the position in canvas units: 30 at a scale factor of
    // 1.5 moves the content by 20.
    c->anchoredPosition.x += e.delta.x / Engine::Current().canvas().scaleFactor();
}

void ScrollSnap::OnPointerUp(const PointerEvent&) {
    RectTransform* c = content.get();
    if (!dragging_ || !c) return;
    dragging_ = false;
    float moved = c->anchoredPosition.x - dragStartX_;
    float width = PageWidth();
    int target = page_;
    if (width > 0 && std::abs(moved) > swipeThreshold * width) {
        // With a width of 1000 and a threshold of 0.2, a drag of 250 rounds to 0 pages but still
        // turns one, while 1600 turns two. A shorter drag than 200 glides back to the current
        // page.
        int pages = std::max(1, static_cast<int>(std::round(std::abs(moved) / width)));
        target = moved < 0 ? page_ + pages : page_ - pages;
    }
    GoToScreen(target);
}

void ScrollSnap::Tick(float dt) {
    RectTransform* c = content.get();
    if (!snapping_ || !c) return;
    snapTime_ += dt;
    float t = Clamp01(snapTime_ / snapDuration);
    // Starts fast and slows down: at half the time, three quarters of the way is done.
    float eased = t * (2 - t);
    c->anchoredPosition.x = LerpUnclamped(snapFrom_, snapTo_, eased);
    if (t >= 1) snapping_ = false;
}

}  // namespace engine
