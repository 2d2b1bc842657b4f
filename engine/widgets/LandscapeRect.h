#pragma once
// A second layout of its object's rectangle for a canvas wider than tall: its anchors, place and
// size there, and the picture that fits that size. It applies the layout that fits the canvas
// when its object shows and on the frame the canvas changes shape, so a screen built for one
// shape re-lays itself when the window turns, also while it shows.
#include <memory>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class LandscapeRect : public ComponentOf<LandscapeRect> {
public:
    struct Layout {
        Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
        Vector2 anchoredPosition, sizeDelta;
        Vector3 localScale{1, 1, 1};
        std::shared_ptr<const Sprite> sprite;  // for the object's image; none keeps the image's
    };
    Layout portrait, landscape;

    // Takes the rectangle (and its image's picture) as it stands now for its portrait layout,
    // and as the start of its landscape one.
    void KeepPortrait();
    // The layout that fits the canvas, unless it is the one applied last.
    void Apply();
    // The layout that fits the canvas, also when it is the one applied last (after a change).
    void Reapply() {
        applied_ = -1;
        Apply();
    }

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

private:
    int applied_ = -1;  // 0 portrait, 1 landscape, -1 none yet
};

}  // namespace engine
