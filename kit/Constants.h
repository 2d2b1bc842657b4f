#pragma once
// The fixed numbers of the game, and by their long-standing names the few values that follow the
// screen at run time: the table's spacings and SCREEN_SCALE_FACTOR (the carried state of the
// installation, see kit/Carried.h) and RESOURCES_PATH, the data folder, set when the Constants
// component starts.
#include <string>

#include "engine/Component.h"
#include "engine/Lifetime.h"
#include "kit/Carried.h"

class Constants : public engine::ComponentOf<Constants> {
    struct Settled {
        float shopSpacing = 250;
        std::string resourcesPath;
    };
    static CarriedState& Carried() { return engine::Lifetime::Installation().Get<CarriedState>(); }
    static Settled& Run() { return engine::Lifetime::Installation().Get<Settled>(); }

public:
    static constexpr float kPortraitVertical = CarriedState::kPortraitVertical,
                           kPortraitVerticalClosed = CarriedState::kPortraitVerticalClosed,
                           kPortraitHorizontal = CarriedState::kPortraitHorizontal;
    static inline float& CARDS_STACK_POSITION_DELTA_VERTICAL = Carried().deltaVertical;
    static inline float& CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED = Carried().deltaVerticalClosed;
    static inline float& CARDS_STACK_POSITION_DELTA_HORIZONTAL = Carried().deltaHorizontal;
    static inline float& SHOP_SPACING = Run().shopSpacing;
    static constexpr int SECONDS_TIME_ATTACK = 180;
    static constexpr float TIME_TO_REFRESH_FINAL_STACK_SERIES_COUNTER = 0.15f;
    static inline float& SCREEN_SCALE_FACTOR = Carried().screenScaleFactor;
    static inline std::string& RESOURCES_PATH = Run().resourcesPath;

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
