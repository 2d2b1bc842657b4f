#pragma once
// The rectangle transform every scene object carries. Coordinates are canvas units; world space
// has its origin at the lower-left corner of the canvas, y up. A root object's parent rectangle
// is the whole canvas.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform : public ComponentOf<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    Vector3 localScale{1, 1, 1};
    float localZ = 0;

    // The rectangle in this object's own space (origin at the pivot), before scale.
    Rect rect() const;
    Vector2 size() const;

    // Position of the pivot in the parent's space (origin at the parent's pivot).
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);

    // Position of the pivot in world space, and the product of the scales above and here.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Vector2 lossyScale() const;

    // The rectangle in world space, scale included.
    Rect WorldRect() const;

    void SetAnchoredX(float x) { anchoredPosition.x = x; }
    void SetAnchoredY(float y) { anchoredPosition.y = y; }
    void SetSize(Vector2 s) { sizeDelta = s; }
    // Stretches the rectangle over its whole parent.
    void StretchToParent();

private:
    Rect ParentRect() const;
    Vector2 AnchorReference() const;
    // World position and scale of the parent's pivot (the canvas centre for a root).
    Vector3 ParentWorldPosition() const;
    Vector2 ParentLossyScale() const;
};

}  // namespace engine
