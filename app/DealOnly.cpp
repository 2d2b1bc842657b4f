#include "app/DealOnly.h"

#include <stdexcept>

#include "app/CardNotation.h"
#include "app/HeadlessSession.h"
#include "engine/Preferences.h"
#include "match/Game.h"
#include "persistence/PreferenceKeys.h"
#include "platform/SharedRandomSource.h"

namespace app {

nlohmann::json DealOnly(HeadlessSession& session, DealKind kind) {
    // A first-time player's first frame shows the tutorial and deals nothing, so the deal below
    // is the only one.
    engine::Preferences::SetInt(PrefKeys::FirstTime, 0);
    session.engine().LoadSceneNow("0_Main Developer");
    session.Frame();
    Game* game = Game::Instance.get();
    if (!game) throw std::runtime_error("the game scene has no match controller");
    uint64_t draws = platform::RangeDrawCount();
    uint64_t engineDraws = session.engine().random().drawCount();
    switch (kind) {
        case DealKind::TimeAttack: game->NewGame(true); break;
        case DealKind::Daily: game->StartGame(0, false, true, false); break;
        case DealKind::Regular: game->NewGame(false); break;
    }
    nlohmann::json deck = nlohmann::json::array();
    if (game->deck)
        for (const auto& c : game->deck->cardsSerialized)
            deck.push_back(CardName(static_cast<CardData::Number>(c.number),
                                    static_cast<CardData::Suit>(c.suit)));
    return {{"deck", deck},
            {"draws", platform::RangeDrawCount() - draws},
            {"engineDraws", session.engine().random().drawCount() - engineDraws}};
}

}  // namespace app
