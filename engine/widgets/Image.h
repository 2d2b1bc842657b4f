#pragma once
// A picture on a rectangle: a sprite tinted by the colour (a plain coloured rectangle without a
// sprite).
#include <memory>

#include "engine/Assets.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Image : public ComponentOf<Image, Graphic> {
public:
    std::shared_ptr<const Sprite> sprite;
    bool preserveAspect = false;
    float fillAmount = 1;  // share of the width drawn, from the left
};

}  // namespace engine
