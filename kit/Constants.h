#pragma once
// The fixed numbers of the game. SCREEN_SCALE_FACTOR follows the screen canvas; RESOURCES_PATH
// is the data folder, set when the Constants component starts.
#include <string>

#include "engine/Component.h"

class Constants : public engine::ComponentOf<Constants> {
public:
    static constexpr float kPortraitVertical = 150, kPortraitVerticalClosed = 50,
                           kPortraitHorizontal = 52;
    static inline float CARDS_STACK_POSITION_DELTA_VERTICAL = kPortraitVertical;
    static inline float CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED = kPortraitVerticalClosed;
    static inline float CARDS_STACK_POSITION_DELTA_HORIZONTAL = kPortraitHorizontal;
    static inline float SHOP_SPACING = 250;
    static constexpr int SECONDS_TIME_ATTACK = 180;
    static constexpr float TIME_TO_REFRESH_FINAL_STACK_SERIES_COUNTER = 0.15f;
    static inline float SCREEN_SCALE_FACTOR = 1;
    static inline std::string RESOURCES_PATH;

    // The spacings as a portrait table has them.
    static void ResetSpacings() {
        CARDS_STACK_POSITION_DELTA_VERTICAL = kPortraitVertical;
        CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED = kPortraitVerticalClosed;
        CARDS_STACK_POSITION_DELTA_HORIZONTAL = kPortraitHorizontal;
    }

    // The table's cards in landscape are 0.8 of their portrait size, since the landscape canvas
    // is 1080 units high, not 1920 (on the screen they come out about as large as upright);
    // 1/0.8 back to portrait.
    static float GetCardsScaleFactor(bool landscape) { return landscape ? 0.8f : 1 / 0.8f; }

protected:
    void Start() override;
};
