#pragma once
// A tournament's leaderboard, as JSON for other clients and as a page for people: plain HTML and
// CSS that reads on a phone and on a desktop, and keeps itself up to date while the tournament
// runs by asking for the JSON form every few seconds.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/Tournaments.h"

namespace services {

// How many places the board shows; the number of entrants counts everyone.
inline constexpr int64_t kLeaderboardPlaces = 100;

nlohmann::json LeaderboardJson(const TournamentRow& tournament,
                               const Tournaments::Standing& standing, int64_t now);
// How many places the page lists before the viewer's neighbourhood.
inline constexpr int64_t kPagePlaces = 10;

struct PageView {
    std::string source;              // what the page follows: an id, or "current"
    std::optional<int64_t> viewer;   // the player the page is opened for
    std::vector<TournamentRow> recent;  // the tournaments to go to, the latest first
    int64_t now = 0;
};
// The page, with the board of `board` (LeaderboardJson's, with the viewer's "you" when there is
// a viewer) already in it.
std::string LeaderboardPage(const nlohmann::json& board, const PageView& view);
// Text made safe to stand in HTML, in an element or an attribute.
std::string EscapeHtml(const std::string& text);

}  // namespace services
