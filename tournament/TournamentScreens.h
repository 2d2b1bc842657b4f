#pragma once
// The local tournament's own screens: a short "match starting" cover while a match is handed to
// the game, and the results after a report. They are the platform's, not the game's: each is a
// root object of whatever scene is showing, drawn over everything the game has put there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "platform/MatchReceiver.h"
#include "tournament/TournamentStore.h"

namespace platform {

struct MatchResults {
    int64_t matchId = 0;
    int32_t reported = 0;                  // what the game reported this time
    std::optional<int32_t> recorded;       // the match's score as the store keeps it
    std::optional<int32_t> best;           // the best score of every match
    std::vector<MatchRecord> lastMatches;  // newest first
};

// What the services' results screen shows: the score, what the services made of it, and the
// board around it. `version` changes whenever anything else does.
struct StandingView {
    enum class Verdict { Verifying, Accepted, Refused };
    struct Row {
        int64_t rank = 0;
        std::string name;
        int32_t score = 0;
        bool you = false;
        std::string watch;  // the address of the row's kept match record; empty: none
    };
    uint64_t version = 0;
    std::string tournament;
    std::string name;  // the player's, as the board shows it
    int32_t score = 0;
    std::optional<int32_t> best;  // the player's best before this match, the score to beat
    Verdict verdict = Verdict::Verifying;
    std::string reason;  // why it was refused
    std::optional<int64_t> rank;
    int64_t entrants = 0;
    int64_t secondsLeft = 0;
    std::vector<Row> rows;  // best first
};

class TournamentScreens {
public:
    static constexpr std::string_view kCover = "TournamentCover";
    static constexpr std::string_view kResults = "TournamentResults";
    // The results screen's control that leaves the platform (bots press it by this name).
    static constexpr std::string_view kExitControl = "ExitTournament";
    static constexpr int kLastMatchesShown = 5;

    static engine::GameObject* ShowCover(const MatchInfo& match);
    // A tournament's heading as the player reads it ("TOURNAMENT · ROUND OF 23:00" for a rolling
    // round, in local time), and "1 entrant" / "2 entrants".
    static std::string Title(const std::string& tournament);
    static std::string Entrants(int64_t count);
    // How the score stands against the top of the board and the player's best, once it is
    // on the board ("120 behind the top  ·  new best, +40"); before that, the best to beat.
    static std::string AgainstTheBest(const StandingView& view);
    // Our services' screens: the cover while the player enters `tournament`, the same cover
    // saying why they could not and offering a practice match, and the results, which
    // follow `view` as the verdict and the board arrive.
    static engine::GameObject* ShowEntering(const std::string& tournament);
    // Says in a player's words why, with the choice of a practice match or going back.
    struct EntryRefusal {
        std::string headline;  // "You have played this round."
        std::string detail;    // "The next one starts in 12 min."
    };
    static void ShowEntryRefused(engine::GameObject* cover, const EntryRefusal& refusal,
                                 std::function<void()> onPractice, std::function<void()> onBack);
    // With `onWatch`, a WATCH control beside each of the top rows and the player's own whose
    // match can be watched; a press passes the row's `watch`.
    static constexpr int kWatchablePlaces = 3;
    static engine::GameObject* ShowStanding(std::function<StandingView()> view,
                                            std::function<void()> onExit,
                                            std::function<void(const std::string&)> onWatch = {});
    // `onExit` runs when the player presses the exit control (once).
    static engine::GameObject* ShowResults(const MatchResults& results,
                                           std::function<void()> onExit);
};

}  // namespace platform
