#pragma once
#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace app {

class HeadlessSession;

// Deals one match the way that kind of match is dealt and describes the deck and the draws:
// {"deck": [...52 cards, index 0 first], "draws": N, "engineDraws": M}.
nlohmann::json DealOnly(HeadlessSession& session, DealKind kind);

}  // namespace app
