#pragma once
// What the game carries from scene to scene for the whole run and what changes how a match plays
// or what its end shows: the table's spacings and the canvas scale as the orientation last set
// them, that orientation, the screen last shown and the best score the HUD knows. It lives in the
// installation's lifetime; a match record keeps it whole and its replay puts it back whole.
#include "engine/ScreenOrientation.h"

// The screen identifiers of the game scene's switcher (UI::Menu).
enum class ScreenMenu {
    Main = 0,
    Game = 1,
    Settings = 2,
    ShopMenu = 3,
    Shop = 4,
    DailyChallenge = 5,
    Winning = 6,
    DailyBonus = 7,
    CoinsMenu = 8,
    Info = 9,
    InfoPage = 10,
    Trophy = 11,
    Statistic = 12,
};

struct CarriedState {
    // The portrait spacings of the table (canvas units).
    static constexpr float kPortraitVertical = 150, kPortraitVerticalClosed = 50,
                           kPortraitHorizontal = 52;
    float deltaHorizontal = kPortraitHorizontal, deltaVertical = kPortraitVertical,
          deltaVerticalClosed = kPortraitVerticalClosed;
    float screenScaleFactor = 1;
    engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait;
    ScreenMenu menu = ScreenMenu::Main;
    int highscore = 0;
};
