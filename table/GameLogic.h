#pragma once
// The deal generator: clears the table and writes a new 52-card order into Game.deck. Its
// randomness comes from the tournament platform's shared random source (every draw below is
// made exactly once, so the order and bounds of the draws define the deck); one step of the easy
// deal draws from the engine's general generator instead.
#include <stdexcept>
#include <vector>

#include "engine/Component.h"
#include "engine/Signal.h"
#include "kit/SingletonGuard.h"
#include "table/CardData.h"

class Card;
class CardsStack;

class GameLogic : public engine::ComponentOf<GameLogic>, public GuardedSingleton<GameLogic> {
public:
    struct CardSerialized {
        int number = 0;  // a CardData::Number value
        int suit = 0;    // a CardData::Suit value
        bool operator==(const CardSerialized&) const = default;
    };

    // An ordered, growable list of cards; missing elements raise std::out_of_range.
    struct DeckSerialized {
        std::vector<CardSerialized> cardsSerialized;
        const CardSerialized& operator[](int id) const;
        CardSerialized& operator[](int id);
        const CardSerialized& LastCardSerialized() const;
        void RemoveLastCard();
        bool IsHasCards() const { return !cardsSerialized.empty(); }
        int Count() const { return static_cast<int>(cardsSerialized.size()); }
    };

    static constexpr int complexityDaily = 40;
    static constexpr int complexityTimeAttack = 50;

    int gameSeed = 0;

    // While one lives, the generators draw from two streams made from `seed` alone instead of
    // the platform's shared source and the engine's generator: the same seed deals the same
    // deck on every machine, and neither stream of the match moves.
    class SeededDeal {
    public:
        explicit SeededDeal(int seed);
        ~SeededDeal();
        SeededDeal(const SeededDeal&) = delete;
        SeededDeal& operator=(const SeededDeal&) = delete;
    };

    void ClearGame();
    // The table was cleared for a new deal: the match's steps and clock start again.
    static inline engine::Signal<> cleared;
    void GenerateDeckRandom(int randomSeed);
    void GenerateDeckWinEasy(int randomSeed, int _complexity);
    void MixFinalDeck(int _complexity);
    void CheckDeck();
    static bool IsCorrectStep(const Card& card, const CardsStack& targetStack);

protected:
    void Awake() override;
};
