#pragma once
#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace app {

class HeadlessSession;

// Deals one match the way that kind of match is dealt and describes the deck and the draws:
// {"deck": [...52 cards, index 0 first], "draws": N, "engineDraws": M}; a daily deal is the
// deal of `date` and adds its "date" and "seed".
nlohmann::json DealOnly(HeadlessSession& session, DealKind kind, DateTime date);

}  // namespace app
