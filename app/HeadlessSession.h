#pragma once
// A whole game run without a window: the engine on the headless backend, the local tournament,
// both scenes, and the player's hand on the real input path (taps and drags at screen points).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameRuntime.h"
#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/headless/HeadlessBackend.h"
#include "kit/DateTime.h"

class Card;

namespace app {

class HeadlessSession {
public:
    HeadlessSession(const Options& options, const std::string& dataFolder);
    ~HeadlessSession();

    engine::Engine& engine() { return *engine_; }
    engine::HeadlessBackend& backend() { return backend_; }
    double frameTime() const { return frameTime_; }

    // From the menu: press the play control and wait until the match is dealt (or, for a
    // first-time player, until the tutorial screen shows). With `noTournament` the match is
    // one of no tournament, as the daily challenge's PLAY on the home screen starts it.
    bool StartMatch(bool noTournament = false);
    // Runs frames while the tournament waits on our services (an entry, a report's verdict),
    // for at most this long in wall time.
    void WaitForPlatform(double maxWallSeconds = 20);
    bool TutorialShowing() const;
    // Deals the daily challenge of `date` over the table, as the calendar's play does.
    bool PlayDaily(DateTime date);
    // Runs frames (a millisecond of wall time apart) until the services have acknowledged
    // every write of a daily win's record; false when `limit` passes first.
    bool WaitForDailyRecord(std::chrono::milliseconds limit);
    // A replayed match counts its game time from the same moment StartMatch would: call this
    // between its frames.
    void NoteMatchStart();
    void Frame();
    // Frames then take their steps from `next` (tests of uneven frames); empty: the frame time.
    void SetFrameTimes(std::function<float()> next) { nextFrameTime_ = std::move(next); }
    void Advance(double seconds);
    // Runs until no card moves and no lane countdown, collapse or score effect runs.
    bool Settle(double maxSeconds = 10);
    bool Quiet() const;

    // The hand.
    void Tap(engine::Vector2 screen);
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps);
    engine::Vector2 ScreenPointOf(const engine::GameObject& object) const;
    // Where a card lifted from the waste is let go to go to lane L: over the lane's top card.
    std::optional<engine::Vector2> DropPointFor(int lane) const;

    void Draw();
    void Drop(int lane);
    void TapLane(int lane);
    void Stay(int lane);
    void PressNamed(const char* objectName);  // a control by its object's name
    // The showing control whose text reads `label` (case and spacing aside); false when none.
    bool PressLabelled(std::string_view label);
    void Back();
    // A finger pressed, moved or lifted at a point of the canvas (canvas units, origin at the
    // lower left), delivered through the engine's input; one frame runs.
    void Finger(engine::Input::EventKind kind, engine::Vector2 canvasPoint);
    // A keyboard key by name, through the engine's input: the back key takes one frame, a key
    // of the table three (it is read, then its tap goes down and comes up).
    static bool IsKeyName(std::string_view name);
    static std::string KeyNames();
    void PressKey(std::string_view name);
    // The mouse wheel turned where the pointer is, and the frame that reads it.
    void Wheel(int steps);
    // Text typed on the keyboard (UTF-8), as its input method hands it over, read in one frame.
    void Type(const std::string& text);

    // The summary of the match as it stands (or as it last stood, once the scene has gone).
    nlohmann::json Summary();
    const std::vector<int32_t>& reported() const;

private:
    void Capture();
    void BeforeReport();
    bool MatchStarted() const;  // dealt and ready, or waiting behind the tutorial
    void WaitWhileMoving(const Card* card);

    engine::HeadlessBackend backend_;
    GameRuntime runtime_;
    engine::Engine* engine_;
    double frameTime_;
    std::function<float()> nextFrameTime_;
    nlohmann::json lastState_;
    nlohmann::json popupFinalScore_;  // what the finish popup last showed, once it has shown
    double dealTime_ = 0;
    std::optional<DateTime> dailyDate_;  // the daily challenge played, if one is
    bool dailyRecorded_ = false;
    bool started_ = false;
    std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace app
