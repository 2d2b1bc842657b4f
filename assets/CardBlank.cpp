#include "assets/CardBlank.h"

#include "assets/Shapes.h"

namespace art {

Canvas BlankCard(engine::Color top, engine::Color bottom, engine::Color border) {
    static const Mask sheet = RoundedBoxMask(kCardWidth, kCardHeight, kCardRadius);
    static const Mask rim = RoundedBoxOutline(kCardWidth, kCardHeight, kCardRadius, 2.0f);
    Canvas card(kCardWidth, kCardHeight);
    card.Draw(sheet, 0, 0, VerticalGradient{top, bottom, 0, kCardHeight});
    card.Draw(rim, 0, 0, Solid{border});
    card.BleedIntoClear();  // once here rather than once per face printed on it
    return card;
}

}  // namespace art
