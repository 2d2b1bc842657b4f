/*
 * Runs coroutines as tasks that belong to a component. Start steps a routine at once up to its
 * first wait; the awaiter then hands Suspend the point to continue from and the wait, and
 * RunFixedStep or RunFrame resumes the task once that wait is over. Nested routines share their
 * root's task, so a task has one pending wait. A stopped task is marked first, and its entry
 * leaves tasks_ in Compact, which is held back while a phase walks the list.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>

#include "engine/Ref.h"

namespace engine {

namespace {
// Absorbs the rounding of summed float frame times (120 frames of 1/60 s make 2 s).
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// A nested routine hands control straight back to its parent within the same resume; only a root,
// which has no continuation, marks the task finished.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.task) p.task->scheduler->MarkFinished(*p.task);
    return std::noop_coroutine();
}

// An Until whose condition already holds goes on without suspending; waiting for a routine
// suspends even when that routine has already ended.
bool Routine::WaitAwaiter::await_ready() const {
    if (request.kind == WaitKind::Until) return request.condition && request.condition();
    if (request.kind == WaitKind::Routine) return false;
    return false;
}

void Routine::WaitAwaiter::await_suspend(Handle h) {
    RoutineTask* task = h.promise().task;
    task->scheduler->Suspend(*task, h, std::move(request));
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    // Passing the task down lets a wait at any depth reach the scheduler, and resumePoint then
    // names the innermost routine.
    cp.task = parent.promise().task;
    cp.continuation = parent;
    return child;
}

void Routine::NestedAwaiter::await_resume() {
    if (child && child.promise().error) {
        std::exception_ptr e = child.promise().error;
        child.promise().error = nullptr;
        std::rethrow_exception(e);
    }
}

// The awaiter lives in the parent's coroutine frame, so destroying the root takes the nested
// frames with it.
Routine::NestedAwaiter::~NestedAwaiter() {
    if (child) child.destroy();
}

RoutineScheduler::~RoutineScheduler() { tasks_.clear(); }

RoutineHandle RoutineScheduler::Start(Handle owner, Routine routine) {
    if (!routine) return {};
    auto task = std::make_unique<RoutineTask>();
    task->scheduler = this;
    task->id = nextId_++;
    task->owner = owner;
    task->root = std::move(routine);
    task->root.handle().promise().task = task.get();
    task->resumePoint = task->root.handle();
    RoutineTask& t = *task;
    tasks_.push_back(std::move(task));
    // Built before the first step, because a routine that ends in that step can have its task
    // freed by Compact inside Resume.
    RoutineHandle handle(t.id);
    Resume(t);
    return handle;
}

void RoutineScheduler::Suspend(RoutineTask& task, std::coroutine_handle<> at, WaitRequest request) {
    task.resumePoint = at;
    task.wait = std::move(request);
    task.issuedFrame = clock_.frame;
    task.issuedFixedStep = clock_.fixedStep;
    // A 2 s wait issued at time 10 is due at 12.
    task.resumeAt = clock_.time + task.wait.seconds;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    // While this is set, StopTask and Compact leave the coroutine frame alone, since it is
    // executing.
    task.running = true;
    task.resumePoint.resume();
    task.running = false;
    std::exception_ptr error = task.root.handle().promise().error;
    if (error) {
        task.root.handle().promise().error = nullptr;
        task.stopped = true;
        task.root = Routine();
        std::rethrow_exception(error);
    }
    if (task.finished || task.stopped) {
        task.stopped = true;
        task.root = Routine();
        if (phaseDepth_ == 0) Compact();
    }
}

RoutineTask* RoutineScheduler::Find(uint64_t id) const {
    for (const auto& t : tasks_)
        if (t->id == id && !t->stopped) return t.get();
    return nullptr;
}

void RoutineScheduler::StopTask(RoutineTask& t) {
    t.stopped = true;
    // A routine that stops itself finishes its current step; its frame goes right after.
    if (!t.running) t.root = Routine();
}

void RoutineScheduler::Stop(RoutineHandle routine) {
    RoutineTask* t = Find(routine.id());
    if (!t) return;
    StopTask(*t);
    if (phaseDepth_ == 0) Compact();
}

void RoutineScheduler::StopAllOf(Handle owner) {
    // Destroying a frame may run destructors that start or stop routines: walk by index.
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->owner == owner && !tasks_[i]->stopped) StopTask(*tasks_[i]);
    if (phaseDepth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle routine) const {
    return Find(routine.id()) != nullptr;
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->stopped; }));
}

size_t RoutineScheduler::RunningCountOf(Handle owner) const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [owner](const auto& t) {
        return !t->stopped && t->owner == owner;
    }));
}

template <typename Eligible>
void RoutineScheduler::RunPhase(Eligible eligible) {
    ++phaseDepth_;
    struct DepthGuard {
        RoutineScheduler* s;
        ~DepthGuard() {
            if (--s->phaseDepth_ == 0) s->Compact();
        }
    } guard{this};
    // Routines started during the walk append to tasks_ and are left for a later phase; tasks are
    // heap-allocated, so t stays valid when the vector grows.
    const size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.stopped) continue;
        if (!registry::LookupComponent(t.owner)) {
            t.stopped = true;
            t.root = Routine();
            continue;
        }
        if (eligible(t)) Resume(t);
    }
}

void RoutineScheduler::RunFixedStep() {
    RunPhase([this](const RoutineTask& t) {
        // A wait issued in step 5 is due in step 6 at the earliest.
        return t.wait.kind == WaitKind::FixedStep && clock_.fixedStep > t.issuedFixedStep;
    });
}

void RoutineScheduler::RunFrame() {
    RunPhase([this](RoutineTask& t) {
        if (clock_.frame <= t.issuedFrame) return false;
        switch (t.wait.kind) {
            case WaitKind::Frame: return true;
            case WaitKind::FixedStep: return false;
            case WaitKind::Seconds: return clock_.time + kTimeEpsilon >= t.resumeAt;
            case WaitKind::Until: return t.wait.condition && t.wait.condition();
            // Ended and stopped routines both count, and one that ended earlier in this same pass
            // releases its waiter at once.
            case WaitKind::Routine: return !IsRunning(t.wait.routine);
        }
        return false;
    });
}

void RoutineScheduler::Compact() {
    if (compacting_) return;
    compacting_ = true;
    // Dead tasks move out before they are destroyed, so their destructors meet a list that is
    // already consistent; compacting_ turns away a nested Compact.
    std::vector<std::unique_ptr<RoutineTask>> dead;
    for (auto& t : tasks_)
        if (t->stopped && !t->running) dead.push_back(std::move(t));
    std::erase_if(tasks_, [](const auto& t) { return !t; });
    // Destroying frames runs their destructors, which may start routines: those land in tasks_.
    dead.clear();
    compacting_ = false;
}

}  // namespace engine
