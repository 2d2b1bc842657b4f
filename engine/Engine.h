#pragma once
// The engine: one frame loop over the active scene. A frame runs, in order: work posted to the
// main thread, pointer input,
// Start of new components, fixed steps from the accumulator (FixedUpdate, then fixed-step
// routines), Update, frame routines, tweens, animators and other timed widgets, delayed
// invocations, end-of-frame destruction, a pending scene load, the files saved meanwhile (kept
// until here, fileio::WriteBatch), stored-preference writes, and the backend's render. Headless, the caller chooses every frame time exactly.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"
#include "engine/Canvas.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {

class FrameStats;
class GameObject;
class StepObserver;
class Component;

struct EngineConfig {
    std::string dataFolder;         // stored preferences and the log live here
    float fixedStep = 0.02f;        // seconds per fixed step
    Vector2 referenceResolution{1080, 1920};
    uint64_t randomSeed = 0x2545F4914F6CDD1DULL;
    std::string preferencesFile = "preferences.txt";
};

// Something ticked once per frame after the tweens (animators, particles, audio sources).
class FrameTicked {
public:
    virtual ~FrameTicked() = default;
    virtual void Tick(float dt) = 0;
};

class Engine {
public:
    Engine(Backend& backend, EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame of `dt` seconds.
    void Step(float dt);
    // Every frame's update and render time goes here from now on (nullptr: nowhere).
    void SetFrameStats(FrameStats* stats) { frameStats_ = stats; }
    // Every frame's step and input go here too from now on (nullptr: nowhere).
    void SetStepObserver(StepObserver* observer) { stepObserver_ = observer; }
    StepObserver* stepObserver() const { return stepObserver_; }
    // The frame loop's clock between frames. A replay takes up the clock where the recorded
    // match began, so every timer it meets falls due in the same frame.
    struct ClockState {
        double time = 0;
        uint64_t frame = 0;
        uint64_t fixedStep = 0;
        double accumulator = 0;  // game time not yet taken by fixed steps
    };
    ClockState clockState() const {
        return {clock_.time, clock_.frame, clock_.fixedStep, accumulator_};
    }
    void RestoreClock(const ClockState& state);
    // Loads a scene at once, outside any frame (start-up).
    void LoadSceneNow(std::string_view name);
    void RegisterScene(std::string name, SceneBuilder builder);
    void RequestSceneLoad(std::string_view name);
    bool HasScene(std::string_view name) const { return builders_.count(std::string(name)) > 0; }

    Scene& activeScene() { return *scene_; }
    const Scene& activeScene() const { return *scene_; }
    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }
    Input& input() { return input_; }
    Preferences& preferences() { return preferences_; }
    TweenSystem& tweens() { return tweens_; }
    RoutineScheduler& routines() { return routines_; }
    Backend& backend() { return backend_; }
    Random& random() { return random_; }
    const std::string& dataFolder() const { return config_.dataFolder; }

    float deltaTime() const { return inFixedPhase_ ? config_.fixedStep : deltaTime_; }
    float fixedDeltaTime() const { return config_.fixedStep; }
    void SetFixedDeltaTime(float step) { config_.fixedStep = step; }
    double time() const { return clock_.time; }
    uint64_t frameCount() const { return clock_.frame; }
    uint64_t fixedStepCount() const { return clock_.fixedStep; }

    // The game asks the frame loop to end after this frame (a window close that went ahead).
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Hands work to the main thread from any thread; it runs at the start of the next frame.
    void Post(std::function<void()> work);

    // The topmost raycast target under a screen point, or nullptr.
    GameObject* Raycast(Vector2 screen) const;

    template <typename T>
    T* FindObjectOfType() const {
        for (Handle h : order_)
            if (Component* c = registry::LookupComponent(h))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    size_t objectCount() const;

    // Used by GameObject and Component.
    void OnComponentAttached(Component& c);
    void ScheduleDestroy(GameObject& object);
    void ScheduleDestroy(Component& component, float delay);
    void ScheduleInvoke(Component& component, std::string_view name, float seconds);
    void AddTicked(FrameTicked* ticked, Handle owner);
    void WakeComponent(Component& c);
    bool isBuilding() const { return buildDepth_ > 0; }
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

private:
    // A component in a list: its place in creation order and its handle.
    struct Listed {
        uint64_t serial;
        Handle handle;
    };
    struct Invocation {
        Handle component;
        std::string name;
        double due;
        uint64_t frame;
    };
    struct DelayedDestroy {
        Handle component;
        double due;
    };
    struct Ticked {
        FrameTicked* ticked;
        Handle owner;
    };

    void DispatchInput();
    void RunPosted();
    void RunStarts();
    void RunFixedSteps(float dt);
    void RunUpdates();
    void RunTicked(float dt);
    void RunInvocations();
    void RunDestruction();
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void UnloadScene();
    void BuildScene(const std::string& name);
    void CompactOrder();
    template <typename Call>
    void RunHook(std::vector<Listed>& list, uint8_t hook, Call call);

    Backend& backend_;
    FrameStats* frameStats_ = nullptr;
    StepObserver* stepObserver_ = nullptr;
    EngineConfig config_;
    Canvas canvas_;
    Input input_;
    Preferences preferences_;
    Random random_;
    RoutineScheduler::Clock clock_;
    RoutineScheduler routines_;
    TweenSystem tweens_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, SceneBuilder> builders_;
    std::string pendingScene_;
    bool sceneLoadPending_ = false;
    bool quitRequested_ = false;

    std::vector<Handle> order_;  // every component, in creation order
    size_t deadInOrder_ = 0;
    static void InsertInOrder(std::vector<Listed>& list, const Component& c);
    // In creation order too, but only the components that can need these calls: awoken and not
    // yet started; started (and not yet found to have no hook of that kind). A component on an
    // inactive object costs nothing per frame.
    std::vector<Listed> startPending_, updateList_, fixedList_;
    uint64_t serials_ = 0;
    std::vector<Handle> pendingAwake_;
    std::vector<Handle> destroyObjects_;
    std::vector<DelayedDestroy> destroyComponents_;
    std::vector<Invocation> invocations_;
    std::vector<Ticked> ticked_;
    double accumulator_ = 0;
    float deltaTime_ = 0;
    bool inFixedPhase_ = false;
    int buildDepth_ = 0;
    Engine* previous_ = nullptr;
    std::mutex postedMutex_;  // guards `posted_`: work handed over by other threads
    std::vector<std::function<void()>> posted_;
};

}  // namespace engine
