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
// The score popups' layer lies this far down, so that a popup rising to 600 in it stands over
// the lane's cleared place, under the lane's total.
inline constexpr float kPopupsShift = -180;
// Where a lane's flying amount sets off: under its popup.
inline constexpr float kAmountY = 250;
// How far under the HUD's digits the flying amounts land.
inline constexpr float kLandingDrop = 85;
inline constexpr float kHudY = 850;
// Controls are at least 120 units (48 dp on a 1080-pixel-wide phone) in both directions.
inline constexpr engine::Vector2 kStayButtonSize{240, 120};
inline constexpr engine::Vector2 kEndButton{380, kHudY - 145};
inline constexpr engine::Vector2 kEndButtonSize{260, 120};
// The way to the menu, in the other top corner: a phone has no Escape key.
inline constexpr engine::Vector2 kMenuButton{-380, kHudY - 145};
inline constexpr engine::Vector2 kMenuButtonSize{260, 120};
inline constexpr engine::Vector2 kPracticeBadge{0, kHudY - 145};

}  // namespace scenes::layout
