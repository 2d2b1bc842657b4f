#pragma once
// Something drawn with a colour: the base of images and texts. A graphic with raycastTarget
// set takes pointer presses that land on its rectangle.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied into the colour when drawn; controls use it for their state tints.
    Color tint = Color::White();

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    bool IsRaycastTarget() const override { return raycastTarget && enabled(); }
};

}  // namespace engine
