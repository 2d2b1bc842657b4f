/*
 * Runs small coroutines on a Probe component and steps the headless engine frame by frame to fix
 * when they advance. StartRoutine runs a routine at once up to its first wait, and later frames
 * resume it when that wait is over. The routines report through references to the test's own
 * variables, so those must live until the last resume. Stopping a routine, destroying its owner
 * and throwing each end one early, and RunningCount shows after the last two that nothing is left
 * behind.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::GameObject;
using engine::Routine;
using harness::Probe;

namespace {

// Notes the frame number before each wait and once more after the last, so n steps leave n + 1
// entries.
Routine CountFrames(std::vector<uint64_t>& frames, int steps) {
    for (int i = 0; i < steps; ++i) {
        frames.push_back(engine::Time::frameCount());
        co_await engine::NextFrame();
    }
    frames.push_back(engine::Time::frameCount());
}

Probe* NewProbe(const char* name = "owner") {
    return GameObject::Create(name)->AddComponent<Probe>();
}

TEST(Routine, FirstStepRunsInTheCallersFrameAndLaterStepsOnePerFrame) {
    harness::Headless h;
    h.Frame(3);
    Probe* p = NewProbe();
    std::vector<uint64_t> frames;
    p->StartRoutine(CountFrames(frames, 3));
    // Frame 3 is noted before any further frame runs, because StartRoutine itself carries out the
    // first step.
    ASSERT_EQ(frames, std::vector<uint64_t>{3});
    h.Frame();
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4}));
    // Five more frames add only 5 and 6: the third wait ends in frame 6 and the routine is over,
    // so frames 7 to 9 add nothing.
    h.Frame(5);
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5, 6}));
}

Routine Flag(bool& ended, engine::WaitRequest wait) {
    co_await std::move(wait);
    ended = true;
}

TEST(Routine, DestroyingTheOwnerEndsItWithoutItsEndStep) {
    harness::Headless h;
    Probe* p = NewProbe();
    bool ended = false;
    p->StartRoutine(Flag(ended, engine::WaitSeconds(1)));
    GameObject::Destroy(&p->gameObject());
    // Two seconds is well past the one-second wait, so a routine that had survived its owner would
    // have set the flag by now.
    h.Advance(2);
    EXPECT_FALSE(ended);
    EXPECT_EQ(h.engine().routines().RunningCount(), 0u);
}

TEST(Routine, StoppedRoutinesNeverRunTheirEndStep) {
    harness::Headless h;
    Probe* p = NewProbe();
    bool a = false, b = false;
    engine::RoutineHandle ha = p->StartRoutine(Flag(a, engine::NextFrame()));
    // A second routine on the same owner shows that StopRoutine ends only the one whose handle it
    // gets.
    p->StartRoutine(Flag(b, engine::NextFrame()));
    p->StopRoutine(ha);
    h.Frame();
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    p->StartRoutine(Flag(a, engine::NextFrame()));
    p->StopAllRoutines();
    h.Frame();
    EXPECT_FALSE(a);
}

Routine WaitSecondsAt(std::vector<uint64_t>& frames, double seconds) {
    co_await engine::WaitSeconds(seconds);
    frames.push_back(engine::Time::frameCount());
}

TEST(Routine, WaitsCountGameTimeFixedStepsConditionsAndOtherRoutines) {
    harness::Headless h;  // 1/64 s frames
    Probe* p = NewProbe();
    std::vector<uint64_t> frames;
    p->StartRoutine(WaitSecondsAt(frames, 0.5));  // issued in frame 0
    // Half a second is 32 frames of 1/64 s, so after 31 the wait must still hold.
    h.Frame(31);
    EXPECT_TRUE(frames.empty());
    h.Frame();
    EXPECT_EQ(frames, std::vector<uint64_t>{32});

    bool go = false, done = false;
    p->StartRoutine(Flag(done, engine::WaitUntil([&] { return go; })));
    h.Frame(3);
    EXPECT_FALSE(done);
    go = true;
    h.Frame();
    EXPECT_TRUE(done);

    bool inner = false, outer = false;
    engine::RoutineHandle first = p->StartRoutine(Flag(inner, engine::WaitSeconds(0.25)));
    // The handle and flag come in as parameters, not captures: a coroutine keeps its parameters,
    // but captures belong to the lambda object, which is gone after this statement while the
    // routine still waits.
    p->StartRoutine([](engine::RoutineHandle other, bool& flag) -> Routine {
        co_await other;
        flag = true;
    }(first, outer));
    h.Advance(0.25);
    EXPECT_TRUE(inner);
    // One more frame is allowed because the waiting routine may notice the end of the first only
    // in the following frame.
    h.Frame();
    EXPECT_TRUE(outer);
}

Routine Nested(std::vector<std::string>& trace) {
    trace.push_back("inner first step");
    co_await engine::NextFrame();
    trace.push_back("inner end");
}

Routine Outer(std::vector<std::string>& trace) {
    trace.push_back("outer first step");
    co_await Nested(trace);
    trace.push_back("outer after inner");
}

TEST(Routine, NestedRoutineRunsInlineAndResumesItsCallerInTheSameStep) {
    harness::Headless h;
    std::vector<std::string> trace;
    NewProbe()->StartRoutine(Outer(trace));
    // The inner routine has already run to its own wait, so awaiting a nested routine costs no
    // frame of its own.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer first step", "inner first step"}));
    h.Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer first step", "inner first step", "inner end",
                                               "outer after inner"}));
}

Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("broken routine");
}

TEST(Routine, AnExceptionInsideARoutineReachesTheFrameLoop) {
    harness::Headless h;
    NewProbe()->StartRoutine(Throws());
    // The exception is thrown in the resumed step, so it comes out of Frame and not out of
    // StartRoutine.
    EXPECT_THROW(h.Frame(), std::runtime_error);
    EXPECT_EQ(h.engine().routines().RunningCount(), 0u);
}

}  // namespace
