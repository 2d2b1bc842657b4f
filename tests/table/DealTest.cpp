/*
 * Checks how decks are generated, mixed, verified, dealt and cleared. Two random streams feed the
 * generators: a shared one, reached through a process-wide hook, and the engine's own, which
 * shuffles the reserve of an easy deal. The tests replace either with scripted answers, so that
 * the exact bounds asked, the number of draws and the resulting order can be predicted. A deck
 * must exist before it is mixed or checked, and the dealt cards then mirror it by index, 51 being
 * the top of the stock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/SharedRandomSource.h"
#include "tests/table/TableScene.h"

using Deck = GameLogic::DeckSerialized;
using Bounds = std::pair<int, int>;

namespace {

// A scripted shared source that answers `answer(min, max)` and remembers every bound asked.
struct ScriptedSource {
    // Bounds are stored in call order, upper bound exclusive, so a test can check both how many
    // draws were made and what each was for.
    std::vector<Bounds> asked;
    explicit ScriptedSource(std::function<int(int, int)> answer) {
        // The hook keeps a pointer to this object, so the object must stay where it is and outlive
        // the draws. Two live at once would also clash: the later one takes over, and whichever
        // ends first removes the hook for both.
        platform::SetRangeSource([this, answer](int min, int max) {
            asked.push_back({min, max});
            return answer(min, max);
        });
    }
    ~ScriptedSource() { platform::SetRangeSource(nullptr); }
};

// With this as the source each swap partner is the first position, which turns a shuffle into a
// plain rotation.
int Lowest(int min, int) {
    return min;
}

// Sorting drops the order but keeps duplicates, so comparing with FullDeck catches a doubled card
// as well as a missing one.
std::vector<Bounds> Sorted(const Deck& deck) {
    std::vector<Bounds> cards;
    for (const auto& c : deck.cardsSerialized) cards.push_back({c.number, c.suit});
    std::sort(cards.begin(), cards.end());
    return cards;
}

// Built in ascending number, then suit, which is the order Sorted produces, so the two vectors
// compare directly.
std::vector<Bounds> FullDeck() {
    std::vector<Bounds> cards;
    for (int n = 0; n < 13; ++n)
        for (int s = 0; s < 4; ++s) cards.push_back({n, s});
    return cards;
}

struct Deal : ::testing::Test {
    tabletest::Table t;
    // Dereferences an optional that is empty after ClearGame, so call it only once a deck has been
    // generated.
    Deck& deck() { return *t.game().deck; }
};

TEST(DeckRecord, MissingElementsRaiseIndexErrorsAndAFreshRecordHasNoCards) {
    Deck deck;
    EXPECT_FALSE(deck.IsHasCards());
    // An empty record has to throw here rather than hand back a blank card, which would read as
    // {0, 0}, the Ace of Clubs.
    EXPECT_THROW(deck.LastCardSerialized(), std::out_of_range);
    EXPECT_THROW(deck.RemoveLastCard(), std::out_of_range);
    deck.cardsSerialized = {{0, 0}, {12, 3}};
    EXPECT_TRUE(deck.IsHasCards());
    EXPECT_EQ(deck.LastCardSerialized(), (GameLogic::CardSerialized{12, 3}));
    EXPECT_THROW(deck[-1], std::out_of_range);
    EXPECT_THROW(deck[2], std::out_of_range);
    deck.RemoveLastCard();
    EXPECT_EQ(deck.Count(), 1);
}

TEST(CardModel, FaceIndexRunsThroughEachSuitAceToKingAndNamesAreTheGameText) {
    using N = CardData::Number;
    using S = CardData::Suit;
    EXPECT_EQ(CardData::FaceIndex(N::Ace, S::Clubs), 0);
    EXPECT_EQ(CardData::FaceIndex(N::King, S::Clubs), 12);
    EXPECT_EQ(CardData::FaceIndex(N::Ace, S::Diamonds), 13);
    // The last index is three full suits plus the King: 3 * 13 + 12 = 51.
    EXPECT_EQ(CardData::FaceIndex(N::King, S::Spades), 51);
    EXPECT_EQ(CardData::NumberName(N::Seven), "Seven");
    EXPECT_EQ(CardData::SuitName(S::Hearts), "Hearts");
    EXPECT_EQ(CardData::NumberName(static_cast<N>(13)), "13");  // a corrupt record still prints
}

TEST_F(Deal, RandomDealWithASourceOfZerosRotatesTheInitialOrder) {
    ScriptedSource source(Lowest);
    t.logic().GenerateDeckRandom(0);
    // One draw per position, all with the same bounds. The upper bound is exclusive, so position
    // 51 is never drawn as a partner.
    EXPECT_EQ(source.asked, std::vector<Bounds>(52, Bounds{0, 51}));
    // Initial card i is (i mod 13, i mod 4); every i swaps with 0, so 51 ends first.
    EXPECT_EQ(deck()[0], (GameLogic::CardSerialized{51 % 13, 51 % 4}));
    // Each swap parks the card at the front in position i. Swap 1 puts card 0 in position 1, swap
    // 2 puts card 1 in position 2, and so on, so position i ends with card i - 1.
    for (int i = 1; i < 52; ++i)
        EXPECT_EQ(deck()[i], (GameLogic::CardSerialized{(i - 1) % 13, (i - 1) % 4})) << i;
}

// Each of the 52 cards costs two shared draws, one for the suit and one bounded by 8, hence 104.
// The three sources empty the suits in different orders, to show that the total doesn't depend on
// it.
TEST_F(Deal, EasyDealMakes104SharedDrawsWhicheverWayTheSuitsRunOut) {
    const std::pair<const char*, std::function<int(int, int)>> sources[] = {
        {"first suit", Lowest},
        {"last suit", [](int, int max) { return max - 1; }},
        {"alternating", [n = 0](int min, int max) mutable { return ++n % 2 ? min : max - 1; }},
    };
    for (const auto& [name, answer] : sources) {
        ScriptedSource source(answer);
        uint64_t generalBefore = t.h.engine().random().drawCount();
        t.logic().GenerateDeckWinEasy(0, 0);
        ASSERT_EQ(source.asked.size(), 104u) << name;
        // The suit bound is the number of suits that still hold cards, so it starts at no more
        // than 4 and may only stay level or fall.
        int suitsLeft = 4;
        for (size_t k = 0; k < 104; k += 2) {
            EXPECT_EQ(source.asked[k].first, 0) << name;
            EXPECT_LE(source.asked[k].second, suitsLeft) << name;
            suitsLeft = source.asked[k].second;
            EXPECT_EQ(source.asked[k + 1], (Bounds{0, 8})) << name;
        }
        // The 24 cards left after the first 28 are shuffled with the engine's own stream, one draw
        // each, and must not touch the shared one.
        EXPECT_EQ(t.h.engine().random().drawCount() - generalBefore, 24u) << name;
        EXPECT_EQ(Sorted(deck()), FullDeck()) << name;
    }
}

TEST_F(Deal, EasyDealKeepsTheFirst28CardsTakenInOrderAndPutsTheReserveOnTop) {
    ScriptedSource source(Lowest);
    t.h.engine().random().SetSource(Lowest);  // the reserve shuffle swaps each card with the first
    t.logic().GenerateDeckWinEasy(0, 0);
    // Always the first suit left: all Clubs King to Ace, all Diamonds, then the Hearts King, Queen.
    for (int k = 0; k < 13; ++k) EXPECT_EQ(deck()[k], (GameLogic::CardSerialized{12 - k, 0}));
    for (int k = 0; k < 13; ++k) EXPECT_EQ(deck()[13 + k], (GameLogic::CardSerialized{12 - k, 1}));
    EXPECT_EQ(deck()[26], (GameLogic::CardSerialized{12, 2}));
    EXPECT_EQ(deck()[27], (GameLogic::CardSerialized{11, 2}));
    // The reserve (Hearts Jack down, then Spades) rotated by the shuffle: its last card first.
    EXPECT_EQ(deck()[28], (GameLogic::CardSerialized{0, 3}));
    // The reserve holds 11 Hearts, Jack to Ace, then 13 Spades, King to Ace. The rotation brings
    // its last card, the Ace of Spades, to position 28 and moves the others up by one, so the Two
    // of Spades ends at 51.
    EXPECT_EQ(deck()[29], (GameLogic::CardSerialized{10, 2}));
    EXPECT_EQ(deck()[51], (GameLogic::CardSerialized{1, 3}));
}

TEST_F(Deal, MixingBelowComplexityTwoDrawsNothingAndAtTwoDraws51AndChangesNothing) {
    t.logic().GenerateDeckRandom(0);
    const Deck before = deck();
    for (int complexity : {-5, 0, 1}) {
        ScriptedSource source(Lowest);
        t.logic().MixFinalDeck(complexity);
        EXPECT_TRUE(source.asked.empty()) << complexity;
    }
    ScriptedSource source(Lowest);
    t.logic().MixFinalDeck(2);
    // The threshold is 2 / 2.6 cut down to 0, and no draw is below 0. The 51 draws are still made,
    // one per position under the top card, so mixing at 2 advances the shared stream even though
    // the deck stays the same.
    EXPECT_EQ(source.asked, std::vector<Bounds>(51, Bounds{0, 100}));
    EXPECT_EQ(deck().cardsSerialized, before.cardsSerialized);
}

TEST_F(Deal, MixingExchangesExactlyBelowTheThresholdOfComplexityOver2Point6) {
    // Thresholds are rounded down: 40 / 2.6 is 15.38, giving 15, and 100 / 2.6 is 38.46, giving
    // 38.
    const std::pair<int, int> thresholds[] = {{2, 0}, {13, 5}, {40, 15}, {50, 19}, {100, 38}};
    t.logic().GenerateDeckRandom(0);
    for (const auto& [complexity, threshold] : thresholds) {
        for (int r : {threshold - 1, threshold}) {
            // At complexity 2 the threshold is 0, so there is no value just below it to try.
            if (r < 0) continue;
            // An upper bound of 100 marks the draw that decides on an exchange. Partner draws
            // never ask for more than 51, so the two can be told apart.
            ScriptedSource source([r](int min, int max) { return max == 100 ? r : min; });
            t.logic().MixFinalDeck(complexity);
            const size_t expected = r < threshold ? 102u : 51u;  // each exchange draws a partner
            EXPECT_EQ(source.asked.size(), expected) << complexity << " with r = " << r;
        }
    }
}

TEST_F(Deal, MixingNeverMovesTheTopCardNorPicksPosition24AsAPartner) {
    t.logic().GenerateDeckRandom(0);
    // 3 is the lowest whole complexity with a threshold above 0 (3 / 2.6 gives 1), so a draw of 0
    // passes at all four values.
    for (int complexity : {3, 50, 100, 260}) {
        const Deck before = deck();
        // Every r passes; every partner is the highest the bounds allow.
        ScriptedSource source([](int, int max) { return max == 100 ? 0 : max - 1; });
        t.logic().MixFinalDeck(complexity);
        EXPECT_EQ(deck()[51], before[51]) << complexity;
        // With exclusive upper bounds the partner ranges are 25 to 50 and 0 to 23, which leaves
        // out both 24 and 51.
        for (const Bounds& b : source.asked)
            EXPECT_TRUE(b == Bounds(0, 100) || b == Bounds(25, 51) || b == Bounds(0, 24));
        EXPECT_EQ(Sorted(deck()), FullDeck());
    }
}

TEST_F(Deal, EveryDealIsAPermutationAndTheSameDrawsGiveTheSameDeck) {
    for (uint64_t seed : {1u, 7u, 42u, 1000u}) {
        for (bool easy : {false, true}) {
            std::vector<Deck> decks;
            for (int run = 0; run < 2; ++run) {
                // Both generators restart from the same seeds in each run, so two runs must give
                // equal decks. The hooks refer to these locals, so the deal has to be done before
                // the run's scope ends.
                engine::Pcg32 shared(seed), general(seed + 1);
                platform::SetRangeSource(
                    [&](int min, int max) { return engine::BoundedInt(shared, min, max); });
                t.h.engine().random().SetSource(
                    [&](int min, int max) { return engine::BoundedInt(general, min, max); });
                if (easy) {
                    t.logic().GenerateDeckWinEasy(0, 50);
                } else {
                    t.logic().GenerateDeckRandom(0);
                }
                decks.push_back(deck());
            }
            platform::SetRangeSource(nullptr);
            t.h.engine().random().SetSource(nullptr);
            EXPECT_EQ(Sorted(decks[0]), FullDeck()) << seed << (easy ? " easy" : " random");
            EXPECT_EQ(decks[0].cardsSerialized, decks[1].cardsSerialized) << seed;
        }
    }
    // rfind with position 0 only matches at the start of the line, so a result of 0 would mean
    // that a deck check had complained.
    for (const engine::LogLine& line : engine::Log::Captured())
        EXPECT_NE(line.text.rfind("Error! In the deck", 0), 0u) << line.text;
}

TEST_F(Deal, TheDeckCheckNamesADoubledCardAndLeavesTheDeckAsItIs) {
    t.logic().GenerateDeckRandom(0);
    deck()[10] = {6, 2};  // a second Seven of Hearts
    deck()[40] = {6, 2};
    const Deck doubled = deck();
    // Clears what generating the deck may have logged, so the match below can only come from this
    // check.
    t.h.ClearLog();
    t.logic().CheckDeck();
    EXPECT_TRUE(
        t.h.Logged("Error! In the deck 2 copies of card: Seven   Hearts", engine::LogLevel::Error));
    EXPECT_EQ(deck().cardsSerialized, doubled.cardsSerialized);
}

TEST_F(Deal, ClearingTheTableDestroysTheCardsAndEmptiesEveryPile) {
    // One card in the lane, one on the waste and the rest in the stock, so each kind of pile has
    // something to lose.
    t.Deal("10H AS 5C");
    t.Place({0});
    t.Draw();
    ASSERT_EQ(Game::Steps(), 1);
    t.logic().ClearGame();
    t.h.Frame();
    // The registry may keep its slots; what counts is that none of its references still leads to a
    // card.
    EXPECT_TRUE(std::none_of(Card::cards.begin(), Card::cards.end(),
                             [](const engine::Ref<Card>& c) { return static_cast<bool>(c); }));
    EXPECT_EQ(t.stock().CardCount() + t.waste().CardCount() + t.lane(0).CardCount(), 0);
    EXPECT_EQ(t.lane(0).stackScore, 0);
    EXPECT_FALSE(t.game().deck.has_value());
    EXPECT_EQ(Game::Steps(), 0);
}

TEST_F(Deal, ADealFillsTheRegistryInDeckOrderWithDeckIndex51OnTop) {
    t.Deal("KD");
    for (int i = 0; i < 52; ++i) {
        ASSERT_TRUE(Card::cards[static_cast<size_t>(i)]);
        EXPECT_EQ(Card::cards[static_cast<size_t>(i)]->cardData.idInDeck, i);
    }
    EXPECT_EQ(t.StockTop(), Card::cards[51].get());
    // The first card named in the deal is the first to be turned, so it sits at the highest deck
    // index.
    EXPECT_EQ(t.StockTop()->cardData.number, CardData::Number::King);
    Card* only = t.Draw();
    EXPECT_EQ(only->cardData.idInStack, 0);
    EXPECT_TRUE(only->IsLastInStack());
}

TEST_F(Deal, OnlyALaneIsACorrectStepForAnyCard) {
    t.Deal("");
    // A bare CardsStack has no lane part, so it shows that being a pile isn't enough to accept a
    // card.
    engine::GameObject* plain = engine::GameObject::Create("plain pile");
    const CardsStack& pile = *plain->AddComponent<CardsStack>();
    for (const engine::Ref<Card>& card : Card::cards) {
        for (int id = 0; id < 3; ++id) EXPECT_TRUE(GameLogic::IsCorrectStep(*card, t.lane(id)));
        EXPECT_FALSE(GameLogic::IsCorrectStep(*card, t.stock()));
        EXPECT_FALSE(GameLogic::IsCorrectStep(*card, t.waste()));
        EXPECT_FALSE(GameLogic::IsCorrectStep(*card, pile));
    }
}

}  // namespace
