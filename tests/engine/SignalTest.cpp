// Signals go up the layers: handlers run at once and in the order they were connected, and a
// handler whose component is gone (with its object or its whole scene) is never called again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Lifetime.h"
#include "engine/Signal.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::GameObject;
using harness::Probe;

namespace {

Probe* NewProbe(const char* name) { return GameObject::Create(name)->AddComponent<Probe>(); }

TEST(Signal, HandlersRunInConnectionOrderAndNoneAfterItsOwnerIsDestroyed) {
    harness::Headless h;
    engine::Signal<int> scored;
    std::vector<std::string> heard;
    Probe* board = NewProbe("board");
    Probe* hud = NewProbe("hud");
    scored.Connect(*board, [&](int n) { heard.push_back("board " + std::to_string(n)); });
    scored.Connect(*hud, [&](int n) {
        heard.push_back("hud " + std::to_string(n));
        // Connected while emitting: heard from the next emit on.
        scored.Connect(*hud, [&](int) { heard.push_back("late"); });
    });
    scored(400);
    EXPECT_EQ(heard, (std::vector<std::string>{"board 400", "hud 400"}));

    GameObject::Destroy(&board->gameObject());
    h.Frame();  // destruction takes effect at the end of the frame
    heard.clear();
    scored(21);
    EXPECT_EQ(heard, (std::vector<std::string>{"hud 21", "late"}));
    EXPECT_TRUE(scored.Connected());

    scored.Disconnect(*hud);
    heard.clear();
    scored(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(scored.Connected());
}

TEST(Signal, AnAskingSignalKeepsItsDefaultWithNobodyToAnswer) {
    harness::Headless h;
    engine::Signal<bool&> askBlocked;
    bool blocked = false;
    askBlocked(blocked);
    EXPECT_FALSE(blocked);
    Probe* popup = NewProbe("popup");
    askBlocked.Connect(*popup, [](bool& b) { b = true; });
    askBlocked(blocked);
    EXPECT_TRUE(blocked);
}

TEST(Lifetime, ResetPutsEverySlotBackInPlaceSoNamesIntoItStayGood) {
    struct Counters {
        int steps = 0;
        std::vector<int> lanes{0, 0, 0};
    };
    engine::Lifetime lifetime;
    int& steps = lifetime.Get<Counters>().steps;
    std::vector<int>& lanes = lifetime.Get<Counters>().lanes;
    steps = 17;
    lanes[1] = 21;
    lifetime.Get<int>() = 5;  // a second slot, made after the first
    lifetime.Reset();
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(lanes, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(lifetime.Get<int>(), 0);
    EXPECT_EQ(&lifetime.Get<Counters>().steps, &steps);
}

}  // namespace
