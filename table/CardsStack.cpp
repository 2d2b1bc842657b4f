#include "table/CardsStack.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "kit/Constants.h"
#include "table/Card.h"

namespace {
void ShowShadow(Card& card, bool shown) {
    if (card.shadow) card.shadow->SetActive(shown);
}
}  // namespace

void CardsStack::Awake() {
    // Only plain piles come here: the stock, the waste and the lanes register in their own class.
    if (id < 0 || id >= static_cast<int>(Instance.size())) {
        engine::Log::Error("CardsStack " + name() + ": id " + std::to_string(id) +
                           " is outside 0 to 6");
        return;
    }
    Instance[static_cast<size_t>(id)] = this;
}

Card* CardsStack::GetLastCard() const {
    return cards.empty() ? nullptr : cards.back().get();
}

Card* CardsStack::RootOpenedCard() const {
    for (const engine::Ref<Card>& card : cards)
        if (card && card->IsOpened()) return card.get();
    return nullptr;
}

int CardsStack::IndexOf(const Card& card) const {
    auto it = std::find_if(cards.begin(), cards.end(),
                           [&](const engine::Ref<Card>& c) { return c.get() == &card; });
    return it == cards.end() ? -1 : static_cast<int>(it - cards.begin());
}

// The cards left behind keep their idInStack, so taking one from the middle leaves the numbers
// above it one too high.
void CardsStack::Remove(const Card& card) {
    std::erase_if(cards, [&](const engine::Ref<Card>& c) { return c.get() == &card; });
}

void CardsStack::AddCard(Card& card) {
    if (IndexOf(card) < 0) cards.emplace_back(&card);
}

engine::Vector2 CardsStack::GetCardPositionInStack(const Card& card) const {
    return GetCardPositionAtIndex(card.cardData.idInStack);
}

engine::Vector2 CardsStack::GetCardPositionAtIndex(int id) const {
    // Index CardCount() is the place of the next card; anything further has no cards below it.
    if (id < 0 || id > CardCount())
        throw std::out_of_range("no place " + std::to_string(id) + " on a pile of " +
                                std::to_string(CardCount()));
    engine::Vector2 position = Rect().anchoredPosition;
    for (int i = 0; i < id; ++i) {
        const Card* below = cards[static_cast<size_t>(i)].get();
        // Each card below adds its own gap: place 2 above one closed and one open card lies one
        // closed gap plus OpenedSpacing() under the anchor. An entry whose card is gone counts as
        // closed.
        position.y -= below && below->IsOpened()
                          ? OpenedSpacing()
                          : Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED;
    }
    return position;
}

float CardsStack::OpenedSpacing() const {
    return Constants::CARDS_STACK_POSITION_DELTA_VERTICAL;
}

// Goes through the whole pile, so the card just covered loses its shadow and only the top one
// shows it.
void CardsStack::OnCardGot(Card&) {
    const Card* top = GetLastCard();
    for (const engine::Ref<Card>& card : cards)
        if (card) ShowShadow(*card, card.get() == top);
}

// The leaving card is already off the list here, so the last entry is the one it uncovered.
void CardsStack::OnCardLeft(Card&) {
    if (Card* top = GetLastCard()) ShowShadow(*top, true);
}
