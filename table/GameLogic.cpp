#include "table/GameLogic.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "kit/RoutinesManager.h"
#include "data/GameData.h"
#include "platform/SharedRandomSource.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/MatchTable.h"
#include "table/OpenedStack.h"

using engine::Log;

namespace {

// The two streams of a deal made from a seed alone (GameLogic::SeededDeal).
struct SeededStreams {
    engine::Pcg32 shared, general;
};
// One slot for the whole file, so keep a single SeededDeal alive at a time: a second would replace
// the streams, and the first to be destroyed ends seeding for both.
std::optional<SeededStreams> seededDeal;

// A source that answers outside its bounds must not take a deal out of the deck.
int SharedDraw(int min, int max) {
    if (seededDeal) return engine::BoundedInt(seededDeal->shared, min, max);
    return std::clamp(platform::Range(min, max), min, max - 1);
}
int GeneralDraw(int min, int max) {
    if (seededDeal) return engine::BoundedInt(seededDeal->general, min, max);
    return std::clamp(engine::Random::Range(min, max), min, max - 1);
}

MatchTable* TheGame(const char* operation) {
    MatchTable* game = MatchTable::Current();
    if (!game) Log::Error(std::string(operation) + ": no Game in the scene");
    return game;
}

void Exchange(GameLogic::DeckSerialized& deck, int i, int j) {
    std::swap(deck[i], deck[j]);
}

// The n-th source that still has cards (n = 0 is the first one).
GameLogic::DeckSerialized& NthNonEmpty(std::array<GameLogic::DeckSerialized, 4>& sources, int n) {
    // The count drops only at sources that hold cards, because && stops early at an empty one.
    // With n = 1 and source 0 empty, source 1 takes n to 0 and source 2 is returned.
    for (GameLogic::DeckSerialized& source : sources)
        if (source.IsHasCards() && n-- == 0) return source;
    throw std::logic_error("no suit source left to draw from");
}

}  // namespace

const GameLogic::CardSerialized& GameLogic::DeckSerialized::operator[](int id) const {
    if (id < 0 || id >= Count())
        throw std::out_of_range("no card " + std::to_string(id) + " in a deck of " +
                                std::to_string(Count()));
    return cardsSerialized[static_cast<size_t>(id)];
}

GameLogic::CardSerialized& GameLogic::DeckSerialized::operator[](int id) {
    return const_cast<CardSerialized&>(std::as_const(*this)[id]);
}

const GameLogic::CardSerialized& GameLogic::DeckSerialized::LastCardSerialized() const {
    // An empty deck asks for index -1, which the checked operator rejects with std::out_of_range.
    return (*this)[Count() - 1];
}

void GameLogic::DeckSerialized::RemoveLastCard() {
    // pop_back on an empty vector is undefined behaviour, hence the check first.
    if (!IsHasCards()) throw std::out_of_range("no last card in an empty deck");
    cardsSerialized.pop_back();
}

GameLogic::SeededDeal::SeededDeal(int seed) {
    // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295.
    const auto s = static_cast<uint64_t>(static_cast<uint32_t>(seed));
    seededDeal.emplace(SeededStreams{engine::Pcg32(s, 0x5eedda11), engine::Pcg32(s, 0x5eedbeef)});
}

GameLogic::SeededDeal::~SeededDeal() {
    seededDeal.reset();
}

void GameLogic::Awake() {
    if (!ClaimInstance(this)) return;
    GameData::seedLoaded.Connect(*this, [this](int seed) { gameSeed = seed; });
}

void GameLogic::ClearGame() {
    cleared();
    MatchTable* game = MatchTable::Current();
    for (engine::Ref<Card>& slot : Card::cards) {
        if (Card* card = slot.get()) engine::GameObject::Destroy(&card->gameObject());
        slot.Reset();
    }
    if (game) game->deck.reset();
    if (RoutinesManager* routines = RoutinesManager::Instance.get()) {
        routines->StopRoutine(routines->gameTimer);
        routines->gameTimer = {};
    }
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance)
        if (lane) lane->EmptyForNewDeal();
    if (OpenedStack::Instance) OpenedStack::Instance->cards.clear();
    if (ClosedStack::Instance) ClosedStack::Instance->cards.clear();
}

void GameLogic::GenerateDeckRandom(int) {
    MatchTable* game = TheGame("GenerateDeckRandom");
    if (!game) return;
    ClearGame();
    DeckSerialized& deck = game->deck.emplace();
    for (int i = 0; i < 52; ++i) deck.cardsSerialized.push_back({i % 13, i % 4});
    // The bound is 51, not 52: the top card only moves when its own turn comes.
    for (int i = 0; i < 52; ++i) Exchange(deck, i, SharedDraw(0, 51));
    Log::Info("GenerateDeckRandom: 52 shared draws");
    CheckDeck();
}

void GameLogic::GenerateDeckWinEasy(int, int _complexity) {
    MatchTable* game = TheGame("GenerateDeckWinEasy");
    if (!game) return;
    ClearGame();
    DeckSerialized& deck = game->deck.emplace();
    std::array<DeckSerialized, 4> sources;
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 0; number < 13; ++number)
            sources[static_cast<size_t>(suit)].cardsSerialized.push_back({number, suit});
    DeckSerialized reserve;
    int suitsLeft = 4;
    for (int k = 0; k < 52; ++k) {
        DeckSerialized& source = NthNonEmpty(sources, SharedDraw(0, suitsLeft));
        CardSerialized card = source.LastCardSerialized();
        source.RemoveLastCard();
        if (!source.IsHasCards()) --suitsLeft;
        SharedDraw(0, 8);  // unused, but the shared stream must advance exactly as dealt
        (k < 28 ? deck : reserve).cardsSerialized.push_back(card);
    }
    // The reserve comes up first from the stock; it alone is shuffled by the engine's generator.
    for (int l = 0; l < 24; ++l) Exchange(reserve, l, GeneralDraw(0, 24));
    for (const CardSerialized& card : reserve.cardsSerialized) deck.cardsSerialized.push_back(card);
    Log::Info("GenerateDeckWinEasy: 104 shared draws, 24 general draws");
    MixFinalDeck(_complexity);
    CheckDeck();
}

void GameLogic::MixFinalDeck(int _complexity) {
    if (_complexity < 2) return;
    MatchTable* game = TheGame("MixFinalDeck");
    if (!game) return;
    if (!game->deck || game->deck->Count() != 52) {
        Log::Error("MixFinalDeck: there is no 52-card deck to mix");
        return;
    }
    DeckSerialized& deck = *game->deck;
    // The integer part of complexity / 2.6, in whole numbers so that 13, 26... are exact.
    const long long threshold = static_cast<long long>(_complexity) * 5 / 13;
    int exchanges = 0;
    for (int i = 0; i <= 24; ++i) {
        if (SharedDraw(0, 100) >= threshold) continue;
        Exchange(deck, i, SharedDraw(25, 51));
        ++exchanges;
    }
    for (int i = 25; i <= 50; ++i) {
        if (SharedDraw(0, 100) >= threshold) continue;
        Exchange(deck, i, SharedDraw(0, 24));
        ++exchanges;
    }
    Log::Info("MixFinalDeck: complexity " + std::to_string(_complexity) + ", threshold " +
              std::to_string(threshold) + ", " + std::to_string(exchanges) + " exchanges");
}

void GameLogic::CheckDeck() {
    MatchTable* game = MatchTable::Current();
    if (!game || !game->deck) return;
    const DeckSerialized& deck = *game->deck;
    for (int i = 0; i < deck.Count(); ++i)
        for (int j = i + 1; j < deck.Count(); ++j)
            if (deck[i] == deck[j])
                Log::Error("Error! In the deck 2 copies of card: " +
                           CardData::NumberName(static_cast<CardData::Number>(deck[i].number)) +
                           "   " + CardData::SuitName(static_cast<CardData::Suit>(deck[i].suit)));
}

bool GameLogic::IsCorrectStep(const Card&, const CardsStack& targetStack) {
    // Any lane accepts any card, whatever its total; other stacks, such as the waste, are refused.
    return dynamic_cast<const FinalStack*>(&targetStack) != nullptr;
}
