#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::GameObject;
using engine::Routine;
using harness::Probe;

namespace {

Routine CountFrames(std::vector<uint64_t>& frames, int steps) {
    for (int i = 0; i < steps; ++i) {
        frames.push_back(engine::Time::frameCount());
        co_await engine::NextFrame();
    }
    frames.push_back(engine::Time::frameCount());
}

TEST(Routine, FirstStepRunsInTheCallersFrameAndLaterStepsOnePerFrame) {
    harness::Headless h;
    h.Frame(3);
    Probe* p = GameObject::Create("owner")->AddComponent<Probe>();
    std::vector<uint64_t> frames;
    p->StartRoutine(CountFrames(frames, 3));
    ASSERT_EQ(frames, std::vector<uint64_t>{3});
    h.Frame();
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4}));
    h.Frame(5);
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5, 6}));
}

Routine EndsWith(bool& ended, engine::WaitRequest wait) {
    co_await std::move(wait);
    ended = true;
}

TEST(Routine, DestroyingTheOwnerEndsItWithoutItsEndStep) {
    harness::Headless h;
    GameObject* o = GameObject::Create("owner");
    Probe* p = o->AddComponent<Probe>();
    bool ended = false;
    p->StartRoutine(EndsWith(ended, engine::WaitSeconds(1)));
    GameObject::Destroy(o);
    h.Advance(2);
    EXPECT_FALSE(ended);
    EXPECT_EQ(h.engine().routines().RunningCount(), 0u);
}

}  // namespace
