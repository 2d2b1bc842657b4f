#pragma once
// The identity of a card and its flags. The rank and suit names are text the game works on
// (lane scoring and the deck check compare and print them).
#include <string>

#include "engine/Ref.h"

class Card;

class CardData {
public:
    enum class Suit { Clubs = 0, Diamonds = 1, Hearts = 2, Spades = 3 };
    enum class Number {
        Ace = 0, Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King
    };

    Suit suit = Suit::Clubs;
    Number number = Number::Ace;
    int idInStack = 0;
    int idInDeck = 0;
    engine::Ref<Card> card;
    bool isOpened = false;

    static std::string NumberName(Number n);
    static std::string SuitName(Suit s);
    // Index of the face picture: all Clubs Ace to King first, then Diamonds, Hearts, Spades.
    static int FaceIndex(Number n, Suit s) { return static_cast<int>(n) + static_cast<int>(s) * 13; }
};
