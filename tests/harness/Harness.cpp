#include "tests/harness/Harness.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/RectTransform.h"

namespace harness {

TempFolder::TempFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/cardivo-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer, and base holds the real path afterwards.
    if (!mkdtemp(base.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = base;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing its filesystem error, which
    // must not leave a destructor; a failed removal is ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Headless::Headless(Options options) : options_(options), backend_(options.screen) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    StartEngine();
}

Headless::~Headless() {
    transportWorkers_.reset();
    sending_.reset();
    engine_.reset();
    engine::Log::StopCapture();
    engine::Log::ClearCaptured();
}

void Headless::StartEngine() {
    engine::EngineConfig config;
    config.dataFolder = folder_.path();
    config.fixedStep = options_.fixedStep;
    config.randomSeed = options_.seed;
    engine_ = std::make_unique<engine::Engine>(backend_, config);
    // Empty on the first start; after a restart this gives the new engine the scenes added so far.
    for (const auto& [name, builder] : scenes_) engine_->RegisterScene(name, builder);
}

void Headless::AddScene(const std::string& name, engine::SceneBuilder builder) {
    // The copy for later restarts must be taken before the builder is moved into the engine.
    scenes_[name] = builder;
    engine_->RegisterScene(name, std::move(builder));
}

void Headless::Boot(const std::string& name) { engine_->LoadSceneNow(name); }

void Headless::Restart() {
    // The old engine must be gone before the new one is made; otherwise two would share the folder
    // and backend for a moment. The captured log is kept, so lines from both runs can be checked.
    engine_.reset();
    StartEngine();
}

void Headless::Frame(int count) {
    for (int i = 0; i < count; ++i) engine_->Step(static_cast<float>(options_.frameTime));
}

void Headless::Advance(double seconds) {
    // Rounds up to whole frames: at 1/64 s, 0.5 s is 32 frames and 0.6 s is 38.4, so 39. The small
    // subtraction keeps a rounding error just above a whole number from adding a frame.
    int frames = static_cast<int>(std::ceil(seconds / options_.frameTime - 1e-9));
    Frame(std::max(frames, 0));
}

bool Headless::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    double waited = 0;
    // A condition that already holds costs no frame, and it is tested once more after the last
    // frame before giving up. The limit is game time: 10 s is 640 frames at 1/64 s, however long
    // they really take.
    while (!condition()) {
        if (waited >= maxSeconds) return false;
        Frame();
        waited += options_.frameTime;
    }
    return true;
}

void Headless::Press(engine::Vector2 screen) {
    engine_->input().QueuePointerDown(screen);
    Frame();
}

void Headless::Move(engine::Vector2 screen) {
    engine_->input().QueuePointerMove(screen);
    Frame();
}

void Headless::Release(engine::Vector2 screen) {
    engine_->input().QueuePointerUp(screen);
    Frame();
}

// Takes two frames, since press and release each run their own.
void Headless::Tap(engine::Vector2 screen) {
    Press(screen);
    Release(screen);
}

void Headless::Back() {
    engine_->input().QueueBack();
    Frame();
}

engine::Vector2 Headless::ScreenPointOf(const engine::GameObject& object) const {
    engine::Rect r = object.rectTransform().WorldRect();
    return engine_->canvas().WorldToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

bool Headless::Logged(std::string_view line) const { return engine::Log::Contains(line); }
bool Headless::Logged(std::string_view line, engine::LogLevel level) const {
    return engine::Log::Contains(line, level);
}
int Headless::LogCount(std::string_view line) const { return engine::Log::Count(line); }
void Headless::ClearLog() { engine::Log::ClearCaptured(); }

std::string Headless::LogText() const {
    std::string out;
    for (const auto& l : engine::Log::Captured()) out += l.text + "\n";
    return out;
}

}  // namespace harness
