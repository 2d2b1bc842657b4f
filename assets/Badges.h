#pragma once
// The score popups and the end-of-match banners: glossy badges with their words lettered in,
// made at the size the 1080 x 1920 canvas shows them.
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"

namespace art {

struct Badges {
    std::shared_ptr<const engine::Sprite> twentyOne;    // 300 x 200, "21!" on a gold burst
    std::shared_ptr<const engine::Sprite> oops;         // 300 x 200
    std::shared_ptr<const engine::Sprite> fiveCards;    // 420 x 220, the five-card 21
    std::shared_ptr<const engine::Sprite> threeSevens;  // 420 x 220
    std::shared_ptr<const engine::Sprite> streak;       // 360 x 160
    std::shared_ptr<const engine::Sprite> stay;         // 240 x 120
    std::shared_ptr<const engine::Sprite> stayBonus;    // 300 x 180
    std::shared_ptr<const engine::Sprite> timesUp;      // 1000 x 260 ribbon, "TIME'S UP"
    std::shared_ptr<const engine::Sprite> completed;    // 1000 x 260 ribbon, "COMPLETED"
};

// Letters come from the DejaVu faces in `fontFolders`; without them the badges are blank.
Badges MakeBadges(const std::vector<std::string>& fontFolders);

}  // namespace art
