#include <gtest/gtest.h>

#include "engine/Log.h"
#include "kit/NetworkPopUp.h"
#include "kit/Popup.h"
#include "kit/Templates.h"
#include "tests/match/MatchPlay.h"
#include "tests/screens/ScreenProbe.h"

using matchplay::Match;
using screenprobe::OpenPopups;

namespace {

struct Popups : ::testing::Test {
    Match m;
    int left = 0, right = 0;

    Popup* Open(const std::string& rightText, float lifetime) {
        return Popup::CreatePopup(
            "Message", "Yes", [this] { ++left; }, rightText, [this] { ++right; }, lifetime);
    }
    void Press(const engine::Ref<engine::Button>& button) {
        m.session().Tap(m.session().ScreenPointOf(button->gameObject()));
    }
};

TEST_F(Popups, WithoutARightTextOneCentredButtonRunsTheLeftActionAndCloses) {
    Popup* popup = Open("", 0);
    m.session().Frame();
    ASSERT_EQ(OpenPopups<Popup>().size(), 1u);
    EXPECT_FALSE(popup->buttonRight);
    EXPECT_EQ(popup->buttonLeft->rectTransform().anchoredPosition.x, 0);
    EXPECT_EQ(popup->textMain->text, "Message");
    EXPECT_EQ(popup->textLeft->text, "Yes");
    Press(popup->buttonLeft);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(OpenPopups<Popup>().empty());
}

TEST_F(Popups, EachOfTwoButtonsRunsOnlyItsOwnAction) {
    struct Case {
        bool pressLeft;
        int left, right;
    };
    for (Case c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
        left = right = 0;
        Popup* popup = Open("No", 0);
        EXPECT_EQ(popup->textRight->text, "No");
        Press(c.pressLeft ? popup->buttonLeft : popup->buttonRight);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_TRUE(OpenPopups<Popup>().empty());
    }
}

TEST_F(Popups, ALifetimeClosesThePopupAsIfTheLeftButtonWerePressed) {
    Open("No", 2);
    m.session().Advance(1.9);
    EXPECT_EQ(OpenPopups<Popup>().size(), 1u);
    EXPECT_EQ(left, 0);
    m.session().Advance(0.2);
    EXPECT_TRUE(OpenPopups<Popup>().empty());
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
}

TEST_F(Popups, ANegativeLifetimeClosesThePopupWhileItIsMade) {
    Popup* popup = Open("No", -1);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(popup->gameObject().isDestroyPending());
}

TEST_F(Popups, APressInTheFrameTheLifetimeEndsRunsTheActionOnce) {
    // Two and a half frames: the release of the press and the end of the lifetime meet.
    Popup* popup = Open("", 2.5f * static_cast<float>(m.session().frameTime()));
    Press(popup->buttonLeft);
    m.session().Advance(0.1);
    EXPECT_EQ(left, 1);
}

TEST_F(Popups, SeveralPopupsMayBeOpenAtOnce) {
    Open("No", 0);
    Open("", 0);
    m.session().Frame();
    EXPECT_EQ(OpenPopups<Popup>().size(), 2u);
}

TEST_F(Popups, ATemplateWithoutItsButtonsMakesNoPopup) {
    engine::GameObject* box = Templates::Instance->popupTemplate->FindChild("PopupBackground");
    engine::GameObject::Destroy(box->FindChild("RightButton"));
    m.session().Frame();
    EXPECT_EQ(Open("No", 0), nullptr);
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<Popup>().empty());
    EXPECT_TRUE(engine::Log::Contains(
        "The popup template lacks PopupBackground, Text, LeftButton or RightButton: no popup "
        "for \"Message\"",
        engine::LogLevel::Error));
}

struct Downloading : ::testing::Test {
    Match m;
    bool done = false;
    int closed = 0;

    NetworkPopUp* Open(bool* condition, int* count) {
        return NetworkPopUp::CreatePopUpDownloading(
            "Downloading Resources...", [condition] { return *condition; }, [count] { ++*count; });
    }
};

TEST_F(Downloading, AConditionThatAlreadyHoldsRunsTheActionAndNeverShowsThePopup) {
    done = true;
    NetworkPopUp* popup = Open(&done, &closed);
    EXPECT_EQ(closed, 1);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->gameObject().isDestroyPending());
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<NetworkPopUp>().empty());
    EXPECT_FALSE(NetworkPopUp::Instance);
    EXPECT_TRUE(engine::Log::Contains("CreatePopUpDownloading()"));
}

TEST_F(Downloading, ThePopupStaysUntilItsConditionHoldsAndGoesRightAfterItsAction) {
    bool stillThere = false;
    NetworkPopUp::CreatePopUpDownloading(
        "Downloading Resources...", [this] { return done; },
        [&] {
            stillThere =
                NetworkPopUp::Instance && !NetworkPopUp::Instance->gameObject().isDestroyPending();
            ++closed;
        });
    m.session().Advance(1);
    ASSERT_EQ(OpenPopups<NetworkPopUp>().size(), 1u);
    EXPECT_EQ(OpenPopups<NetworkPopUp>()[0]->messageText->text, "Downloading Resources...");
    EXPECT_EQ(closed, 0);
    done = true;
    m.session().Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(stillThere);
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<NetworkPopUp>().empty());
    EXPECT_EQ(closed, 1);
}

TEST_F(Downloading, ASecondPopupWhoseConditionFailsGoesWithoutTouchingTheOpenOne) {
    Open(&done, &closed);
    m.session().Frame();
    NetworkPopUp* first = NetworkPopUp::Instance.get();
    bool secondDone = false;
    int secondClosed = 0;
    Open(&secondDone, &secondClosed);
    EXPECT_TRUE(engine::Log::Contains("Instansing of the second singleton: NetworkPopUp",
                                      engine::LogLevel::Error));
    m.session().Frame();
    ASSERT_EQ(OpenPopups<NetworkPopUp>().size(), 1u);
    EXPECT_EQ(OpenPopups<NetworkPopUp>()[0], first);
    secondDone = true;
    m.session().Advance(0.5);
    EXPECT_EQ(secondClosed, 0) << "its action never runs";
    done = true;
    m.session().Frame();
    EXPECT_EQ(closed, 1);
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<NetworkPopUp>().empty());
}

TEST_F(Downloading, ASecondPopupWhoseConditionHoldsRunsItsActionAndClosesTheOpenOne) {
    Open(&done, &closed);
    m.session().Frame();
    bool secondDone = true;
    int secondClosed = 0;
    Open(&secondDone, &secondClosed);
    EXPECT_EQ(secondClosed, 1);
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<NetworkPopUp>().empty());
    EXPECT_EQ(closed, 0);
}

TEST_F(Downloading, WithoutBothCallbacksNothingOpens) {
    EXPECT_EQ(NetworkPopUp::CreatePopUpDownloading("x", nullptr, [] {}), nullptr);
    EXPECT_EQ(NetworkPopUp::CreatePopUpDownloading(
                  "x", [] { return false; }, nullptr),
              nullptr);
    m.session().Frame();
    EXPECT_TRUE(OpenPopups<NetworkPopUp>().empty());
    EXPECT_TRUE(engine::Log::Contains(
        "CreatePopUpDownloading needs a closing condition and an action", engine::LogLevel::Error));
}

}  // namespace
