#include "replay/Recorder.h"

#include <algorithm>
#include <bit>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "match/Game.h"
#include "data/PreferenceKeys.h"
#include "platform/ScoreReport.h"
#include "table/Card.h"
#include "table/FinalStack.h"

namespace replay {

uint64_t TableDigest() {
    uint64_t h = 0xcbf29ce484222325ULL;
    // Takes the value byte by byte, lowest first, so the result does not depend on the machine's
    // byte order.
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ULL;
        }
    };
    for (const engine::Ref<Card>& card : Card::cards) {
        if (!card) {
            // An empty slot is mixed in as all ones rather than skipped, so its place in the list
            // still counts.
            mix(~0ULL);
            continue;
        }
        const engine::Rect r = card->rectTransform().WorldRect();
        // Number from bit 8, suit from bit 1, turned flag in bit 0: number 5, suit 2, open gives
        // 1280 + 4 + 1 = 1285.
        mix(static_cast<uint64_t>(card->cardData.number) << 8 |
            static_cast<uint64_t>(card->cardData.suit) << 1 | (card->IsOpened() ? 1 : 0));
        mix(uint64_t{std::bit_cast<uint32_t>(r.x)} << 32 | std::bit_cast<uint32_t>(r.y));
    }
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance)
        if (lane) mix(static_cast<uint64_t>(lane->stackScore) << 32 | lane->cards.size());
    return h;
}

ClaimedOutcome OutcomeAtReport(int32_t finalScore) {
    ClaimedOutcome c;
    c.finalScore = finalScore;
    // Without a game instance scorev and timeLeft stay 0; steps and state are static and are read
    // either way.
    if (Game* game = Game::Instance.get()) {
        c.scorev = game->Scorev;
        c.timeLeft = game->TimeAttackTime();
    }
    c.steps = Game::Steps();
    c.state = static_cast<int32_t>(Game::state);
    c.tableDigest = TableDigest();
    return c;
}

Recorder::Recorder(engine::Engine& engine, std::function<void(const MatchRecord&)> onEnded)
    : engine_(engine), onEnded_(std::move(onEnded)) {
    engine_.SetStepObserver(this);
    matchstart::SetListener([this](const platform::MatchInfo& m) { OnMatchBegins(m); });
    platform::SetReportRecorder([this](int32_t score) { OnReport(score); },
                                [this] { return record_ ? Encode(*record_) : std::string(); });
}

Recorder::~Recorder() {
    platform::SetReportRecorder(nullptr, nullptr);
    matchstart::SetListener(nullptr);
    if (engine_.stepObserver() == this) engine_.SetStepObserver(nullptr);
}

void Recorder::OnMatchBegins(const platform::MatchInfo& match) {
    MatchRecord r;
    r.tournament = match.tournament;
    r.matchId = match.matchId;
    r.platformSeed = match.seed;
    r.engineSeed = match.engineSeed;
    if (!match.entrySecret.empty())
        r.entry = RecordEntry{match.matchId, match.player, match.entrySecret, {}};
    r.start.screen = engine_.canvas().screenSize();
    r.start.clock = engine_.clockState();
    r.start.pointer = engine_.input().pointerState();
    r.start.carried = matchstart::CaptureCarried();
    r.start.firstTime = engine::Preferences::GetInt(PrefKeys::FirstTime, 0);
    r.start.inGameTutorial = engine::Preferences::GetInt(PrefKeys::IGT, 0);
    r.start.bestScore = engine::Preferences::GetInt(PrefKeys::HighScorePP, 0);
    screen_ = r.start.screen;
    touches_ = r.start.pointer.touchCount;
    record_ = std::move(r);
    recording_ = true;
}

void Recorder::Add(RecordedEvent::Kind kind) {
    RecordedEvent e;
    // Needs at least one step, or the subtraction wraps: OnStep pushes first, and OnInput returns
    // while steps is empty.
    e.frame = static_cast<uint32_t>(record_->steps.size() - 1);
    e.kind = kind;
    record_->events.push_back(e);
}

void Recorder::OnStep(float dt, engine::Vector2 screen, int touchCount) {
    if (!recording_) return;
    if (record_->steps.size() >= kMaxFrames) {
        recording_ = false;  // longer than any record reads back: this match goes unrecorded
        engine::Log::Warning("Match record: too many frames; the match is no longer recorded");
        return;
    }
    record_->steps.push_back(dt);
    if (screen.x != screen_.x || screen.y != screen_.y) {
        Add(RecordedEvent::Kind::Screen);
        record_->events.back().screen = screen;
        screen_ = screen;
    }
    // touches_ already follows presses and releases. After a press takes it from 0 to 1, a
    // reported count of 1 adds no event, while a count of 2 does.
    if (touchCount != touches_) {
        Add(RecordedEvent::Kind::Touches);
        record_->events.back().value = touchCount;
        touches_ = touchCount;
    }
}

void Recorder::OnInput(const engine::Input::Event& event) {
    if (!recording_ || record_->steps.empty()) return;
    if (record_->events.size() >= kMaxEvents) {
        recording_ = false;
        engine::Log::Warning("Match record: too many events; the match is no longer recorded");
        return;
    }
    using K = engine::Input::EventKind;
    using R = RecordedEvent::Kind;
    switch (event.kind) {
        case K::Down:
        case K::Move:
        case K::Up:
            Add(event.kind == K::Down ? R::Down : event.kind == K::Move ? R::Move : R::Up);
            record_->events.back().at = event.canvas;
            // What the frame loop does to the touch count with a press or a release.
            if (event.kind == K::Down) touches_ = std::max(touches_, 1);
            if (event.kind == K::Up) touches_ = std::max(touches_ - 1, 0);
            break;
        case K::Back: Add(R::Back); break;
        case K::FocusLost: Add(R::FocusLost); break;
        case K::Close: Add(R::Close); break;
        case K::KeyDown:
            // Editing keys work on a text field, never on the match.
            if (engine::IsEditingKey(event.key)) break;
            Add(R::Key);
            record_->events.back().value = static_cast<int32_t>(event.key);
            break;
        case K::Wheel:
            Add(R::Wheel);
            record_->events.back().value = event.wheelSteps;
            break;
        // Typed text is a name or the like, never a move: the match replays without it.
        case K::Text: break;
    }
}

void Recorder::OnReport(int32_t finalScore) {
    // A record stopped at a limit ends here too, with no claim and no onEnded_ call.
    if (!recording_) return;
    recording_ = false;
    record_->claimed = OutcomeAtReport(finalScore);
    if (onEnded_) onEnded_(*record_);
}

}  // namespace replay
