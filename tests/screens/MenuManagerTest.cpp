#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Animator.h"
#include "data/Addresses.h"
#include "data/GameData.h"
#include "data/PreferenceKeys.h"
#include "engine/widgets/Text.h"
#include "tournament/TournamentScreens.h"
#include "tests/screens/MenuTestScene.h"

namespace {

using engine::Preferences;
using menutest::MenuTestScene;

std::string ShopState(MenuManager& menu) {
    return menu.ShopPanel->GetComponent<engine::Animator>()->currentState();
}

// The tile a highlight frame sits on, with the checks every placement must pass.
std::string HighlightedTile(const engine::Ref<engine::GameObject>& frame) {
    engine::GameObject* tile = frame->parent();
    EXPECT_EQ(tile->GetChild(tile->childCount() - 1), frame.get()) << "the frame is the last child";
    EXPECT_EQ(frame->rectTransform().anchoredPosition, (engine::Vector2{0, 0}));
    EXPECT_EQ(frame->rectTransform().localScale.x, 1);
    return tile->name();
}

// Which tiles show their mark (the first child), as their names.
std::vector<std::string> Marked(const std::vector<engine::Ref<engine::GameObject>>& tiles) {
    std::vector<std::string> names;
    for (const auto& tile : tiles)
        if (tile->GetChild(0)->activeSelf()) names.push_back(tile->name());
    return names;
}

struct LaunchCase {
    const char* name;
    std::optional<int> anyName, rateUs;
};

TEST(MenuStartUp, EveryLaunchEndsWithBothMarksSetAndLaterLaunchesKeepThem) {
    const LaunchCase cases[] = {
        {"first launch", std::nullopt, std::nullopt},
        {"returning, not rated", 1, 0},
        {"returning, rated", 1, 1},
    };
    for (const LaunchCase& c : cases) {
        MenuTestScene scene;
        if (c.anyName) Preferences::SetInt(PrefKeys::AnyName, *c.anyName);
        if (c.rateUs) Preferences::SetInt(PrefKeys::RateUs, *c.rateUs);
        scene.Boot();
        EXPECT_EQ(Preferences::GetInt(PrefKeys::AnyName), 1) << c.name;
        EXPECT_EQ(Preferences::GetInt(PrefKeys::RateUs), 1) << c.name;
        EXPECT_TRUE(scene.h().Logged("No need to rate")) << c.name;
        EXPECT_FALSE(scene.menu().LoadingScreen->activeSelf()) << c.name;

        scene.h().Frame();
        scene.h().Restart();
        scene.Boot();
        EXPECT_EQ(Preferences::GetInt(PrefKeys::AnyName), 1) << c.name << ", relaunched";
        EXPECT_EQ(Preferences::GetInt(PrefKeys::RateUs), 1) << c.name << ", relaunched";
    }
}

TEST(MenuShop, ABackgroundPickIsStoredHighlightedAndClosesThePanel) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    ASSERT_GE(menu.backGroundList.size(), 2u);
    EXPECT_FALSE(menu.ShopPanel->activeSelf());

    scene.Tap("ShopButton");
    EXPECT_TRUE(menu.ShopPanel->activeSelf());
    EXPECT_EQ(ShopState(menu), "Appear");
    EXPECT_EQ(scene.Clicks(), 1);
    scene.h().Advance(0.5);
    engine::GameObject* window = engine::GameObject::Find("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->rectTransform().anchoredPosition.y, 0);

    scene.Tap("Background1");
    EXPECT_EQ(Preferences::GetInt(PrefKeys::WallBG), 1);
    EXPECT_TRUE(scene.h().Logged("WallBG = 1"));
    EXPECT_TRUE(scene.h().Logged("background id 1"));
    EXPECT_EQ(ShopState(menu), "Disappear");
    EXPECT_EQ(HighlightedTile(menu.highlightedBgImage), "Background1");
    EXPECT_EQ(Marked(menu.backGroundList), std::vector<std::string>{"Background1"});
    EXPECT_EQ(scene.Clicks(), 2);  // one press, one click
    scene.h().Advance(0.5);
    EXPECT_FALSE(menu.ShopPanel->activeSelf());

    // The next visit opens on the stored choice.
    scene.h().Restart();
    scene.Boot();
    EXPECT_EQ(HighlightedTile(scene.menu().highlightedBgImage), "Background1");
}

TEST(MenuShop, ACardBackChoiceStoresAndClosesButOnlyTheTileMovesTheHighlight) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    ASSERT_GE(menu.cardList.size(), 2u);
    EXPECT_EQ(HighlightedTile(menu.highlightedCardImage), "CardBack0");

    menu.OpenShop();
    scene.h().Advance(0.5);
    menu.SelectCardBG(1);
    scene.h().Frame();
    EXPECT_EQ(Preferences::GetInt(PrefKeys::CardBG), 1);
    EXPECT_TRUE(scene.h().Logged("CardBG = 1"));
    EXPECT_EQ(ShopState(menu), "Disappear");
    EXPECT_EQ(HighlightedTile(menu.highlightedCardImage), "CardBack0");
    scene.h().Advance(0.5);

    scene.Tap("ShopButton");
    scene.h().Advance(0.5);
    scene.Tap("CardBack1");
    EXPECT_EQ(HighlightedTile(menu.highlightedCardImage), "CardBack1");
    EXPECT_EQ(Marked(menu.cardList), std::vector<std::string>{"CardBack1"});
    EXPECT_TRUE(scene.h().Logged("card id 1"));
}

TEST(MenuShop, WhileRatingIsUnsettledChoicesAreNotKeptButStillClick) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    Preferences::SetInt(PrefKeys::RateUs, 0);
    scene.Tap("ShopButton");
    scene.h().Advance(0.5);
    const int clicks = scene.Clicks();

    scene.Tap("CardBack1");
    scene.Tap("Background1");
    EXPECT_FALSE(Preferences::HasKey(PrefKeys::CardBG));
    EXPECT_FALSE(Preferences::HasKey(PrefKeys::WallBG));
    EXPECT_EQ(ShopState(menu), "Appear");
    EXPECT_TRUE(menu.ShopPanel->activeSelf());
    EXPECT_EQ(HighlightedTile(menu.highlightedBgImage), "Background1");
    EXPECT_EQ(scene.Clicks(), clicks + 2);

    // The close control is the way out then.
    scene.Tap("CloseShopButton");
    scene.h().Advance(0.5);
    EXPECT_FALSE(menu.ShopPanel->activeSelf());
}

TEST(MenuShop, AChoiceNumberWithoutATileMovesNothing) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    for (int bad : {-1, 99}) {
        menu.setSelectedcCardBG(bad);
        menu.setSelectionBackground(bad);
        EXPECT_TRUE(scene.h().Logged("No choice tile " + std::to_string(bad) + " to highlight",
                                     engine::LogLevel::Error));
    }
    EXPECT_EQ(HighlightedTile(menu.highlightedCardImage), "CardBack0");
    EXPECT_EQ(Marked(menu.backGroundList), std::vector<std::string>{"Background0"});
}

TEST(MenuRate, RatingOpensTheStorePageAndLaterOpensNothing) {
    setenv("CARDIVO_STORE_PAGE_URL", "https://store.test/cardivo", 1);
    MenuTestScene scene;
    scene.Boot();
    unsetenv("CARDIVO_STORE_PAGE_URL");
    MenuManager& menu = scene.menu();
    EXPECT_FALSE(menu.RatePanel->activeSelf());

    scene.Tap("RateUsButton");
    EXPECT_TRUE(menu.RatePanel->activeSelf());
    scene.Tap("RateLaterButton");
    EXPECT_FALSE(menu.RatePanel->activeSelf());
    EXPECT_TRUE(scene.OpenedUrls().empty());

    Preferences::SetInt(PrefKeys::RateUs, 0);
    scene.Tap("RateUsButton");
    scene.Tap("RateNowButton");
    EXPECT_FALSE(menu.RatePanel->activeSelf());
    EXPECT_EQ(scene.OpenedUrls(), std::vector<std::string>{"https://store.test/cardivo"});
    EXPECT_EQ(Preferences::GetInt(PrefKeys::RateUs), 1);
    EXPECT_EQ(scene.Clicks(), 4);
}

// Back closes whatever panel shows over the menu, the newest first; on the bare menu it does
// nothing.
TEST(MenuBack, TheBackKeyClosesTheRatePanelThenTheShopAndThenNothing) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    scene.Tap("ShopButton");
    scene.h().Advance(0.5);
    ASSERT_TRUE(menu.ShopPanel->activeSelf());
    menu.OpenRateUsPanel();
    scene.h().Frame();
    ASSERT_TRUE(menu.RatePanel->activeSelf());
    const int clicks = scene.Clicks();

    scene.h().Back();
    EXPECT_FALSE(menu.RatePanel->activeSelf());
    EXPECT_TRUE(menu.ShopPanel->activeSelf()) << "one panel per press";
    scene.h().Back();
    scene.h().Advance(0.5);
    EXPECT_FALSE(menu.ShopPanel->activeSelf());
    EXPECT_EQ(scene.Clicks(), clicks + 2);
    scene.h().Back();
    scene.h().Advance(0.5);
    EXPECT_EQ(scene.Clicks(), clicks + 2);
    EXPECT_FALSE(menu.ShopPanel->activeSelf());
}

TEST(MenuLinks, EachLinkOpensItsAddressThroughTheBackend) {
    struct Link {
        const char* control;
        std::string url;
    };
    const Link links[] = {
        {"FacebookButton", online::addresses::SocialPage()},
        {"MoreGamesButton", online::addresses::HomePage()},
        {"SupportButton", "mailto:" + online::addresses::SupportMailbox() + "?subject=Cardivo"},
    };
    for (const Link& link : links) {
        MenuTestScene scene;
        scene.Boot();
        scene.Tap(link.control);
        EXPECT_EQ(scene.OpenedUrls(), std::vector<std::string>{link.url}) << link.control;
        EXPECT_EQ(scene.Clicks(), 1) << link.control;
    }
}

TEST(MenuPlay, PlayCoversTheMenuAndStartsOneTournamentMatch) {
    MenuTestScene scene;
    scene.Boot();
    MenuManager& menu = scene.menu();
    scene.Tap("PlayButton");
    menu.StartGame();  // a second press before the platform answers
    EXPECT_TRUE(menu.LoadingScreen->activeSelf());
    EXPECT_TRUE(scene.h().Logged("Starting a tournament match"));
    ASSERT_TRUE(scene.tournament().currentMatch());
    EXPECT_NE(engine::GameObject::Find(platform::TournamentScreens::kCover), nullptr);

    scene.h().Frame(2);
    EXPECT_NE(engine::GameObject::Find("GameStandIn"), nullptr);
    EXPECT_EQ(scene.tournament().store().LastMatches(5).size(), 1u);
}

TEST(MenuPlay, WithoutATournamentTheMenuStaysUsable) {
    MenuTestScene scene({}, false);
    scene.Boot();
    scene.Tap("PlayButton");
    EXPECT_TRUE(scene.h().Logged("No tournament to start a match in", engine::LogLevel::Error));
    EXPECT_FALSE(scene.menu().LoadingScreen->activeSelf());
    EXPECT_NE(engine::GameObject::Find("PlayButton"), nullptr);
}

}  // namespace

// The home screen is the one way a phone player has to the game's screens: each is a press away
// and BACK (or the back key) comes home again; the balance shows on the home screen itself.
TEST(HomeScreen, ReachesEveryScreenOfTheGameByPressesAndComesBack) {
    MenuTestScene scene;
    scene.Boot();
    struct Case {
        const char* control;
        const char* screen;
        bool backKey;
    };
    const Case cases[] = {
        // (the daily challenge needs the services: offline it stays home with a popup)
        {"SettingsButton", "SettingsScreen", true},
        {"StatisticButton", "StatisticScreen", false},
        {"TrophyButton", "TrophyScreen", true},
        {"InfoButton", "InfoScreen", false},
        {"CoinsButton", "CoinsMenuScreen", true},
    };
    for (const Case& c : cases) {
        scene.Tap(c.control);
        scene.h().Frame();
        const engine::GameObject* screen = engine::GameObject::Find(c.screen);
        ASSERT_NE(screen, nullptr) << c.control;
        EXPECT_TRUE(screen->activeInHierarchy()) << c.control;
        if (c.backKey) {
            scene.h().Back();
        } else {
            scene.Tap("BackButton");
        }
        scene.h().Frame();
        EXPECT_FALSE(screen->activeInHierarchy()) << c.control;
        EXPECT_NE(engine::GameObject::Find("PlayButton"), nullptr) << "home after " << c.control;
    }
    // Back on the home screen itself leaves it be.
    scene.h().Back();
    EXPECT_NE(engine::GameObject::Find("PlayButton"), nullptr);
    const engine::GameObject* coins = engine::GameObject::Find("CoinsButton");
    ASSERT_NE(coins, nullptr);
    const engine::GameObject* amount = coins->FindChild("Coins");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->FindChild("Amount")->GetComponent<engine::Text>()->text,
              std::to_string(GameData::Coins()));
}
