#include "kit/Technical.h"

#include "engine/GameObject.h"

namespace guard {
void RejectSecondInstance(engine::Component& second, bool log) {
    if (log) {
        Technical::SingletonCloneCreated(second);
    } else {
        engine::GameObject::Destroy(&second.gameObject());
    }
}
}  // namespace guard

void Technical::Awake() { ClaimInstance(this); }

void Technical::SingletonCloneCreated(engine::Component& singletonSecond) {
    engine::Log::Error("Instansing of the second singleton: " + singletonSecond.name());
    engine::GameObject::Destroy(&singletonSecond.gameObject());
}

Technical* Technical::RunnerFor(const char* operation) {
    Technical* runner = Instance.get();
    if (!runner) engine::Log::Error(std::string(operation) + ": no Technical in the scene");
    return runner;
}

namespace {
// A negative duration would never finish; it moves in one step like 0.
float Duration(float time) { return time > 0 ? time : 0; }
}  // namespace

engine::Routine Technical::SmoothMove(engine::RectTransform& objectMoved, engine::Vector2 target,
                                      float time, float pause, MovementEndEvent movementEndEvent) {
    return MoveWorld(&objectMoved, target, time, pause, std::move(movementEndEvent));
}

// The fixed-step progress both moves share: t grows by fixed step / time, `place` puts the
// object at t (clamped), until t passes 1. The routines hold weak references from the start, as a
// routine made now may be started later.
engine::Routine Technical::LinearSteps(engine::Ref<engine::RectTransform> moved, float time,
                                       std::function<void(engine::RectTransform&, float)> place,
                                       bool& movedGone) {
    time = Duration(time);
    float t = 0;
    do {
        t += (1 / time) * engine::Time::fixedDeltaTime();
        if (!moved) {
            movedGone = true;
            co_return;
        }
        place(*moved, engine::Clamp01(t));
        co_await engine::NextFixedStep();
    } while (t <= 1);
}

engine::Routine Technical::MoveWorld(engine::Ref<engine::RectTransform> moved,
                                     engine::Vector2 target, float time, float pause,
                                     MovementEndEvent movementEndEvent) {
    if (!moved) co_return;
    const engine::Vector3 start = moved->position();
    bool gone = false;
    co_await LinearSteps(
        moved, time,
        [start, target](engine::RectTransform& r, float t) {
            r.SetPosition({engine::Lerp(start.x, target.x, t), engine::Lerp(start.y, target.y, t),
                           start.z});
        },
        gone);
    if (gone) co_return;
    if (pause > 0) co_await engine::WaitSeconds(pause);
    movementEndEvent();
}

engine::Routine Technical::SmoothMoveRect(engine::RectTransform& rectMoved, engine::Vector2 target,
                                          float time, float, MovementEndEvent movementEndEvent) {
    return MoveAnchored(&rectMoved, target, false, time, std::move(movementEndEvent));
}

engine::Routine Technical::MoveAnchored(engine::Ref<engine::RectTransform> moved,
                                        engine::Vector2 targetOrDelta, bool relative, float time,
                                        MovementEndEvent movementEndEvent) {
    if (!moved) co_return;
    const engine::Vector2 start = moved->anchoredPosition;
    // A relative target is fixed at the first step, so later moves by others do not shift it.
    const engine::Vector2 target = relative ? start + targetOrDelta : targetOrDelta;
    bool gone = false;
    co_await LinearSteps(
        moved, time,
        [start, target](engine::RectTransform& r, float t) {
            r.anchoredPosition = {engine::Lerp(start.x, target.x, t),
                                  engine::Lerp(start.y, target.y, t)};
        },
        gone);
    if (gone) co_return;
    movementEndEvent();
}

engine::Routine Technical::SmoothMoveRectDelta(engine::RectTransform& rectMoved,
                                               engine::Vector2 deltaMovementRect, float time,
                                               float, MovementEndEvent movementEndEvent) {
    return MoveAnchored(&rectMoved, deltaMovementRect, true, time, std::move(movementEndEvent));
}

std::string Technical::TwoDigitNumber(int number) {
    if (number >= 0 && number <= 9) return "0" + std::to_string(number);
    return std::to_string(number);
}

std::string Technical::ConvertDateTimeToDateString(const DateTime& dateTime) {
    return TwoDigitNumber(dateTime.year) + "-" + TwoDigitNumber(dateTime.month) + "-" +
           TwoDigitNumber(dateTime.day);
}

std::optional<DateTime> Technical::ConvertDateStringToDateTime(
    const std::optional<std::string>& dateString, std::string* formatError) {
    engine::Log::Info("ConvertDateStringToDateTime   " + dateString.value_or(""));
    if (!dateString || dateString->empty()) return std::nullopt;
    const std::string& s = *dateString;
    auto fail = [&](const std::string& why) -> std::optional<DateTime> {
        if (formatError) *formatError = "not a day string (" + why + "): " + s;
        return std::nullopt;
    };
    if (s.size() < 10) return fail("too short");
    auto number = [&](size_t from, size_t count, int& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    DateTime d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return fail("a non-digit in the date");
    if (!DateTime::IsValidDate(d.year, d.month, d.day)) return fail("no such date");
    return d;
}

void Technical::ExecuteOnTime(float time, TimerEvent timerEvent) {
    if (Technical* runner = RunnerFor("ExecuteOnTime"))
        runner->StartRoutine(runner->TimerWithEvent(time, std::move(timerEvent)));
}

engine::Routine Technical::TimerWithEvent(float time, TimerEvent timerEvent) {
    for (;;) {
        time -= engine::Time::deltaTime();
        if (time >= 0) {
            co_await engine::NextFrame();
            continue;
        }
        if (timerEvent.empty()) {
            engine::Log::Error("TimerWithEvent: no timer event was given");
            co_return;
        }
        timerEvent();
        co_return;
    }
}

void Technical::ReseizeRectTransform(engine::RectTransform& rect, float factor) {
    rect.localScale = rect.localScale * factor;
}

void Technical::AppendToConsole(const std::string& text) {
    Technical* t = Instance.get();
    if (!t) return;
    if (engine::Text* c = t->console.get()) c->text += text + "  ";
}

engine::Routine Technical::NextFrameRoutine(EventInNextFrame eventInNextFrame) {
    co_await engine::NextFrame();
    if (eventInNextFrame.empty()) {
        engine::Log::Error("CallInNextFrame: no event was given");
        co_return;
    }
    eventInNextFrame();
}

void Technical::CallInNextFrame(EventInNextFrame eventInNextFrame) {
    if (Technical* runner = RunnerFor("CallInNextFrame"))
        runner->StartRoutine(NextFrameRoutine(std::move(eventInNextFrame)));
}
