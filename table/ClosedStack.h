#pragma once
// The stock: every card on the pile's own position, face down; a counter of the cards left.
#include <memory>

#include "engine/Lifetime.h"
#include "engine/Assets.h"
#include "engine/widgets/Text.h"
#include "table/CardsStack.h"

class ClosedStack : public CardsStackOf<ClosedStack> {
public:
    struct SceneLevel {
        engine::Ref<ClosedStack> instance;
    };
    static inline engine::Ref<ClosedStack>& Instance = engine::Lifetime::Scene().Get<SceneLevel>().instance;

    std::shared_ptr<const engine::Sprite> enabledStack, blockedStack;
    engine::Ref<engine::Text> RemainingCardText;
    int cardsReturnedCounter = 0;

    engine::Vector2 GetCardPositionInStack(const Card& card) const override;
    void UpdateCardCounter(int cardCounter);
    void RemapRefs(const engine::CloneMap& map) override { map.Remap(RemainingCardText); }

protected:
    void Awake() override;
};
