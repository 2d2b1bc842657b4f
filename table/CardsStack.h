#pragma once
// A place on the table that holds cards: the ordered list of its cards (0 = bottom) and where a
// card of it belongs on screen. The stock, the waste and the lanes derive from it.
#include <array>
#include <vector>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"

class Card;

class CardsStack : public engine::ComponentOf<CardsStack> {
public:
    enum class DeckType { Overlay = 0, NotOverlay = 1, Stack3 = 2 };

    // Plain piles register here by id; no card of the game is placed on one.
    struct SceneLevel {
        std::array<engine::Ref<CardsStack>, 7> instance{};
    };
    static inline std::array<engine::Ref<CardsStack>, 7>& Instance =
        engine::Lifetime::Scene().Get<SceneLevel>().instance;

    DeckType deckType = DeckType::Overlay;
    engine::Vector2 rectPositionAlbum;
    engine::Vector2 rectPositionPortrait;
    int id = 0;
    std::vector<engine::Ref<Card>> cards;
    engine::Vector2 GlobalAnchorPosition;

    engine::RectTransform& Rect() const { return rectTransform(); }
    Card* GetLastCard() const;
    Card* RootOpenedCard() const;
    int CardCount() const { return static_cast<int>(cards.size()); }
    int IndexOf(const Card& card) const;
    void Remove(const Card& card);
    // Takes a card that moves onto this pile: appended unless it is listed already.
    virtual void AddCard(Card& card);
    // The card's place on this pile (its idInStack), or -1 when the pile does not hold it.
    virtual int PlaceOf(const Card& card) const { return IndexOf(card); }

    virtual engine::Vector2 GetCardPositionInStack(const Card& card) const;
    virtual engine::Vector2 GetCardPositionAtIndex(int id) const;
    virtual void OnCardGot(Card& card);
    virtual void OnCardLeft(Card& card);

protected:
    void Awake() override;
    // Vertical gap below a face-up card of this pile.
    virtual float OpenedSpacing() const;
};

// Derives a pile kind with its own copy operation.
template <typename Derived>
class CardsStackOf : public CardsStack {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};
