#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "kit/Technical.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// A scene with the toolbox in it, as the game scenes have.
struct TechnicalScene : ::testing::Test {
    harness::Headless h;
    void SetUp() override {
        h.AddScene("scene", [](engine::Scene&) {
            GameObject::Create("Technical")->AddComponent<Technical>();
        });
        h.Boot("scene");
    }
    harness::Probe* Owner() { return GameObject::Create("owner")->AddComponent<harness::Probe>(); }
};

TEST_F(TechnicalScene, SmoothMoveStepsOnTheFixedStepEndsOnTheTargetThenPauses) {
    harness::Probe* owner = Owner();
    GameObject* card = GameObject::Create("card");
    card->rectTransform().SetPosition({0, 0, 5});
    uint64_t firstStep = h.engine().fixedStepCount();
    uint64_t arrivedAtStep = 0;
    double calledAt = -1;
    owner->onFixedUpdate = [&](harness::Probe&) {
        if (!arrivedAtStep && card->rectTransform().position().x == 100)
            arrivedAtStep = h.engine().fixedStepCount();
    };
    owner->StartRoutine(Technical::SmoothMove(card->rectTransform(), {100, 0}, 1, 0.5f,
                                              [&] { calledAt = h.engine().time(); }));
    EXPECT_NEAR(card->rectTransform().position().x, 2, 1e-4);  // first step at once
    h.Advance(1.2);
    EXPECT_EQ(card->rectTransform().position(), (engine::Vector3{100, 0, 5}));
    // 0.02 s steps over one second: the 50th or 51st step (float sums) lands on the target.
    EXPECT_GE(arrivedAtStep - firstStep, 49u);
    EXPECT_LE(arrivedAtStep - firstStep, 51u);
    EXPECT_LT(calledAt, 0);
    h.Advance(0.6);
    EXPECT_GT(calledAt, 1.5);
    EXPECT_LT(calledAt, 1.6);
}

TEST_F(TechnicalScene, RectMovesOfZeroTimeTakeOneStepAndDeltaTargetsAreFixedAtTheStart) {
    harness::Probe* owner = Owner();
    engine::RectTransform& rect = GameObject::Create("popup")->rectTransform();
    bool done = false;
    owner->StartRoutine(Technical::SmoothMoveRect(rect, {30, 40}, 0, 0, [&] { done = true; }));
    EXPECT_EQ(rect.anchoredPosition, (Vector2{30, 40}));
    h.Frame(2);
    EXPECT_TRUE(done);

    rect.anchoredPosition = {0, 0};
    owner->StartRoutine(Technical::SmoothMoveRectDelta(rect, {0, -250}, 0.3f, 0));
    h.Frame(5);
    rect.anchoredPosition.x = 77;  // someone else moves it meanwhile
    h.Advance(0.5);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, -250);
}

TEST_F(TechnicalScene, ColourFadeForwardHoldAndBackEndsExactlyOnItsColours) {
    engine::Image* shadow = GameObject::Create("shadow")->AddComponent<engine::Image>();
    const Color from{1, 1, 1, 0}, to{1, 1, 1, 1};
    double endedAt = -1;
    Technical::ChangeColor(*shadow, from, to, 0.5f, true, 3, [&] { endedAt = h.engine().time(); });
    EXPECT_FLOAT_EQ(shadow->color.a, 0);  // the first frame's step is taken with frame time 0
    h.Frame();
    EXPECT_GT(shadow->color.a, 0);
    h.Advance(0.55);
    EXPECT_EQ(shadow->color, to);
    h.Advance(2.5);
    EXPECT_EQ(shadow->color, to);  // holding
    h.Advance(1.2);
    EXPECT_EQ(shadow->color, from);
    EXPECT_GT(endedAt, 4.0);
    EXPECT_LT(endedAt, 4.2);

    engine::Text* gone = GameObject::Create("gone")->AddComponent<engine::Text>();
    bool called = false;
    Technical::ChangeColor(*gone, from, to, 0.5f, false, 0, [&] { called = true; });
    GameObject::Destroy(&gone->gameObject());
    h.Advance(1);
    EXPECT_FALSE(called);
}

TEST_F(TechnicalScene, TimerRunsInTheFirstFrameWhoseSummedTimeExceedsTheRequest) {
    h.SetFrameTime(0.25);
    h.Frame();  // frames of a quarter second from here
    double firedAt = -1;
    Technical::ExecuteOnTime(0.5f, [&] { firedAt = h.engine().time(); });
    EXPECT_LT(firedAt, 0);
    // Frame times counted: this frame's 0.25, then 0.25 (sum 0.5, not more), then 0.25.
    h.Frame();
    EXPECT_LT(firedAt, 0);
    h.Frame();
    EXPECT_DOUBLE_EQ(firedAt, 0.75);

    bool atOnce = false;
    Technical::ExecuteOnTime(0, [&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
    Technical::ExecuteOnTime(0, {});
    EXPECT_TRUE(h.Logged("TimerWithEvent: no timer event was given", engine::LogLevel::Error));
}

TEST_F(TechnicalScene, NextFrameCallsNeverRunInTheFrameOfTheCall) {
    uint64_t calledIn = 0;
    harness::Probe* owner = Owner();
    owner->onUpdate = [&](harness::Probe&) {
        if (h.engine().frameCount() == 3)
            Technical::CallInNextFrame([&] { calledIn = h.engine().frameCount(); });
    };
    h.Frame(3);
    EXPECT_EQ(calledIn, 0u);
    h.Frame();
    EXPECT_EQ(calledIn, 4u);
}

TEST_F(TechnicalScene, ASecondGuardedSingletonGoesWithALogLineAndANewSceneTakesOverQuietly) {
    Technical* first = Technical::Instance.get();
    ASSERT_NE(first, nullptr);
    engine::Handle firstHandle = first->handle();
    GameObject* second = GameObject::Create("Technical (2)");
    second->AddComponent<engine::Text>();
    second->AddComponent<Technical>();
    h.Frame();
    EXPECT_TRUE(h.Logged("Instansing of the second singleton: Technical (2)",
                         engine::LogLevel::Error));
    EXPECT_EQ(GameObject::Find("Technical (2)"), nullptr);
    EXPECT_EQ(Technical::Instance.get(), first);

    h.ClearLog();
    engine::SceneManager::LoadScene("scene");
    h.Frame();
    ASSERT_TRUE(Technical::Instance);
    EXPECT_NE(Technical::Instance->handle(), firstHandle);
    EXPECT_FALSE(h.Logged("Instansing of the second singleton: Technical"));
}

TEST_F(TechnicalScene, ConsoleAppendsOnlyWhenItHasADebugText) {
    Technical::Console(1);  // no console text: nothing happens
    engine::Text* text = GameObject::Create("console")->AddComponent<engine::Text>();
    Technical::Instance->console = text;
    Technical::Console(1);
    Technical::Console(2);
    EXPECT_EQ(text->text, "1  2  ");
}

TEST(TechnicalStatic, DayStringsAndTheirFormatErrors) {
    harness::Headless h;
    EXPECT_EQ(Technical::TwoDigitNumber(0), "00");
    EXPECT_EQ(Technical::TwoDigitNumber(9), "09");
    EXPECT_EQ(Technical::TwoDigitNumber(10), "10");
    EXPECT_EQ(Technical::TwoDigitNumber(2024), "2024");
    EXPECT_EQ(Technical::ConvertDateTimeToDateString({2024, 3, 7, 23, 59, 0}), "2024-03-07");

    for (const char* s : {"2024-03-07", "2024/03/07", "2024-03-07T10:00"}) {
        auto d = Technical::ConvertDateStringToDateTime(std::string(s));
        ASSERT_TRUE(d) << s;
        EXPECT_EQ(*d, (DateTime{2024, 3, 7, 0, 0, 0})) << s;
    }
    EXPECT_TRUE(h.Logged("ConvertDateStringToDateTime   2024/03/07"));
    std::string error;
    EXPECT_FALSE(Technical::ConvertDateStringToDateTime(std::string(""), &error));
    EXPECT_FALSE(Technical::ConvertDateStringToDateTime(std::nullopt, &error));
    EXPECT_TRUE(error.empty());  // no date is not an error
    for (const char* bad : {"2024-3-7", "20x4-03-07", "2023-02-29", "2024-13-01"}) {
        error.clear();
        EXPECT_FALSE(Technical::ConvertDateStringToDateTime(std::string(bad), &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_TRUE(Technical::ConvertDateStringToDateTime(std::string("2024-02-29")));
}

TEST(TechnicalStatic, SwapAndRescale) {
    harness::Headless h;
    std::vector<int> list{1, 2, 3};
    Technical::SwapInList(list, 0, 2);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    Technical::SwapInList(list, 0, 3);  // out of range: refused, unchanged
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    Technical t;
    engine::RectTransform& r = GameObject::Create("pile")->rectTransform();
    t.ReseizeRectTransform(r, 1.4f);
    t.ReseizeRectTransform(r, 1.4f);
    EXPECT_FLOAT_EQ(r.localScale.z, 1.96f);
}

}  // namespace
