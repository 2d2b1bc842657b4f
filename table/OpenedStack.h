#pragma once
// The waste: shows the card just turned, fanned to the side (to the left in the left-hand
// layout).
#include "engine/Lifetime.h"
#include "table/CardsStack.h"

class OpenedStack : public CardsStackOf<OpenedStack> {
public:
    struct SceneLevel {
        engine::Ref<OpenedStack> instance;
    };
    static inline engine::Ref<OpenedStack>& Instance = engine::Lifetime::Scene().Get<SceneLevel>().instance;

    // Where a card placed on (or returned to) the waste goes, with `count` cards now on it.
    engine::Vector2 PlacePosition(int count) const;
    engine::Vector2 GetCardPositionInStack(const Card& card) const override;

protected:
    void Awake() override;
};
