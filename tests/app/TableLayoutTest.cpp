// Where the table lies in each orientation and hand: a landscape start and a table turned by the
// switch get the same landscape layout, the HUD keeps to its piles (each lane's total and Stay
// button over its lane, the stock's count by the stock, the numbers on the other side), the
// lone waste card lies on the waste, cards caught gliding by a turn end in their places, and
// every control is a finger's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/sdl/Offscreen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "kit/Constants.h"
#include "kit/NetworkPopUp.h"
#include "kit/Popup.h"
#include "screens/settings/Settings.h"
#include "screens/hud/UI.h"
#include "scenes/GameScreensKit.h"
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
        // The landscape canvas is 1080 units high: the cards shrink to fit the lanes into it.
        EXPECT_EQ(session->engine().canvas().size(),
                  landscape ? engine::Vector2(1920, 1080) : engine::Vector2(1080, 1920));
        EXPECT_NEAR(ClosedStack::Instance->Rect().localScale.x, landscape ? 0.8f : 1.0f, 1e-4);
        EXPECT_NEAR(Constants::CARDS_STACK_POSITION_DELTA_VERTICAL, landscape ? 120 : 150, 1e-3);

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
            // The total's letters (lane 2's is the soft "1/11") keep clear of the key label.
            const engine::Text& total =
                *Named("Stack" + std::to_string(lane + 1) + "Txt").GetComponent<engine::Text>();
            const GameObject* key = pile.gameObject().FindChild("KeyHint");
            ASSERT_NE(key, nullptr) << lane;
            const engine::Rect box = total.rectTransform().WorldRect();
            const float scale = std::abs(total.rectTransform().lossyScale().x);
            const float half = 0.3f * static_cast<float>(total.fontSize) *
                               static_cast<float>(total.text.size()) * scale;
            const engine::Rect badge = key->rectTransform().WorldRect();
            const float centre = box.x + box.width / 2;
            EXPECT_TRUE(centre - half >= badge.x + badge.width || centre + half <= badge.x)
                << "lane " << lane << "'s total \"" << total.text << "\" runs over its key label";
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
engine::Vector2 CentreOf(const GameObject& o) {
    const engine::Rect at = o.rectTransform().WorldRect();
    return {at.x + at.width / 2, at.y + at.height / 2};
}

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
        EXPECT_TRUE(stock.Contains(CentreOf(hand))) << "on the stock";
        session.Advance(2);
        EXPECT_TRUE(stock.Contains(CentreOf(hand))) << "it taps the stock until a card is turned";
        session.Draw();
        // Then its glides end over each lane's first card in turn.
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

// What a player sees of one screen: every control and every text showing under `layer` lies on
// the canvas; each control is at least 120 units each way (48 dp: the canvas is 1080 units on
// the screen's short side in either shape) and is what a press at its centre reaches; no two
// controls overlap.
void ExpectFitsTheCanvas(app::HeadlessSession& session, const GameObject& layer,
                         const std::string& where) {
    engine::Engine& engine = session.engine();
    const engine::Vector2 canvas = engine.canvas().size();
    std::vector<const GameObject*> controls;
    std::function<void(const GameObject&, bool)> visit = [&](const GameObject& o, bool masked) {
        if (!o.activeSelf()) return;
        const engine::Rect r = o.rectTransform().WorldRect();
        // What a mask clips (the pages beside the one showing) is not on the screen: the mask is.
        masked = masked || o.GetComponent<engine::RectMask>();
        const bool control = o.GetComponent<engine::Button>() != nullptr;
        const auto* text = o.GetComponent<engine::Text>();
        if ((control || (text && !text->text.empty())) && !masked) {
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= canvas.x + 0.5f &&
                        r.y + r.height <= canvas.y + 0.5f)
                << where << ": " << o.name() << " leaves the canvas (" << r.x << ", " << r.y << ", "
                << r.width << " x " << r.height << ")";
        }
        if (control) {
            EXPECT_GE(std::min(r.width, r.height), 119.5f) << where << ": " << o.name();
            const GameObject* hit = engine.Raycast(
                engine.canvas().WorldToScreen({r.x + r.width / 2, r.y + r.height / 2}));
            EXPECT_TRUE(hit && (hit == &o || hit->IsDescendantOf(&o)))
                << where << ": " << o.name() << " is covered by "
                << (hit ? hit->name() : "nothing");
            for (const GameObject* other : controls) {
                const engine::Rect q = other->rectTransform().WorldRect();
                const bool apart = r.x + r.width <= q.x + 0.5f || q.x + q.width <= r.x + 0.5f ||
                                   r.y + r.height <= q.y + 0.5f || q.y + q.height <= r.y + 0.5f;
                EXPECT_TRUE(apart) << where << ": " << o.name() << " overlaps " << other->name();
            }
            controls.push_back(&o);
        }
        for (const auto& child : o.children()) visit(*child, masked);
    };
    visit(layer, false);
}

// Every screen of the game scene in each shape: shown in it, and shown in portrait and then
// turned under it (a window turned or resized while the screen is open re-lays it at once).
// Set CARDIVO_SHOTS_DIR to keep each screen's frame as a PNG.
TEST(ScreenLayout, EveryScreenFitsItsCanvasWithControlsAFingerCanPress) {
    using Menu = UI::Menu;
    const Menu menus[] = {Menu::Game,      Menu::Main,           Menu::Settings, Menu::ShopMenu,
                          Menu::Shop,      Menu::DailyChallenge, Menu::Winning,  Menu::DailyBonus,
                          Menu::CoinsMenu, Menu::Info,           Menu::InfoPage, Menu::Trophy,
                          Menu::Statistic};
    const struct {
        const char* name;
        bool landscapeStart, turnedWhileShown;
    } shapes[] = {{"portrait", false, false},
                  {"landscape", true, false},
                  {"turned to landscape while shown", false, true}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        harness::TempFolder folder;
        auto session =
            apptest::PlayTable(folder.path(), shape.landscapeStart, "draw\ndrop 0\nsettle\n");
        auto& backend = session->engine().backend();
        // Shows one screen (by `show`) and checks it, turning the screen under it first where
        // the shape asks; hides it again with `hide`.
        auto check = [&](const std::string& name, const std::function<GameObject*()>& show,
                         const std::function<void()>& hide) {
            GameObject* layer = show();
            ASSERT_NE(layer, nullptr) << name;
            session->Frame();
            if (shape.turnedWhileShown) {
                backend.SetScreenOrientation(engine::ScreenOrientation::LandscapeLeft);
                session->Frame();
                session->Frame();
                ASSERT_FALSE(session->engine().canvas().isPortrait());
            }
            ExpectFitsTheCanvas(*session, *layer, name);
            if (const char* dir = std::getenv("CARDIVO_SHOTS_DIR")) {
                std::string error;
                engine::sdl::SaveScreenshot(session->engine(),
                                            std::string(dir) + "/screen-" + name + "-" +
                                                shape.name + ".png",
                                            &error);
            }
            hide();
            // What a screen opened over itself (a popup saying it is offline) goes with it.
            std::function<void(GameObject&)> close = [&](GameObject& o) {
                if (!o.activeSelf()) return;  // the templates on their shelf stay
                if (o.GetComponent<Popup>() || o.GetComponent<NetworkPopUp>()) {
                    GameObject::Destroy(&o);
                    return;
                }
                for (const auto& child : o.children()) close(*child);
            };
            for (const auto& root : session->engine().activeScene().roots()) close(*root);
            if (shape.turnedWhileShown) {
                backend.SetScreenOrientation(engine::ScreenOrientation::Portrait);
                session->Frame();
            }
            session->Frame();
        };
        for (Menu menu : menus)
            check(
                scenes::screens::NameOf(menu),
                [&] {
                    UI::ShowMenu(menu);
                    return UI::Instance->menus[static_cast<size_t>(menu)].get();
                },
                [] { UI::ShowMenu(Menu::Game); });
        Game& game = *Game::Instance;
        for (GameObject* cover :
             {game.TutorialScreen.get(), game.PauseMenu.get(), UI::Instance->finishPopUp.get()})
            check(
                cover->name(),
                [cover] {
                    cover->SetActive(true);
                    return cover;
                },
                [cover] { cover->SetActive(false); });
        // The popups are copies of their templates, made over whatever shows.
        engine::Ref<GameObject> popup;
        check(
            "popup",
            [&] {
                Popup* p = Popup::CreatePopup(
                    "Leave the match?", "YES", [] {}, "NO", [] {}, 0);
                popup = p ? &p->gameObject() : nullptr;
                return popup.get();
            },
            [&] {
                if (popup) GameObject::Destroy(popup.get());
            });
        check(
            "network popup",
            [&] {
                NetworkPopUp* p = NetworkPopUp::CreatePopUpDownloading(
                    "Downloading the card backs...", [] { return false; }, [] {});
                popup = p ? &p->gameObject() : nullptr;
                return popup.get();
            },
            [&] {
                if (popup) GameObject::Destroy(popup.get());
            });
        session.reset();  // before its data folder goes
    }
}

}  // namespace
