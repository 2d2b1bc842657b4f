#pragma once
// The toolbox the rest of the game leans on: the second half of the singleton guard, linear
// moves (stepped on the fixed step), colour fades and timers (stepped on the frame), next-frame
// calls, list swaps, day strings, rescaling and the on-screen debug console. Operations that
// must outlive their caller run their routines on Technical::Instance.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Text.h"
#include "kit/DateTime.h"
#include "kit/SingletonGuard.h"

class Technical : public engine::ComponentOf<Technical>, public GuardedSingleton<Technical> {
public:
    using AnimationEndEvent = engine::Action;
    using MovementEndEvent = engine::Action;
    using EventInNextFrame = engine::Action;
    using TimerEvent = engine::Action;

    engine::Ref<engine::Text> console;

    static void SingletonCloneCreated(engine::Component& singletonSecond);

    // Fades a graphic's colour (frame-stepped); runs SmoothColor on Instance.
    template <typename T>
    static void ChangeColor(T& component, engine::Color colorStart, engine::Color colorFinish,
                            float time, bool isReturnColor, float pause,
                            AnimationEndEvent eventEnd = {});
    template <typename T>
    static engine::Routine SmoothColor(T& component, engine::Color colorStart,
                                       engine::Color colorFinish, float time, bool isReturnColor,
                                       float pause, AnimationEndEvent eventEnd = {});

    // Moves a world position (fixed-stepped); z never changes.
    static engine::Routine SmoothMove(engine::RectTransform& objectMoved, engine::Vector2 target,
                                      float time, float pause,
                                      MovementEndEvent movementEndEvent = {});
    // Moves an anchored position (fixed-stepped); `pause` has no effect.
    static engine::Routine SmoothMoveRect(engine::RectTransform& rectMoved, engine::Vector2 target,
                                          float time, float pause,
                                          MovementEndEvent movementEndEvent = {});
    static engine::Routine SmoothMoveRectDelta(engine::RectTransform& rectMoved,
                                               engine::Vector2 deltaMovementRect, float time,
                                               float pause, MovementEndEvent movementEndEvent = {});

    template <typename T>
    static void SwapInList(std::vector<T>& list, int indexA, int indexB);

    static std::string ConvertDateTimeToDateString(const DateTime& dateTime);
    static std::string TwoDigitNumber(int number);
    // An absent or empty string gives no date. A malformed one gives no date either and sets
    // `formatError` (when given) to what is wrong with it.
    static std::optional<DateTime> ConvertDateStringToDateTime(
        const std::optional<std::string>& dateString, std::string* formatError = nullptr);

    // Calls timerEvent in the first frame whose summed frame times (this one included) exceed
    // `time`; at once when `time` is 0 or less.
    static void ExecuteOnTime(float time, TimerEvent timerEvent);
    engine::Routine TimerWithEvent(float time, TimerEvent timerEvent);

    void ReseizeRectTransform(engine::RectTransform& rect, float factor);

    template <typename V>
    static void Console(const V& obj);

    // Calls the event in the next frame, never in this one.
    static void CallInNextFrame(EventInNextFrame eventInNextFrame);

protected:
    void Awake() override;

private:
    static engine::Routine LinearSteps(engine::Ref<engine::RectTransform> moved, float time,
                                       std::function<void(engine::RectTransform&, float)> place,
                                       bool& movedGone);
    static engine::Routine MoveWorld(engine::Ref<engine::RectTransform> moved,
                                     engine::Vector2 target, float time, float pause,
                                     MovementEndEvent movementEndEvent);
    static engine::Routine MoveAnchored(engine::Ref<engine::RectTransform> moved,
                                        engine::Vector2 targetOrDelta, bool relative, float time,
                                        MovementEndEvent movementEndEvent);
    // One direction of a fade; sets targetGone (and ends) when the graphic is destroyed.
    template <typename T>
    static engine::Routine FadePhase(engine::Ref<T> target, engine::Color from, engine::Color to,
                                     float time, bool& targetGone);
    template <typename T>
    static engine::Routine FadeColor(engine::Ref<T> target, engine::Color colorStart,
                                     engine::Color colorFinish, float time, bool isReturnColor,
                                     float pause, AnimationEndEvent eventEnd);
    static engine::Routine NextFrameRoutine(EventInNextFrame eventInNextFrame);
    static Technical* RunnerFor(const char* operation);
    static void AppendToConsole(const std::string& text);
};

template <typename T>
void Technical::ChangeColor(T& component, engine::Color colorStart, engine::Color colorFinish,
                            float time, bool isReturnColor, float pause,
                            AnimationEndEvent eventEnd) {
    if (Technical* runner = RunnerFor("ChangeColor"))
        runner->StartRoutine(SmoothColor<T>(component, colorStart, colorFinish, time, isReturnColor,
                                            pause, std::move(eventEnd)));
}

template <typename T>
engine::Routine Technical::SmoothColor(T& component, engine::Color colorStart,
                                       engine::Color colorFinish, float time, bool isReturnColor,
                                       float pause, AnimationEndEvent eventEnd) {
    static_assert(std::is_base_of_v<engine::Graphic, T>, "fades need a graphic with a colour");
    return FadeColor<T>(engine::Ref<T>(&component), colorStart, colorFinish, time, isReturnColor,
                        pause, std::move(eventEnd));
}

template <typename T>
engine::Routine Technical::FadePhase(engine::Ref<T> target, engine::Color from, engine::Color to,
                                     float time, bool& targetGone) {
    float timer = 0;
    float factor = 0;
    while (timer <= time) {
        if (!target) {
            targetGone = true;
            co_return;
        }
        float dt = engine::Time::deltaTime();
        timer += dt;
        factor += dt / time;
        target->SetColor(engine::LerpColor(from, to, factor));
        co_await engine::NextFrame();
    }
    if (!target) {
        targetGone = true;
        co_return;
    }
    target->SetColor(to);  // the summed float steps may stop a hair short
}

template <typename T>
engine::Routine Technical::FadeColor(engine::Ref<T> target, engine::Color colorStart,
                                     engine::Color colorFinish, float time, bool isReturnColor,
                                     float pause, AnimationEndEvent eventEnd) {
    bool targetGone = false;
    co_await FadePhase(target, colorStart, colorFinish, time, targetGone);
    if (targetGone) co_return;
    if (isReturnColor) {
        while (pause > 0) {
            pause -= engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
        co_await FadePhase(target, colorFinish, colorStart, time, targetGone);
        if (targetGone) co_return;
    }
    eventEnd();
}

template <typename T>
void Technical::SwapInList(std::vector<T>& list, int indexA, int indexB) {
    const int n = static_cast<int>(list.size());
    if (indexA < 0 || indexB < 0 || indexA >= n || indexB >= n) {
        engine::Log::Error("SwapInList: index out of range (" + std::to_string(indexA) + ", " +
                           std::to_string(indexB) + " of " + std::to_string(n) + ")");
        return;
    }
    T saved = list[indexA];
    list[indexA] = list[indexB];
    list[indexB] = saved;
}

template <typename V>
void Technical::Console(const V& obj) {
    std::ostringstream ss;
    ss << obj;
    AppendToConsole(ss.str());
}
