/*
 * Drives tweens with exact 1/64 s frames and checks values and callback times against
 * hand-computed numbers. A tween is only queued when it is made; the next frame reads its starting
 * value and takes the first step. Sequences chain tweens, pauses and callbacks on one timeline,
 * while killing a tween or destroying its object drops the callbacks still to come.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Tween.h"
#include "engine/widgets/Text.h"
#include "tests/harness/Harness.h"

using engine::GameObject;
namespace tween = engine::tween;

namespace {

TEST(Tween, StartsNextFrameFromTheCurrentValueAndCompletesOnTime) {
    harness::Headless h;  // 1/64 s frames
    GameObject* o = GameObject::Create("popup");
    o->rectTransform().anchoredPosition = {0, 520};
    uint64_t completedAt = 0;
    tween::AnchorPosY(o->rectTransform(), 600, 0.5f).OnComplete([&] {
        completedAt = h.engine().frameCount();
    });
    o->rectTransform().anchoredPosition.y = 500;  // moved before the tween begins
    h.Frame();
    // The start is the 500 set after the call, not the 520 before it. One frame is 1/32 of the
    // half second, so y has gone 100 / 32 = 3.125 of the way to 600.
    EXPECT_FLOAT_EQ(o->rectTransform().anchoredPosition.y, 500 + 100.0f / 32);
    h.Frame(31);
    EXPECT_EQ(completedAt, 32u);
    EXPECT_FLOAT_EQ(o->rectTransform().anchoredPosition.y, 600);
}

TEST(Tween, SequenceRunsItsStepsAndCallbacksInOrderAtTheRightTimes) {
    harness::Headless h;
    GameObject* img = GameObject::Create("21");
    img->rectTransform().localScale = {0, 0, 0};
    engine::Text* text = GameObject::Create("text")->AddComponent<engine::Text>();
    std::vector<std::pair<std::string, double>> log;
    // Builds a callback that logs its label with the engine time. The label is captured by value
    // because the parameter is gone by the time the callback runs; the log and harness are
    // captured by reference and outlive the sequence's frames.
    auto at = [&](std::string what) {
        return [&log, &h, what] { log.push_back({what, h.engine().time()}); };
    };
    tween::NewSequence()
        .Append(tween::Scale(img->rectTransform(), {1, 1, 1}, 0.5f))
        .AppendCallback(at("grown"))
        .Append(tween::AnchorPosY(img->rectTransform(), 600, 0.5f))
        .AppendInterval(0.25f)
        .AppendCallback(at("risen"))
        .Append(tween::Fade(*text, 0, 0.25f))
        .OnComplete(at("faded"));
    // The steps add up to 0.5 + 0.5 + 0.25 + 0.25 = 1.5 s, so two seconds cover the whole
    // sequence.
    h.Advance(2);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, "grown");
    // The frame after the call takes the first step, with that frame's whole time.
    EXPECT_DOUBLE_EQ(log[0].second, 0.5);
    EXPECT_EQ(log[1].first, "risen");
    // The second tween ends at 1.0 and the pause adds 0.25; these sums are exact in binary, so the
    // times can be compared without a tolerance.
    EXPECT_DOUBLE_EQ(log[1].second, 1.25);
    EXPECT_EQ(log[2].first, "faded");
    EXPECT_DOUBLE_EQ(log[2].second, 1.5);
    EXPECT_EQ(img->rectTransform().localScale, (engine::Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(text->color.a, 0);
}

TEST(Tween, KillAndDestructionEndTweensWithoutTheirCallbacks) {
    harness::Headless h;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    int completions = 0;
    tween::AnchorPosX(a->rectTransform(), 100, 0.5f).OnComplete([&] { ++completions; });
    tween::NewSequence()
        .Append(tween::Scale(b->rectTransform(), {2, 2, 2}, 0.25f))
        .AppendCallback([&] { ++completions; })
        .OnComplete([&] { ++completions; });
    // Four frames are 0.0625 s, so both tweens are under way but neither has reached its end or a
    // callback.
    h.Frame(4);
    tween::Kill(*a);
    GameObject::Destroy(b);
    h.Advance(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(h.engine().tweens().ActiveCount(), 0u);
    // Kill leaves the value where it was, an eighth of the way through, and neither jumps to the
    // end nor goes back.
    EXPECT_GT(a->rectTransform().anchoredPosition.x, 0);
    EXPECT_LT(a->rectTransform().anchoredPosition.x, 100);
}

TEST(Tween, DelayedCallAndZeroDurationTweens) {
    harness::Headless h;
    GameObject* a = GameObject::Create("a");
    // A negative start value tells a call that never came from one made at time 0.
    double calledAt = -1;
    tween::DelayedCall(0.25f, [&] { calledAt = h.engine().time(); });
    tween::AnchorPos(a->rectTransform(), {5, 6}, 0);
    h.Frame();
    // A tween of no duration still waits for the next frame, and then lands on its target in that
    // single step.
    EXPECT_EQ(a->rectTransform().anchoredPosition, (engine::Vector2{5, 6}));
    h.Advance(0.5);
    EXPECT_DOUBLE_EQ(calledAt, 0.25);
}

}  // namespace
