#pragma once
// Flags of the game scene that other components consult.
#include "engine/Component.h"
#include "engine/Math.h"

class Dev_GameManager : public engine::ComponentOf<Dev_GameManager> {
public:
    bool isPaused = false;
    bool isSubmitBefore = false;
    engine::Color scoreTextColor = engine::Color::White();
    bool isReturningToStack = false;
};
