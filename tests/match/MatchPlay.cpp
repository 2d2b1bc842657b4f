/*
 * Starts a headless match when a Match is built, feeds it play-script lines while the test runs,
 * and ends the session and the log capture when it is destroyed.
 */
#include "tests/match/MatchPlay.h"

#include <stdexcept>

#include "engine/Log.h"

namespace matchplay {

app::Options Match::Defaults() {
    app::Options o;
    o.headless = true;
    o.frameTime = 1.0 / 64;
    o.platformSeed = 7;
    o.engineSeed = 7;
    return o;
}

Match::Match(const std::string& turns, app::Options options) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    session_ = std::make_unique<app::HeadlessSession>(options, folder_.path());
    // Set before StartMatch, so the order is in place when the match begins; an empty string
    // leaves the override untouched.
    if (!turns.empty()) Game::nextDealOverride = app::ParsePlayScript("turns " + turns).turns;
    if (!session_->StartMatch()) throw std::runtime_error("the match did not start");
}

Match::~Match() {
    session_.reset();
    engine::Log::StopCapture();
    engine::Log::ClearCaptured();
}

void Match::Play(const std::string& lines) {
    app::RunPlayScript(app::ParsePlayScript(lines), *session_);
}

}  // namespace matchplay
