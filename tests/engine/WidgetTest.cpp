/*
 * Puts single widgets on bare objects, drives them with simulated time and pointer input, and
 * checks the state and events they give back. Most numbers follow from the harness's 1/64 s frames
 * and from sizes set in the test, so changing either changes the expected values. The animator
 * test uses a clip built in code; the others need only the components they add.
 */
#include <gtest/gtest.h>

#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ScrollSnap.h"
#include "engine/widgets/Slider.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::GameObject;

namespace {

// A lane's "Success" clip: it shrinks the container and reports through two events.
std::shared_ptr<engine::AnimationClip> SuccessClip() {
    // Scale goes from 1 at the start to 0 at half a second. One event falls midway and carries the
    // number 2, the other lies exactly on the clip's end, where an event is easily lost.
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Success";
    clip->length = 0.5f;
    clip->tracks.push_back({"", engine::AnimatedProperty::Scale, {{0, 1}, {0.5f, 0}}});
    clip->events.push_back({0.25f, "CalculateScore", engine::EventArg{2, 0, ""}});
    clip->events.push_back({0.5f, "ResetObject", {}});
    return clip;
}

TEST(Animator, ATriggerPlaysItsClipWhoseEventsCallNamedOperationsOnce) {
    harness::Headless h;
    GameObject* lane = GameObject::Create("lane");
    auto* probe = lane->AddComponent<harness::Probe>();
    std::vector<std::pair<std::string, int>> events;
    // The operations are found by the names used in the clip's events, so the two spellings must
    // match exactly.
    probe->operations["CalculateScore"] = [&](const engine::EventArg& a) {
        events.push_back({"CalculateScore", a.intParameter});
    };
    probe->operations["ResetObject"] = [&](const engine::EventArg&) {
        events.push_back({"ResetObject", 0});
    };
    auto* animator = lane->AddComponent<engine::Animator>();
    auto idle = std::make_shared<engine::AnimationClip>();
    idle->name = "Idle";
    animator->AddState("Idle", idle);
    // The third argument names the state that follows when the clip is over; the check on the
    // current state below relies on it.
    animator->AddState("Success", SuccessClip(), "Idle");
    animator->AddTrigger("Success", "Success");

    // A second in Idle shows that the Success events stay silent until the trigger is set.
    h.Advance(1);
    EXPECT_TRUE(events.empty());
    animator->SetTrigger("Success");
    h.Advance(0.25);
    ASSERT_EQ(events.size(), 0u);  // the event at 0.25 fires in the frame that passes it
    h.Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<std::string, int>{"CalculateScore", 2}));
    h.Advance(1);
    // The count is exactly two after a further second, so neither event fired twice and the one at
    // the very end was not dropped.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, "ResetObject");
    EXPECT_EQ(animator->currentState(), "Idle");
    // The scale stays at the clip's last value: Idle has no tracks, so nothing puts it back to 1.
    EXPECT_FLOAT_EQ(lane->rectTransform().localScale.x, 0);

    animator->SetTrigger("Nope");
    EXPECT_TRUE(h.Logged("Animator on lane has no trigger Nope", engine::LogLevel::Warning));
}

TEST(Slider, PointerAndValueStayWithinBoundsAndNotifyOnChange) {
    harness::Headless h;
    GameObject* o = GameObject::Create("volume");
    o->rectTransform().sizeDelta = {400, 40};
    o->AddComponent<engine::Image>();
    auto* slider = o->AddComponent<engine::Slider>();
    std::vector<float> seen;
    slider->onValueChanged += [&](float v) { seen.push_back(v); };
    engine::Vector2 centre = h.ScreenPointOf(*o);
    // The slider is 400 wide, so its centre is at 200 and 100 further is 300 / 400 = 0.75.
    h.Press({centre.x + 100, centre.y});  // three quarters along
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Far beyond the right edge while still pressed: the drag goes on outside the slider and the
    // value is held at 1.
    h.Move({centre.x + 900, centre.y});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    h.Release({centre.x + 900, centre.y});
    slider->SetValue(1);  // unchanged: no notification
    slider->SetValueWithoutNotify(0.5f);
    // Only the press and the move changed the value with notice. The release at the same place,
    // the equal SetValue and the silent one add nothing.
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 1}));
}

TEST(ScrollSnap, ADragPastTheThresholdTurnsOnePageAndResetGoesBackToTheFirst) {
    harness::Headless h;
    GameObject* view = GameObject::Create("help");
    view->rectTransform().sizeDelta = {1000, 800};
    view->AddComponent<engine::Image>();
    GameObject* content = GameObject::Create("content", view);
    for (int i = 0; i < 3; ++i) GameObject::Create("page", content);
    auto* snap = view->AddComponent<engine::ScrollSnap>();
    snap->content = &content->rectTransform();
    engine::Vector2 c = h.ScreenPointOf(*view);
    h.Press(c);
    // 300 of a view 1000 wide is enough to turn the page, although it is less than half of it.
    h.Move({c.x - 300, c.y});
    h.Release({c.x - 300, c.y});
    // The content slides to its page after the release, so it needs frames before its position can
    // be checked.
    h.Advance(0.5);
    EXPECT_EQ(snap->currentPage(), 1);
    // Page 1 sits one view width to the left, at -1 x 1000, however far the drag itself went.
    EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.x, -1000);
    h.Press(c);
    h.Move({c.x + 100, c.y});  // below the threshold: snaps back
    h.Release({c.x + 100, c.y});
    h.Advance(0.5);
    EXPECT_EQ(snap->currentPage(), 1);
    EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.x, -1000);
    // With false the jump is immediate, which is why the position is checked without running a
    // frame.
    snap->GoToScreen(0, false);
    EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.x, 0);
}

TEST(AudioSource, KeepsPlayingStateForTheClipsLengthAndLoops) {
    harness::Headless h;
    auto* source = GameObject::Create("sfx")->AddComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::Silent("ding", 0.5f);
    source->Play();
    h.Advance(0.25);
    EXPECT_TRUE(source->isPlaying());
    // Two times 0.25 s is exactly the clip's 0.5 s, so the source must have stopped in this very
    // frame.
    h.Advance(0.25);
    EXPECT_FALSE(source->isPlaying());
    source->loop = true;
    source->Play();
    h.Advance(1.25);
    EXPECT_TRUE(source->isPlaying());
    // 1.25 s is two full rounds of 0.5 s and 0.25 s into the third; the tolerance covers rounding.
    EXPECT_NEAR(source->time(), 0.25, 1e-4);
    // Two entries for two Play calls: the rounds of a loop are not counted as new sounds.
    ASSERT_EQ(h.backend().headlessAudio().played().size(), 2u);
    EXPECT_EQ(h.backend().headlessAudio().played()[0].clip, "ding");
}

TEST(ParticleSystem, ABurstLivesItsLifetimeAndDoesNotTouchTheGameGenerator) {
    harness::Headless h;
    auto* particles = GameObject::Create("confetti")->AddComponent<engine::ParticleSystem>();
    particles->burstCount = 40;
    particles->startLifetime = 1;
    // Effects must leave the game's generator alone: a single extra draw would shift all later
    // random numbers of a seeded game.
    uint64_t drawsBefore = h.engine().random().drawCount();
    particles->Play();
    // The whole burst is there as soon as Play returns, before any frame has run.
    EXPECT_EQ(particles->particles().size(), 40u);
    h.Advance(0.5);
    EXPECT_TRUE(particles->isPlaying());
    h.Advance(1.5);
    EXPECT_FALSE(particles->isPlaying());
    EXPECT_EQ(h.engine().random().drawCount(), drawsBefore);
}

}  // namespace
