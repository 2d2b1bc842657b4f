#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/widgets/Animator.h"
#include "screens/help/InGameTutorial.h"
#include "table/Card.h"
#include "tests/harness/Harness.h"

using engine::GameObject;

namespace {

// The overlay as the scene lays it out, with an animator that never fires by itself, so that
// the test calls the animation event.
struct Overlay : ::testing::Test {
    harness::Headless h;
    InGameTutorial* tutorial = nullptr;
    GameObject *parent = nullptr, *tap = nullptr, *first = nullptr, *second = nullptr;

    void SetUp() override {
        parent = GameObject::Create("InGameTutorial");
        tap = GameObject::Create("TaponDack", parent);
        first = GameObject::Create("FirstText", parent);
        second = GameObject::Create("SecondText", parent);
        first->SetActive(false);
        second->SetActive(false);
        GameObject* hand = GameObject::Create("Hand", parent);
        hand->rectTransform().anchoredPosition = {-320, -1000};
        auto* animator = hand->AddComponent<engine::Animator>();
        animator->AddState("Idle", std::make_shared<engine::AnimationClip>());
        tutorial = hand->AddComponent<InGameTutorial>();
        tutorial->TaponDack = tap;
        tutorial->FirstText = first;
        tutorial->SecondText = second;
        tutorial->Parent = parent;
        tutorial->handTransform = &hand->rectTransform();
        tutorial->animator = animator;
        h.Frame();
    }
};

TEST_F(Overlay, FourStagesThenTheOverlayHidesOnTheFifthCallAndStaysHidden) {
    struct Stage {
        bool tap, first, second, parent;
        bool glides;              // the animator stops until the hand has arrived
        engine::Vector2 handAt;  // where the hand is a second later
    };
    const Stage stages[] = {
        {true, false, false, true, false, {-320, -1000}},  // the tap on the stock
        {false, true, false, true, true, {-320, 0}},       // to the first lane
        {false, true, false, true, true, {0, 0}},          // to the middle lane
        {false, false, true, true, true, {320, 0}},        // to the last lane
        {false, false, false, false, false, {320, 0}},     // gone
        {false, false, false, false, false, {320, 0}},     // and nothing more
    };
    for (size_t i = 0; i < std::size(stages); ++i) {
        SCOPED_TRACE("call " + std::to_string(i + 1));
        const Stage& s = stages[i];
        tutorial->AnimationCompleted();
        EXPECT_EQ(tutorial->counter, static_cast<int>(i + 1));
        EXPECT_EQ(tap->activeSelf(), s.tap);
        EXPECT_EQ(first->activeSelf(), s.first);
        EXPECT_EQ(second->activeSelf(), s.second);
        EXPECT_EQ(parent->activeSelf(), s.parent);
        if (s.glides) {
            EXPECT_FALSE(tutorial->animator->enabled());
        }
        h.Advance(1.05);
        EXPECT_TRUE(tutorial->animator->enabled()) << "the glide's end starts the animator";
        EXPECT_EQ(tutorial->handTransform->anchoredPosition, s.handAt);
    }
}

TEST_F(Overlay, TheHandAndItsHintWaitForACardOnTheWaste) {
    GameObject* wasteObject = GameObject::Create("OpenedStack");
    auto* waste = wasteObject->AddComponent<CardsStack>();
    tutorial->waste = waste;
    tutorial->AnimationCompleted();  // the tap on the stock
    tutorial->AnimationCompleted();  // and again: nothing turned yet
    h.Advance(1.05);
    EXPECT_EQ(tutorial->counter, 1);
    EXPECT_TRUE(tap->activeSelf()) << "no card to drag: turn one first";
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(tutorial->handTransform->anchoredPosition, (engine::Vector2{-320, -1000}));

    GameObject* card = GameObject::Create("Card", wasteObject);
    waste->cards.push_back(card->AddComponent<Card>());
    tutorial->AnimationCompleted();
    h.Frame();
    EXPECT_EQ(tutorial->counter, 2);
    EXPECT_FALSE(tap->activeSelf());
    EXPECT_TRUE(first->activeSelf()) << "a card on the waste: drag it";

    waste->cards.clear();  // placed on a lane while the hand glides
    h.Frame();
    EXPECT_TRUE(tap->activeSelf()) << "the hint follows the table";
    EXPECT_FALSE(first->activeSelf());
}

}  // namespace
