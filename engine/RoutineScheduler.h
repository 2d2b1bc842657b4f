#pragma once
// Runs the routines of every component: the first step when started, later steps in the fixed
// phase (fixed-step waits) or the frame phase (all other waits). Work started during a phase
// waits at least until the next frame or fixed step; nothing steps re-entrantly.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {

class RoutineScheduler;

struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    Handle owner;  // the component the routine runs on
    Routine root;
    std::coroutine_handle<> resumePoint;
    WaitRequest wait;
    uint64_t issuedFrame = 0;
    uint64_t issuedFixedStep = 0;
    double resumeAt = 0;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

class RoutineScheduler {
public:
    struct Clock {
        uint64_t frame = 0;      // frames begun so far
        uint64_t fixedStep = 0;  // fixed steps begun so far
        double time = 0;         // game time at the start of the current frame
    };

    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    RoutineHandle Start(Handle owner, Routine routine);
    void Stop(RoutineHandle routine);
    void StopAllOf(Handle owner);
    bool IsRunning(RoutineHandle routine) const;
    size_t RunningCount() const;
    // The routines running on that component.
    size_t RunningCountOf(Handle owner) const;

    void RunFixedStep();
    void RunFrame();

    // Called by the awaiters.
    void Suspend(RoutineTask& task, std::coroutine_handle<> at, WaitRequest request);
    void MarkFinished(RoutineTask& task) { task.finished = true; }

private:
    template <typename Eligible>
    void RunPhase(Eligible eligible);
    void Resume(RoutineTask& task);
    void StopTask(RoutineTask& task);
    RoutineTask* Find(uint64_t id) const;
    void Compact();

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    uint64_t nextId_ = 1;
    int phaseDepth_ = 0;
    bool compacting_ = false;
};

}  // namespace engine
