#include "table/OpenedStack.h"

#include <algorithm>

#include "table/MatchTable.h"
#include "kit/Constants.h"
#include "table/Card.h"

namespace {
// The waste fans to the right, or to the left in the left-hand layout.
float Side() {
    const MatchTable* game = MatchTable::Current();
    return game && game->IsLeftHandMode() ? -1.0f : 1.0f;
}

engine::Vector2 Fanned(engine::Vector2 origin, int steps) {
    return {origin.x + Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL * Side() *
                           static_cast<float>(steps),
            origin.y};
}
}  // namespace

void OpenedStack::Awake() {
    deckType = DeckType::Stack3;
    Instance = this;
}

engine::Vector2 OpenedStack::PlacePosition(int count) const {
    return Fanned(Rect().anchoredPosition, std::min(count - 1, 2));
}

// Re-placing after a layout change puts each card where placing it put it: the waste never
// holds more than one card, and that card lies on the waste, not two steps aside.
engine::Vector2 OpenedStack::GetCardPositionInStack(const Card& card) const {
    return Fanned(Rect().anchoredPosition, std::clamp(card.cardData.idInStack, 0, 2));
}
