#include "replay/Replayer.h"

#include "engine/Preferences.h"
#include "match/MatchStart.h"
#include "data/PreferenceKeys.h"
#include "platform/ScoreReport.h"
#include "tournament/Tournament.h"
#include "replay/Recorder.h"

namespace replay {

Replayer::Replayer(engine::Engine& engine, engine::HeadlessBackend& backend,
                   const MatchRecord& record)
    : engine_(engine), backend_(backend), record_(record) {
    platform::SetReportRecorder(
        [this](int32_t score) {
            if (reported_) return;
            reported_ = OutcomeAtReport(score);
            // Frame has already counted the running frame, so a report during the first one sees
            // frame_ at 1 and stores index 0.
            reportFrame_ = frame_ - 1;
        },
        nullptr);
}

Replayer::~Replayer() { platform::SetReportRecorder(nullptr, nullptr); }

void Replayer::Begin() {
    const StartState& s = record_.start;
    backend_.SetScreenSize(s.screen);
    engine_.canvas().SetScreenSize(s.screen);
    const platform::MatchInfo match{record_.matchId, record_.platformSeed, record_.engineSeed,
                                    record_.tournament};
    if (platform::Tournament::HasCurrent()) platform::Tournament::Current().TakeUp(match);
    // Restored where the recorder took them: as the scene is built, after whatever was on the
    // screen before has gone.
    matchstart::SetListener([this](const platform::MatchInfo&) {
        const StartState& start = record_.start;
        engine::Preferences::SetInt(PrefKeys::FirstTime, start.firstTime);
        engine::Preferences::SetInt(PrefKeys::IGT, start.inGameTutorial);
        engine::Preferences::SetInt(PrefKeys::HighScorePP, start.bestScore);
        matchstart::RestoreCarried(start.carried);
        engine_.input().RestorePointerState(start.pointer);
        engine_.RestoreClock(start.clock);
        matchstart::SetRules(static_cast<int>(record_.version));
    });
    matchstart::Arm(match);
    engine_.LoadSceneNow("0_Main Developer");
    matchstart::SetListener(nullptr);
}

void Replayer::Frame() {
    if (Done()) return;
    engine::Input& input = engine_.input();
    using K = RecordedEvent::Kind;
    using E = engine::Input::EventKind;
    for (; nextEvent_ < record_.events.size() && record_.events[nextEvent_].frame == frame_;
         ++nextEvent_) {
        const RecordedEvent& e = record_.events[nextEvent_];
        switch (e.kind) {
            case K::Down: input.QueuePointerAt(E::Down, e.at); break;
            case K::Move: input.QueuePointerAt(E::Move, e.at); break;
            case K::Up: input.QueuePointerAt(E::Up, e.at); break;
            case K::Back: input.QueueBack(); break;
            case K::FocusLost: input.QueueFocusLost(); break;
            case K::Close: input.QueueClose(); break;
            case K::Key: input.QueueKeyDown(static_cast<engine::Key>(e.value)); break;
            case K::Screen: backend_.SetScreenSize(e.screen); break;
            case K::Touches: input.SetTouchCount(e.value); break;
            case K::Wheel: input.QueueWheel(e.value); break;
        }
    }
    ++frame_;
    engine_.Step(record_.steps[frame_ - 1]);
}

void Replayer::Run() {
    Begin();
    while (!Done()) Frame();
}

}  // namespace replay
