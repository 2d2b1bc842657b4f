#pragma once
// The local tournament's own screens: a short "match starting" cover while a match is handed to
// the game, and the results after a report. They are the platform's, not the game's: each is a
// root object of whatever scene is showing, drawn over everything the game has put there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "platform/MatchReceiver.h"
#include "platform/TournamentStore.h"

namespace platform {

struct MatchResults {
    int64_t matchId = 0;
    int32_t reported = 0;                  // what the game reported this time
    std::optional<int32_t> recorded;       // the match's score as the store keeps it
    std::optional<int32_t> best;           // the best score of every match
    std::vector<MatchRecord> lastMatches;  // newest first
};

class TournamentScreens {
public:
    static constexpr std::string_view kCover = "TournamentCover";
    static constexpr std::string_view kResults = "TournamentResults";
    // The results screen's control that leaves the platform (bots press it by this name).
    static constexpr std::string_view kExitControl = "ExitTournament";
    static constexpr int kLastMatchesShown = 5;

    static engine::GameObject* ShowCover(const MatchInfo& match);
    // `onExit` runs when the player presses the exit control (once).
    static engine::GameObject* ShowResults(const MatchResults& results,
                                           std::function<void()> onExit);
};

}  // namespace platform
