#include "app/DealOnly.h"

#include <stdexcept>

#include "app/CardNotation.h"
#include "app/HeadlessSession.h"
#include "engine/Preferences.h"
#include "match/Game.h"
#include "screens/daily/Daily.h"
#include "data/PreferenceKeys.h"
#include "match/MatchStart.h"
#include "platform/SharedRandomSource.h"
#include "tournament/Tournament.h"
#include "kit/Technical.h"

namespace app {

nlohmann::json DealOnly(HeadlessSession& session, DealKind kind, DateTime date) {
    // A first-time player's first frame shows the tutorial and deals nothing, so the deal below
    // is the only one.
    engine::Preferences::SetInt(PrefKeys::FirstTime, 0);
    // The table the tournament's next match would be dealt on, its engine seed included.
    if (kind == DealKind::TimeAttack && platform::Tournament::HasCurrent())
        matchstart::Arm(platform::Tournament::Current().NextMatch());
    session.engine().LoadSceneNow("0_Main Developer");
    session.Frame();
    Game* game = Game::Instance.get();
    if (!game) throw std::runtime_error("the game scene has no match controller");
    uint64_t draws = platform::RangeDrawCount();
    uint64_t engineDraws = session.engine().random().drawCount();
    switch (kind) {
        case DealKind::TimeAttack: game->NewGame(true); break;
        case DealKind::Daily:
            if (Daily::Instance) Daily::Instance->PlayDaily(date);
            break;
        case DealKind::Regular: game->NewGame(false); break;
    }
    nlohmann::json deck = game->deck ? DeckNames(*game->deck) : nlohmann::json::array();
    nlohmann::json out = {{"deck", deck},
            {"draws", platform::RangeDrawCount() - draws},
            {"engineDraws", session.engine().random().drawCount() - engineDraws}};
    if (kind == DealKind::Daily) {
        out["date"] = Technical::ConvertDateTimeToDateString(date);
        out["seed"] = Daily::DailySeed(date);
    }
    return out;
}

}  // namespace app
