#pragma once
// A paged view: its content holds one page per child, laid side by side one page width apart.
// Dragging moves the content; on release it snaps to the nearest page, or to the next one in
// the drag's direction once the drag passed a share of a page.
#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"

namespace engine {

class ScrollSnap : public ComponentOf<ScrollSnap>, public FrameTicked {
public:
    ScrollSnap() = default;
    ScrollSnap(const ScrollSnap& o);

    Ref<RectTransform> content;
    float pageWidth = 0;         // 0: the view's own width
    float swipeThreshold = 0.2f;  // share of a page that turns it
    float snapDuration = 0.25f;
    Event<int> onPageChanged;

    int pageCount() const;
    int currentPage() const { return page_; }
    void GoToScreen(int page, bool animate = true);
    void NextScreen() { GoToScreen(page_ + 1); }
    void PreviousScreen() { GoToScreen(page_ - 1); }

    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&) override;
    void Tick(float dt) override;
    void RemapRefs(const CloneMap& map) override { map.Remap(content); }

protected:
    void Awake() override;

private:
    float PageWidth() const;
    float PagePosition(int page) const { return -static_cast<float>(page) * PageWidth(); }
    int page_ = 0;
    bool dragging_ = false;
    float dragStartX_ = 0;
    bool snapping_ = false;
    float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
};

}  // namespace engine
