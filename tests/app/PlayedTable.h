#pragma once
// A match started headless in either orientation and played to a moment by a play script: the
// table that the pixel tests render.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "match/Game.h"

namespace apptest {

inline std::unique_ptr<app::HeadlessSession> PlayTable(const std::string& folder, bool landscape,
                                                       const std::string& script) {
    app::Options options;
    options.headless = true;
    options.landscape = landscape;
    options.frameTime = 1.0 / 64;
    auto session = std::make_unique<app::HeadlessSession>(options, folder);
    app::PlayScript parsed = app::ParsePlayScript(script);
    Game::nextDealOverride = parsed.turns;
    EXPECT_TRUE(session->StartMatch());
    app::RunPlayScript(parsed, *session);
    return session;
}

}  // namespace apptest
