#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "engine/FileIO.h"
#include "engine/FrameStats.h"
#include "engine/GameObject.h"
#include "engine/Lifetime.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/StepObserver.h"
#include "engine/Registry.h"
#include "engine/widgets/RectMask.h"

namespace engine {

namespace {
// Atomic: a replay on a services worker asks whether this process runs a game (HasCurrent).
std::atomic<Engine*> g_current{nullptr};
// Absorbs the rounding of summed float frame times.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Engine& Engine::Current() {
    Engine* current = g_current.load();
    if (!current) throw std::logic_error("no engine is running");
    return *current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

Engine::Engine(Backend& backend, EngineConfig config)
    : backend_(backend),
      config_(std::move(config)),
      routines_(clock_),
      tweens_(clock_.frame),
      scene_(std::make_unique<Scene>("")) {
    previous_ = g_current.exchange(this);
    canvas_.SetReferenceResolution(config_.referenceResolution);
    canvas_.SetScreenSize(backend_.screenSize());
    random_.Seed(config_.randomSeed);
    if (!config_.dataFolder.empty())
        preferences_.Open(config_.dataFolder + "/" + config_.preferencesFile);
}

Engine::~Engine() {
    // The scene goes first, while this engine is still current, so OnDisable and OnDestroy can use
    // it and the preferences they set are still flushed below.
    UnloadScene();
    preferences_.Flush();
    // The last chance for saves a failed write left waiting.
    fileio::RetryKeptWrites();
    g_current = previous_;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    builders_[std::move(name)] = std::move(builder);
}

void Engine::RequestSceneLoad(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return;
    }
    // A later request in the same frame replaces this one; only the last scene asked for is
    // loaded.
    pendingScene_ = std::string(name);
    sceneLoadPending_ = true;
}

void Engine::LoadSceneNow(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return;
    }
    UnloadScene();
    BuildScene(std::string(name));
}

void Engine::UnloadScene() {
    // Roots go from last to first so that later siblings, drawn on top, leave first.
    while (!scene_->roots_.empty()) DestroyObjectNow(*scene_->roots_.back());
    // Every root is gone by now, so the handles queued for destruction have nothing left to
    // destroy.
    destroyObjects_.clear();
    CompactOrder();
}

void Engine::BuildScene(const std::string& name) {
    scene_ = std::make_unique<Scene>(name);
    // What a scene's components registered belongs to the scene that is gone.
    Lifetime::Scene().Reset();
    BeginBuild();
    builders_[name](*scene_);
    EndBuild();
}

void Engine::EndBuild() {
    // Builds nest, and only the outermost end wakes anything, so Awake sees the whole structure in
    // place.
    if (--buildDepth_ > 0) return;
    std::vector<Handle> pending;
    // Swapped out first, because an Awake may attach components or run a build of its own, which
    // fills the list anew.
    pending.swap(pendingAwake_);
    for (Handle h : pending)
        if (Component* c = registry::LookupComponent(h)) WakeComponent(*c);
}

void Engine::OnComponentAttached(Component& c) {
    order_.push_back(c.handle_);
    // Serials begin at 1, so the 0 from which RunStarts searches lies before every component.
    c.serial_ = ++serials_;
    if (isBuilding()) {
        pendingAwake_.push_back(c.handle_);
    } else {
        WakeComponent(c);
    }
}

void Engine::WakeComponent(Component& c) {
    // A component on an inactive object is left as it is, neither awoken nor listed for Start, and
    // can be woken by a later call.
    if (c.destroyed_ || c.awoken_ || !c.owner_->activeInHierarchy()) return;
    c.awoken_ = true;
    InsertInOrder(startPending_, c);
    c.Awake();
    // Checked again after Awake, which may have disabled the component, deactivated its object or
    // already caused OnEnable through SetEnabled.
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && c.owner_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void Engine::ScheduleDestroy(GameObject& object) {
    // The flag keeps an object from being queued twice.
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyObjects_.push_back(object.handle());
}

void Engine::ScheduleDestroy(Component& component, float delay) {
    if (dynamic_cast<RectTransform*>(&component)) {
        Log::Error("A rectangle transform cannot be destroyed apart from its object");
        return;
    }
    // A negative delay counts as zero, which means the destruction pass at the end of the current
    // frame.
    destroyComponents_.push_back({component.handle_, clock_.time + std::max(0.0f, delay)});
}

void Engine::ScheduleInvoke(Component& component, std::string_view name, float seconds) {
    // The frame number is kept so that even a zero delay waits for a later frame: a call scheduled
    // in frame 10 runs in frame 11 at the earliest.
    invocations_.push_back(
        {component.handle_, std::string(name), clock_.time + std::max(0.0f, seconds), clock_.frame});
}

// The pointer is not owned. It must stay valid for as long as the owner's handle resolves, since
// that is the only check made before Tick.
void Engine::AddTicked(FrameTicked* ticked, Handle owner) { ticked_.push_back({ticked, owner}); }

// Walks the whole tree, counting inactive objects too.
size_t Engine::objectCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> count = [&](const GameObject& o) {
        ++n;
        for (const auto& c : o.children()) count(*c);
    };
    for (const auto& r : scene_->roots()) count(*r);
    return n;
}

void Engine::Step(float dt) {
    const auto start = std::chrono::steady_clock::now();
    deltaTime_ = dt;
    clock_.frame += 1;
    clock_.time += dt;
    canvas_.SetScreenSize(backend_.screenSize());
    backend_.PumpEvents(input_);
    if (stepObserver_) stepObserver_->OnStep(dt, canvas_.screenSize(), input_.touches());
    {
        // What the frame saves reaches the disk together at its end.
        fileio::WriteBatch saves;
        RunPosted();
        DispatchInput();
        RunStarts();
        RunFixedSteps(dt);
        RunUpdates();
        routines_.RunFrame();
        tweens_.Step(dt);
        RunTicked(dt);
        RunInvocations();
        RunDestruction();
        if (sceneLoadPending_) {
            sceneLoadPending_ = false;
            std::string name = pendingScene_;
            UnloadScene();
            BuildScene(name);
        }
    }
    if (input_.closeGoesAhead()) Quit();
    preferences_.Flush();
    const auto updated = std::chrono::steady_clock::now();
    backend_.Render(*this);
    if (frameStats_) {
        using Seconds = std::chrono::duration<double>;
        const auto rendered = std::chrono::steady_clock::now();
        frameStats_->Add(Seconds(updated - start).count(), Seconds(rendered - updated).count());
        if (backend_.frameHeld())
            frameStats_->Held();
        else
            frameStats_->Shown(rendered);
    }
}

void Engine::RestoreClock(const ClockState& state) {
    // Due times already queued are absolute and are not shifted along with the clock.
    clock_.time = state.time;
    clock_.frame = state.frame;
    clock_.fixedStep = state.fixedStep;
    accumulator_ = state.accumulator;
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        // The lock is held only for the swap. Work that calls Post therefore does not deadlock,
        // and what it posts runs next frame.
        std::lock_guard<std::mutex> lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

void Engine::InsertInOrder(std::vector<Listed>& list, const Component& c) {
    // Components can wake in another order than they were created, so the place is searched for
    // rather than taken at the end.
    auto at = std::lower_bound(list.begin(), list.end(), c.serial_,
                               [](const Listed& l, uint64_t serial) { return l.serial < serial; });
    list.insert(at, {c.serial_, c.handle_});
}

void Engine::RunStarts() {
    // Creation order, as far as the components that existed when this began; one awoken by a
    // Start is started in this pass when it comes later in that order.
    const uint64_t limit = serials_;
    bool anyStarted = false;
    uint64_t after = 0;
    for (;;) {
        // The place is searched anew each round because a Start may wake others and insert into
        // this list. With serial 3 just started, a newly woken 4 comes next, while a newly woken 2
        // is passed over until the next frame.
        auto next = std::upper_bound(
            startPending_.begin(), startPending_.end(), after,
            [](uint64_t serial, const Listed& l) { return serial < l.serial; });
        if (next == startPending_.end() || next->serial > limit) break;
        after = next->serial;
        Component* c = registry::LookupComponent(next->handle);
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            // Marked and listed before Start runs, so the component gets its first FixedUpdate and
            // Update in this same frame if still active.
            c->started_ = true;
            anyStarted = true;
            InsertInOrder(updateList_, *c);
            InsertInOrder(fixedList_, *c);
            c->Start();
        }
    }
    // The list is scanned only when something started or died; components still waiting to become
    // active stay in it.
    if (anyStarted || deadInOrder_ > 0)
        std::erase_if(startPending_, [](const Listed& l) {
            Component* c = registry::LookupComponent(l.handle);
            return !c || c->started_;
        });
}

template <typename Call>
void Engine::RunHook(std::vector<Listed>& list, uint8_t hook, Call call) {
    // The base hooks set a bit when called, so a component without an override is called once and
    // then dropped. An override that calls the base version is dropped in the same way.
    const size_t count = list.size();
    bool drop = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = registry::LookupComponent(list[i].handle);
        if (!c) {
            drop = true;
        } else if (c->isActiveAndEnabled()) {
            call(*c);
            // Reads the component after its own call, which relies on destruction being deferred
            // to RunDestruction.
            if (c->hooksNotOverridden_ & hook) drop = true;
        }
    }
    if (drop)
        std::erase_if(list, [hook](const Listed& l) {
            Component* c = registry::LookupComponent(l.handle);
            return !c || (c->hooksNotOverridden_ & hook);
        });
}

void Engine::RunFixedSteps(float dt) {
    accumulator_ += dt;
    const double step = config_.fixedStep;
    // With a step of 0.02 and frames of 0.05, the first frame runs two steps and keeps 0.01, and
    // the second runs three and keeps about nothing. A step of zero or less runs none, as the loop
    // would not end.
    while (step > 0 && accumulator_ + kTimeEpsilon >= step) {
        accumulator_ -= step;
        clock_.fixedStep += 1;
        // While this is set, deltaTime() returns the fixed step instead of the frame time.
        inFixedPhase_ = true;
        RunHook(fixedList_, Component::kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
        routines_.RunFixedStep();
        inFixedPhase_ = false;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest.
    if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::RunUpdates() {
    RunHook(updateList_, Component::kUpdateHook, [](Component& c) { c.Update(); });
}

void Engine::RunTicked(float dt) {
    // Widgets added by a Tick wait for the next frame. Access is by index because adding may move
    // the vector's storage.
    const size_t count = ticked_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* owner = registry::LookupComponent(ticked_[i].owner);
        if (owner && owner->isActiveAndEnabled()) ticked_[i].ticked->Tick(dt);
    }
    std::erase_if(ticked_, [](const Ticked& t) { return !registry::LookupComponent(t.owner); });
}

void Engine::RunInvocations() {
    const size_t count = invocations_.size();
    std::vector<bool> done(count, false);
    for (size_t i = 0; i < count; ++i) {
        // Copied, because the operation may schedule another call and so reallocate the vector.
        const Invocation inv = invocations_[i];
        if (inv.frame >= clock_.frame || clock_.time + kTimeEpsilon < inv.due) continue;
        done[i] = true;
        Component* c = registry::LookupComponent(inv.component);
        // Only destruction cancels a call; a disabled or inactive component still receives it.
        if (!c || c->destroyed_) continue;
        if (!c->CallOperation(inv.name, {}))
            Log::Error("Trying to Invoke method: " + c->name() + "." + inv.name +
                       " couldn't be called.");
    }
    // Counts along with the sweep to match entries to their flags; calls added meanwhile have an
    // index of count or more and stay. With three entries, the first and third done and one added,
    // the second and fourth remain.
    size_t i = 0;
    std::erase_if(invocations_, [&](const Invocation& inv) {
        bool remove = (i < count && done[i]) || !registry::LookupComponent(inv.component);
        ++i;
        return remove;
    });
}

void Engine::RunDestruction() {
    std::vector<Handle> objects;
    // Objects scheduled by the callbacks below go into the emptied list and wait for the next
    // frame.
    objects.swap(destroyObjects_);
    for (Handle h : objects)
        if (GameObject* o = registry::LookupObject(h)) DestroyObjectNow(*o);
    for (size_t i = 0; i < destroyComponents_.size();) {
        const DelayedDestroy d = destroyComponents_[i];
        Component* c = registry::LookupComponent(d.component);
        if (!c) {
            destroyComponents_.erase(destroyComponents_.begin() + static_cast<long>(i));
        } else if (clock_.time + kTimeEpsilon >= d.due) {
            // Erased before the callbacks run, since they may append to this list. The size is
            // read again each round, so an appended entry that is already due goes in this same
            // pass.
            destroyComponents_.erase(destroyComponents_.begin() + static_cast<long>(i));
            DestroyComponentNow(*c);
        } else {
            ++i;
        }
    }
    // Compacts once more than 64 entries are dead and they make up over half: 100 dead of 200
    // stay, 101 are swept.
    if (deadInOrder_ > 64 && deadInOrder_ * 2 > order_.size()) CompactOrder();
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    // A component that never awoke gets no OnDestroy.
    if (c.awoken_) c.OnDestroy();
    c.destroyed_ = true;
    routines_.StopAllOf(c.handle_);
    ++deadInOrder_;
    // Comes last, once the engine has finished with the component and its handle.
    c.owner_->RemoveComponent(&c);
}

void Engine::DestroyObjectNow(GameObject& object) {
    // Callbacks first, while every reference in the subtree still resolves.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        subtree.push_back(&o);
        for (const auto& c : o.children()) collect(*c);
    };
    collect(object);
    // Each pass covers the whole subtree before the next begins, so every OnDisable has run before
    // the first OnDestroy.
    for (GameObject* o : subtree)
        for (const auto& c : o->components())
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
    for (GameObject* o : subtree)
        for (const auto& c : o->components())
            if (c->awoken_ && !c->destroyed_) {
                // Set before the callback, so the component already counts as inactive there and
                // SetEnabled causes no more callbacks.
                c->destroyed_ = true;
                c->OnDestroy();
            }
    for (GameObject* o : subtree) {
        for (const auto& c : o->components()) {
            // Also marks the components that never awoke, which the pass above left out.
            c->destroyed_ = true;
            routines_.StopAllOf(c->handle_);
            ++deadInOrder_;
        }
        tweens_.KillTarget(o->handle());
    }
    auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& p) { return p.get() == &object; });
    if (it != siblings.end()) siblings.erase(it);  // ~GameObject releases every handle
}

void Engine::CompactOrder() {
    std::erase_if(order_, [](Handle h) { return !registry::LookupComponent(h); });
    deadInOrder_ = 0;
}

// Input.

namespace {

// The topmost target is the last one in drawing order (an object before its children, siblings
// in order), so the walk goes backwards through that order and the first target found ends it.
const GameObject* RaycastInto(const GameObject& o, Vector2 world) {
    // Checking the object's own flag is enough, since the walk comes down from the root and stops
    // at the first inactive ancestor.
    if (!o.activeSelf()) return nullptr;
    if (const RectMask* mask = o.GetComponent<RectMask>();
        mask && mask->enabled() && !o.rectTransform().WorldRect().Contains(world))
        return nullptr;  // a clipped subtree takes no presses outside its mask
    const auto& children = o.children();
    // Children are tried even when the point is outside this object's rectangle, as they may reach
    // beyond it.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (const GameObject* hit = RaycastInto(**child, world)) return hit;
    for (const auto& c : o.components())
        if (c->IsRaycastTarget()) return o.rectTransform().WorldRect().Contains(world) ? &o : nullptr;
    return nullptr;
}
}  // namespace

GameObject* Engine::Raycast(Vector2 screen) const {
    Vector2 world = canvas_.ScreenToWorld(screen);
    const auto& roots = scene_->roots();
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        if (const GameObject* hit = RaycastInto(**root, world)) return const_cast<GameObject*>(hit);
    return nullptr;
}

namespace {
std::vector<Component*> PointerReceivers(GameObject& o) {
    std::vector<Component*> out;
    for (const auto& c : o.components())
        if (c->ReceivesPointer() && c->isActiveAndEnabled()) out.push_back(c.get());
    return out;
}

GameObject* PointerTarget(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent())
        if (!PointerReceivers(*o).empty()) return o;
    return nullptr;
}

// The nearest object above `pressed` with a component that takes this drag over.
GameObject* DragClaimer(GameObject& pressed, const PointerEvent& e) {
    for (GameObject* o = pressed.parent(); o; o = o->parent())
        for (Component* c : PointerReceivers(*o))
            if (c->ClaimsDrag(e)) return o;
    return nullptr;
}
}  // namespace

void Engine::DispatchInput() {
    input_.BeginFrame();
    while (input_.HasEvents()) {
        Input::Event e = input_.PopEvent();
        const bool pointer = e.kind == Input::EventKind::Down ||
                             e.kind == Input::EventKind::Move || e.kind == Input::EventKind::Up;
        if (pointer) {
            if (!e.canvasGiven) e.canvas = SnapToCanvasGrid(canvas_.ScreenToWorld(e.position));
            e.position = canvas_.WorldToScreen(CanvasUnitsOf(e.canvas));
        }
        if (stepObserver_) stepObserver_->OnInput(e);
        Vector2 previous = input_.lastPosition;
        input_.Apply(e);
        PointerEvent pe{e.position, input_.pressPosition, e.position - previous};
        switch (e.kind) {
            case Input::EventKind::Down: {
                input_.pressPosition = e.position;
                pe.pressPosition = e.position;
                GameObject* target = PointerTarget(Raycast(e.position));
                input_.pressed = target;
                if (target)
                    for (Component* c : PointerReceivers(*target)) c->OnPointerDown(pe);
                break;
            }
            case Input::EventKind::Move:
                if (GameObject* target = input_.pressed.get()) {
                    if (GameObject* claimer = DragClaimer(*target, pe)) {
                        for (Component* c : PointerReceivers(*target)) c->OnPointerUp(pe);
                        input_.pressed = claimer;
                        target = claimer;
                        for (Component* c : PointerReceivers(*target)) c->OnPointerDown(pe);
                    }
                    for (Component* c : PointerReceivers(*target)) c->OnPointerDrag(pe);
                }
                break;
            case Input::EventKind::Up: {
                GameObject* target = input_.pressed.get();
                input_.pressed.Reset();
                if (!target) break;
                for (Component* c : PointerReceivers(*target)) c->OnPointerUp(pe);
                GameObject* under = Raycast(e.position);
                if (under && under->IsDescendantOf(target))
                    for (Component* c : PointerReceivers(*target)) c->OnPointerClick(pe);
                break;
            }
            case Input::EventKind::Back:
            case Input::EventKind::FocusLost:
            case Input::EventKind::Close:
            case Input::EventKind::KeyDown:
            case Input::EventKind::Wheel: break;
            case Input::EventKind::Text: break;
        }
    }
}

}  // namespace engine
