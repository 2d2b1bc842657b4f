#pragma once
// Where the table lies on the portrait canvas (1080 x 1920, origin at the centre): three lanes
// across the top half with the waste and the stock below them, so that a card lifted from the
// waste towards a lane passes the drop test (the lane 200 to 1250 units above the card).
#include "engine/Math.h"

namespace scenes::layout {

inline constexpr engine::Vector2 kCardSize{240, 336};
inline constexpr float kLaneX[3] = {-320, 0, 320};
inline constexpr float kLaneTop = 560;  // the top edge of a lane's first card
inline constexpr engine::Vector2 kWaste{0, -650};
inline constexpr engine::Vector2 kStock{-320, -650};
inline constexpr float kStayButtonsY = -390;
inline constexpr float kEffectsY = 520;
inline constexpr float kHudY = 860;

}  // namespace scenes::layout
