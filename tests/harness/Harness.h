#pragma once
// Boots a scene headless for a test: a fresh temporary data folder, an exact frame time, the real
// input path (press, move and release at a screen point or on an object), and the captured log.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/Outbox.h"
#include "data/Transport.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"

namespace harness {

// A new empty folder that is removed with everything in it when this goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The engine log captured, from empty, while this lives.
struct CapturedLog {
    CapturedLog() {
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
    }
    ~CapturedLog() {
        engine::Log::StopCapture();
        engine::Log::ClearCaptured();
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
};

struct Options {
    engine::Vector2 screen{1080, 1920};
    double frameTime = 1.0 / 64;  // exact in binary, so frame counts are exact
    float fixedStep = 0.02f;
    uint64_t seed = 1;
};

class Headless {
public:
    explicit Headless(Options options = {});
    ~Headless();

    engine::Engine& engine() { return *engine_; }
    engine::HeadlessBackend& backend() { return backend_; }
    const std::string& dataFolder() const { return folder_.path(); }
    double frameTime() const { return options_.frameTime; }
    void SetFrameTime(double t) { options_.frameTime = t; }

    // Scenes: register a builder, then boot it at once or load it through the engine.
    void AddScene(const std::string& name, engine::SceneBuilder builder);
    void Boot(const std::string& name);
    // Shuts the engine down and starts a new one on the same data folder and scenes, as a
    // player closing and reopening the game would.
    void Restart();

    // Time.
    void Frame(int count = 1);
    // Runs whole frames until at least `seconds` of game time have passed.
    void Advance(double seconds);
    // Runs frames until the condition holds (checked after every frame); false on time-out.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 10);

    // Input, delivered at the start of the next frame; each of these runs that frame.
    void Press(engine::Vector2 screen);
    void Move(engine::Vector2 screen);
    void Release(engine::Vector2 screen);
    void Tap(engine::Vector2 screen);
    void PressOn(const engine::GameObject& object) { Press(ScreenPointOf(object)); }
    void ReleaseOn(const engine::GameObject& object) { Release(ScreenPointOf(object)); }
    void TapOn(const engine::GameObject& object) { Tap(ScreenPointOf(object)); }
    void Back();
    void SetTouchCount(int count) { engine_->input().SetTouchCount(count); }
    // The centre of an object's rectangle, in screen pixels.
    engine::Vector2 ScreenPointOf(const engine::GameObject& object) const;

    // The log since this harness started (or since ClearLog).
    bool Logged(std::string_view line) const;
    bool Logged(std::string_view line, engine::LogLevel level) const;
    int LogCount(std::string_view line) const;
    void ClearLog();
    std::string LogText() const;

private:
    void StartEngine();
    Options options_;
    TempFolder folder_;
    engine::HeadlessBackend backend_;
    std::map<std::string, engine::SceneBuilder> scenes_;
    // A test that boots scenes owns the network's threads as a run of the game does.
    std::optional<online::TransportWorkers> transportWorkers_{std::in_place};
    std::optional<online::outbox::Sending> sending_{std::in_place};
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace harness
