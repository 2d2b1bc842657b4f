/*
 * Places stock cards without consulting idInStack, which bypasses the base class's range check,
 * and prints the count it is given.
 */
#include "table/ClosedStack.h"

#include <string>

void ClosedStack::Awake() {
    deckType = DeckType::Overlay;
    Instance = this;
}

engine::Vector2 ClosedStack::GetCardPositionInStack(const Card&) const {
    return Rect().anchoredPosition;
}

void ClosedStack::UpdateCardCounter(int cardCounter) {
    if (RemainingCardText) RemainingCardText->text = std::to_string(cardCounter);
}
