#pragma once
// What the table knows of the match played on it: the match state, the deal, the card look, the
// card in the player's hand and the lane counters. The match controller (Game) is this component;
// the cards, piles and lanes read it here and never reach the controller itself. What the table
// has to tell the match goes up through the signals of Card, FinalStack and GameLogic.
#include <memory>
#include <optional>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Lifetime.h"
#include "engine/Ref.h"
#include "table/GameLogic.h"

class Card;
class Dev_GameManager;

class MatchTable : public engine::Component {
public:
    enum class State {
        Empty = 0,
        Start = 1,
        Game = 2,
        Autocompleting = 3,
        Win = 4,
        Pause = 5,
        Loss = 6
    };

    struct ClassLevel {
        State state = State::Empty;
    };
    // Class-level: kept across loads of the game scene, reset as a match's scene is built.
    static inline State& state = engine::Lifetime::Match().Get<ClassLevel>().state;

    int TotalCards = 52;
    bool spawning = false;
    engine::Ref<Card> currentCard;
    std::optional<GameLogic::DeckSerialized> deck;
    engine::Ref<engine::GameObject> cardTemplate;
    std::vector<std::shared_ptr<const engine::Sprite>> cardsSprites;
    std::shared_ptr<const engine::Sprite> cardSuit;
    engine::Ref<Dev_GameManager> devManager;
    // Consecutive 21s and 21s of the match: the lanes count them, the score board pays them.
    int streakCounter = 0;
    int twentyOnes = 0;
    bool IsLeftHandMode() const { return _isLeftHandMode; }

    // The match on the table of the running game scene (nullptr when none).
    static MatchTable* Current() { return current_.get(); }

protected:
    bool _isLeftHandMode = false;
    // Called by the controller once it is the scene's one instance.
    void BecomeCurrent() { current_ = this; }

private:
    struct SceneLevel {
        engine::Ref<MatchTable> current;
    };
    static inline engine::Ref<MatchTable>& current_ =
        engine::Lifetime::Scene().Get<SceneLevel>().current;
};
