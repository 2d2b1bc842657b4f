// Where the table lies in each orientation and hand: a landscape start and a table turned by the
// switch get the same landscape layout, the HUD keeps to its piles (each lane's total and Stay
// button over its lane, the stock's count by the stock, the numbers on the other side), the
// lone waste card lies on the waste, cards caught gliding by a turn end in their places, and
// every control is a finger's size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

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

}  // namespace
