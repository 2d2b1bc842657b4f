#pragma once
// A viewport on content taller than itself: its object clips (give it a RectMask) and its
// content, anchored to its top, moves up and down within bounds. The pointer drags it (also
// from a control inside, once the drag passes `dragThreshold`, so a tap still presses the
// control), the wheel over it turns it three lines a notch, and the keys move it: Up and Down a
// line, PageUp and PageDown a page, Home and End to either end. Content that fits does not move.
#include <optional>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"
#include "engine/TextMeasure.h"
#include "engine/widgets/Text.h"

namespace engine {

class ScrollView : public ComponentOf<ScrollView> {
public:
    // Anchored to the top across the viewport's width; its height is its own unless `sizedBy`.
    Ref<RectTransform> content;
    // A text on the content whose laid-out height (as the backend wraps it) is the content's.
    Ref<Text> sizedBy;
    float dragThreshold = 24;  // canvas units a press moves before it is a drag
    float lineHeight = 60;     // canvas units; with `sizedBy`, the text's own line

    // How far the content is moved up, from 0 (its top showing) to maxOffset().
    float offset() const { return offset_; }
    float maxOffset() const;
    void ScrollTo(float offset);
    void ScrollBy(float delta) { ScrollTo(offset_ + delta); }

    bool IsRaycastTarget() const override { return true; }
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    bool ClaimsDrag(const PointerEvent& e) const override;
    void RemapRefs(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void HoldContentToTheTop();
    void FitToText();
    float ViewHeight() const;
    bool PointerOver() const;
    float offset_ = 0;
    float dragStartOffset_ = 0;
    float dragStartY_ = 0;  // canvas units
    std::optional<TextMeasureAsk> measured_;
};

}  // namespace engine
