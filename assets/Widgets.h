#pragma once
// Pictures for controls and effects: rounded buttons and panels (grey, to be tinted by the
// image colour), a soft particle dot, a four-pointed sparkle and a warm glow.
#include <memory>

#include "engine/Assets.h"

namespace art {

// A button face `width` x `height` pixels: light at the top, darker at the bottom, with a
// deeper lip along its lower edge. White to mid grey, so an image colour tints it.
std::shared_ptr<const engine::Sprite> MakeButton(int width, int height);
// A panel: a dark rounded sheet with a lighter rim, shaded from the top.
std::shared_ptr<const engine::Sprite> MakePanel(int width, int height);
std::shared_ptr<const engine::Sprite> MakeParticleDot();
std::shared_ptr<const engine::Sprite> MakeSparkle();
std::shared_ptr<const engine::Sprite> MakeGlow();

}  // namespace art
