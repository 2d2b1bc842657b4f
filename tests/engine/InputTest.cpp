/*
 * Checks how queued pointer and key events reach objects: which target a press hits, how it climbs
 * to a receiver, what a mask hides and how long the polled state lasts. Tests lay out panels,
 * press at screen points through the harness, and count the callbacks or ask for the raycast
 * result.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventTrigger.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "tests/harness/Harness.h"

using engine::GameObject;

namespace {

// The panel is centred at pos from its parent's centre, since anchors and pivot keep their
// defaults.
GameObject* Panel(const char* name, engine::Vector2 pos, engine::Vector2 size,
                  GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->rectTransform().anchoredPosition = pos;
    o->rectTransform().sizeDelta = size;
    o->AddComponent<engine::Image>();
    return o;
}

TEST(Input, APressGoesToTheTopmostTargetInDrawOrderAndAClickNeedsTheReleaseOverIt) {
    harness::Headless h(harness::Options{.screen = {540, 960}});  // half scale
    GameObject* below = Panel("below", {0, 0}, {400, 400});
    GameObject* above = Panel("above", {0, 0}, {200, 200});
    auto* belowTrigger = below->AddComponent<engine::EventTrigger>();
    auto* button = above->AddComponent<engine::Button>();
    int belowPresses = 0, clicks = 0;
    belowTrigger->onPointerDown += [&] { ++belowPresses; };
    button->onClick += [&] { ++clicks; };

    h.TapOn(*above);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowPresses, 0);

    // The larger panel covers this one completely, so the same point now hits the other target.
    above->SetAsFirstSibling();  // now drawn below
    h.TapOn(*above);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowPresses, 1);

    above->SetAsLastSibling();
    h.Press(h.ScreenPointOf(*above));
    // At half scale this is canvas point 20, 20, outside both panels. The press itself landed on
    // the button, so the lower trigger still counts one.
    h.Release({10, 10});  // released elsewhere: no click
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    h.TapOn(*above);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowPresses, 1);  // a disabled button still covers what lies below
}

TEST(Input, PressesBubbleToTheNearestReceiverAndMasksClipTargets) {
    harness::Headless h;
    GameObject* card = GameObject::Create("card");
    card->rectTransform().sizeDelta = {200, 300};
    auto* trigger = card->AddComponent<engine::EventTrigger>();
    // The trigger sits on the card, but the face is what gets hit, so the press has to climb one
    // parent.
    GameObject* face = Panel("face", {0, 0}, {200, 300}, card);
    int presses = 0, releases = 0;
    trigger->onPointerDown += [&] { ++presses; };
    trigger->onPointerUp += [&] { ++releases; };
    h.TapOn(*face);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);

    card->AddComponent<engine::RectMask>();
    // Its centre is at canvas x 1040, still inside the 1080 wide canvas, so it is the mask that
    // hides it and not the screen edge.
    GameObject* outside = Panel("outside", {500, 0}, {100, 100}, card);
    EXPECT_EQ(h.engine().Raycast(h.ScreenPointOf(*outside)), nullptr);
    EXPECT_EQ(h.engine().Raycast(h.ScreenPointOf(*face)), face);
}

TEST(Input, PointerStateTouchCountAndBackKeyAreReadableForOneFrame) {
    harness::Headless h;
    bool downSeen = false, backSeen = false;
    // Queued events become readable when the next frame takes them in.
    h.engine().input().QueuePointerDown({100, 200});
    h.engine().input().QueueBack();
    h.Frame();
    downSeen = engine::Input::GetPointerDown();
    backSeen = engine::Input::GetBackKeyDown();
    EXPECT_TRUE(downSeen);
    EXPECT_TRUE(backSeen);
    EXPECT_EQ(engine::Input::pointerPosition(), (engine::Vector2{100, 200}));
    EXPECT_EQ(engine::Input::touchCount(), 1);
    h.SetTouchCount(2);
    // No release was queued, so the pointer is still held: GetPointerDown tells of the moment of
    // pressing, not of the holding.
    h.Frame();
    EXPECT_FALSE(engine::Input::GetPointerDown());
    EXPECT_FALSE(engine::Input::GetBackKeyDown());
    EXPECT_EQ(engine::Input::touchCount(), 2);
}

}  // namespace
