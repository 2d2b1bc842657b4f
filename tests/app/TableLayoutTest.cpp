// Where the table lies in each orientation and hand: a landscape start and a table turned by the
// switch get the same landscape layout, the HUD keeps to its piles (each lane's total and Stay
// button over its lane, the stock's count by the stock, the numbers on the other side), the
// lone waste card lies on the waste, cards caught gliding by a turn end in their places, and
// every control is a finger's size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/widgets/Button.h"
#include "match/Game.h"
#include "presentation/Constants.h"
#include "presentation/Settings.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"
#include "tests/app/PlayedTable.h"
#include "tests/harness/Harness.h"

namespace {

using engine::GameObject;

float CentreX(const GameObject& o) {
    const engine::Rect r = o.rectTransform().WorldRect();
    return r.x + r.width / 2;
}

const GameObject& Named(const std::string& name) {
    const GameObject* o = GameObject::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

struct Case {
    const char* name;
    bool landscapeStart;
    bool turnedBySwitch;  // a portrait start turned mid-match, a card still gliding
    bool leftHand;
};

const Case kCases[] = {
    {"portrait", false, false, false},
    {"portrait, left hand", false, false, true},
    {"landscape start", true, false, false},
    {"landscape start, left hand", true, false, true},
    {"turned mid-glide", false, true, false},
    {"turned mid-glide, left hand", false, true, true},
};

TEST(TableLayout, EveryOrientationAndHandKeepsTheHudByItsPilesAndTheCardsInPlace) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        harness::TempFolder folder;
        auto session = apptest::PlayTable(folder.path(), c.landscapeStart,
                                          "turns 10H AS 5C 6D\ndraw\ndrop 0\nsettle\n"
                                          "draw\ndrop 2\nsettle\ndraw\n");
        if (c.leftHand) Game::Instance->SwitchHandMode();
        if (c.turnedBySwitch) {
            ASSERT_TRUE(Card::cards.size() > 0);
            Settings::Instance->SwitchOrientation();  // while the drawn card glides to the waste
        }
        ASSERT_TRUE(session->Settle());
        const bool landscape = c.landscapeStart || c.turnedBySwitch;
        EXPECT_EQ(Settings::CurrentScreenOrientation() == engine::ScreenOrientation::LandscapeLeft,
                  landscape);
        EXPECT_NEAR(ClosedStack::Instance->Rect().localScale.x, landscape ? 1.4f : 1.0f, 1e-4);
        EXPECT_NEAR(Constants::CARDS_STACK_POSITION_DELTA_VERTICAL, landscape ? 210 : 150, 1e-3);

        const GameObject& stock = ClosedStack::Instance->gameObject();
        const GameObject& waste = OpenedStack::Instance->gameObject();
        EXPECT_EQ(CentreX(stock) < CentreX(Named("FinalStack1")), !c.leftHand)
            << "the stock sits on the hand's side";
        for (int lane = 0; lane < 3; ++lane) {
            const FinalStack& pile = *FinalStack::Instance[static_cast<size_t>(lane)];
            const float x = CentreX(pile.gameObject());
            EXPECT_NEAR(CentreX(Named("Stay" + std::to_string(lane))), x, 0.5f) << lane;
            EXPECT_NEAR(CentreX(Named("Stack" + std::to_string(lane + 1) + "Txt")), x, 0.5f)
                << lane;
            EXPECT_NEAR(pile.GlobalAnchorPosition.x, pile.Rect().anchoredPosition.x, 0.5f)
                << "lane " << lane << "'s effects start over it";
            EXPECT_NEAR(pile.AnimationCardParent->anchoredPosition.x,
                        pile.Rect().anchoredPosition.x, 0.5f)
                << "lane " << lane << "'s clear plays over it";
            for (const auto& card : pile.cards)
                EXPECT_NEAR(CentreX(card->gameObject()), x, 0.5f) << lane;
        }
        EXPECT_NEAR(CentreX(Named("RemainingCardText")), CentreX(stock), 0.5f);
        EXPECT_EQ(CentreX(Named("EndMatch")) > CentreX(Named("FinalStack1")), !c.leftHand)
            << "END keeps to the side away from the stock";
        ASSERT_EQ(OpenedStack::Instance->CardCount(), 1);
        const GameObject& lone = OpenedStack::Instance->GetLastCard()->gameObject();
        EXPECT_NEAR(CentreX(lone), CentreX(waste), 0.5f) << "the lone waste card lies on the waste";
        EXPECT_NEAR(lone.rectTransform().WorldRect().width,
                    waste.rectTransform().WorldRect().width, 0.5f);

        // Every control of the scene, showing or not, at least 120 units each way.
        std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
            if (o.GetComponent<engine::Button>()) {
                const engine::Rect r = o.rectTransform().WorldRect();
                EXPECT_GE(std::min(r.width, r.height), 119.5f) << o.name();
            }
            for (const auto& child : o.children()) visit(*child);
        };
        for (const auto& root : session->engine().activeScene().roots()) visit(*root);
        session.reset();  // before its data folder goes
    }
}

// A first-ever match in either shape: the first-play hand starts on the stock and glides onto
// the lanes as the table lies.
TEST(TableLayout, TheFirstPlayHandStartsOnTheStockAndPointsAtTheLanes) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness::TempFolder folder;
        app::Options options;
        options.headless = true;
        options.landscape = landscape;
        options.firstRun = true;
        options.frameTime = 1.0 / 64;
        app::HeadlessSession session(options, folder.path());
        ASSERT_TRUE(session.StartMatch());
        session.Advance(0.5);
        for (const char* label : {"NEXT", "NEXT", "GOT IT"}) {
            ASSERT_TRUE(session.PressLabelled(label)) << label;
            session.Advance(0.5);
        }
        const GameObject& hand = Named("Hand");
        ASSERT_TRUE(hand.activeInHierarchy());
        const engine::Rect stock = ClosedStack::Instance->rectTransform().WorldRect();
        const engine::Rect at = hand.rectTransform().WorldRect();
        const engine::Vector2 centre{at.x + at.width / 2, at.y + at.height / 2};
        EXPECT_TRUE(stock.Contains(centre)) << "on the stock";
        // Its glides end over each lane's first card in turn.
        std::vector<float> over;
        for (int frame = 0; frame < 64 * 8 && hand.activeInHierarchy(); ++frame) {
            session.Frame();
            const float x = CentreX(hand);
            for (const auto& lane : FinalStack::Instance)
                if (std::abs(x - CentreX(lane->gameObject())) < 1 &&
                    (over.empty() || std::abs(over.back() - x) > 1))
                    over.push_back(x);
        }
        EXPECT_EQ(over.size(), 3u) << "each lane once";
    }
}

}  // namespace
