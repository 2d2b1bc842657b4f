#pragma once
// A whole match driven headless through the real input path: the menu's play control, taps on
// the stock, drags from the waste, lane taps and Stay buttons, with a chosen order of turns.
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "match/Game.h"
#include "tests/harness/Harness.h"

namespace matchplay {

class Match {
public:
    // `turns`: the first cards the stock yields, as a play script writes them ("10H AS ...").
    explicit Match(const std::string& turns = "", app::Options options = Defaults());
    ~Match();

    app::HeadlessSession& session() { return *session_; }
    Game& game() { return *Game::Instance; }
    // Runs play-script lines ("draw", "drop 0", "settle", ...) one after another.
    void Play(const std::string& lines);
    int Scorev() { return game().Scorev; }
    const std::string& dataFolder() const { return folder_.path(); }
    static app::Options Defaults();

private:
    harness::TempFolder folder_;
    std::unique_ptr<app::HeadlessSession> session_;
};

}  // namespace matchplay
