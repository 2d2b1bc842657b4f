#pragma once
// Gives its text the scene's score colour, fully opaque, each time it is enabled (an effect may
// have faded it out).
#include "engine/Component.h"

class Dev_ScoreTextManager : public engine::ComponentOf<Dev_ScoreTextManager> {
protected:
    void OnEnable() override;
};
