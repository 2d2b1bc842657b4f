// The settings: switches stored with their labels, the orientation cycle with the re-layout and
// rescale of the table, the volume sliders, the tutorial video's failure path, the help pages,
// the banner and the bonus object.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/widgets/Slider.h"
#include "kit/Dev_GameManager.h"
#include "match/MatchStart.h"
#include "data/Files.h"
#include "data/PreferenceKeys.h"
#include "kit/Banner.h"
#include "kit/Constants.h"
#include "kit/Dev_ScoreTextManager.h"
#include "screens/help/Info.h"
#include "sound/MusicManager.h"
#include "screens/settings/Settings.h"
#include "screens/hud/UI.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"
#include "engine/widgets/Text.h"
#include "tests/harness/SmallVideo.h"
#include "tests/match/MatchPlay.h"

using matchplay::Match;
using engine::ScreenOrientation;
using engine::Vector2;

namespace {

// What orientation changes: the screen, the spacings, every pile's place and size, and every
// card's size (a card's place follows its pile: see ExpectCardsInTheirPlaces).
struct TableShape {
    Vector2 screen;
    float spacings[3];
    std::vector<Vector2> places;
    std::vector<float> scales;

    static TableShape Now() {
        TableShape s;
        s.screen = engine::Engine::Current().backend().screenSize();
        s.spacings[0] = Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL;
        s.spacings[1] = Constants::CARDS_STACK_POSITION_DELTA_VERTICAL;
        s.spacings[2] = Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED;
        auto add = [&](const engine::RectTransform& r) {
            s.places.push_back(r.anchoredPosition);
            s.scales.push_back(r.localScale.x);
        };
        for (const auto& lane : FinalStack::Instance) add(lane->Rect());
        add(OpenedStack::Instance->Rect());
        add(ClosedStack::Instance->Rect());
        for (const auto& card : Card::cards)
            if (card) s.scales.push_back(card->rect->localScale.x);
        return s;
    }
    void ExpectNear(const TableShape& o, const std::string& when) const {
        EXPECT_EQ(screen, o.screen) << when;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(spacings[i], o.spacings[i], 1e-3) << when;
        ASSERT_EQ(places.size(), o.places.size()) << when;
        ASSERT_EQ(scales.size(), o.scales.size()) << when;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_NEAR(places[i].x, o.places[i].x, 1e-2) << when << " #" << i;
            EXPECT_NEAR(places[i].y, o.places[i].y, 1e-2) << when << " #" << i;
        }
        for (size_t i = 0; i < scales.size(); ++i)
            EXPECT_NEAR(scales[i], o.scales[i], 1e-4) << when << " #" << i;
    }
};

// Every card of the table sits where its pile puts it.
void ExpectCardsInTheirPlaces() {
    for (const auto& card : Card::cards) {
        if (!card || !card->cardsStack()) continue;
        if (card->cardsStack()->PlaceOf(*card) < 0) continue;
        Vector2 place = card->cardsStack()->GetCardPositionInStack(*card);
        EXPECT_NEAR(card->rect->anchoredPosition.x, place.x, 0.5f) << card->gameObject().name();
        EXPECT_NEAR(card->rect->anchoredPosition.y, place.y, 0.5f) << card->gameObject().name();
    }
}

// Where the switch leaves the player follows the match's rules: a record made when the panel
// closed after a switch replays with it closing, or its next taps would land on the panel.
TEST(Orientation, TheSettingsStayAfterASwitchUnlessTheMatchIsPlayedByTheFirstRules) {
    for (int rules : {matchstart::kRulesFirst, matchstart::kRulesSecond}) {
        Match m;
        matchstart::SetRules(rules);
        UI::ShowMenu(UI::Menu::Settings);
        Settings::Instance->SwitchOrientation();
        m.Play("settle\n");
        EXPECT_EQ(UI::menuCurrent,
                  rules == matchstart::kRulesFirst ? UI::Menu::Game : UI::Menu::Settings)
            << rules;
    }
}

TEST(Orientation, ThreePressesGoRoundToPortraitAndTheSecondOnlyChangesTheLabel) {
    Match m("10H AS 5C");
    m.Play("draw\ntap 0\nsettle\ndraw\nsettle\n");
    Settings& s = *Settings::Instance;
    const TableShape start = TableShape::Now();
    ASSERT_EQ(start.screen, (Vector2{1080, 1920}));

    s.SwitchOrientation();
    m.Play("settle\n");
    const TableShape landscape = TableShape::Now();
    EXPECT_EQ(s.orientationText->text, "Orientation: Landscape");
    EXPECT_EQ(landscape.screen, (Vector2{1920, 1080}));
    EXPECT_TRUE(s.isCardsSizeIncreased);
    const float wide = Constants::GetCardsScaleFactor(true);
    EXPECT_NEAR(landscape.spacings[1], 150 * wide, 1e-3);
    EXPECT_NEAR(ClosedStack::Instance->Rect().localScale.x, wide, 1e-5);
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Settings) << "the settings stay where the player chose";
    // The landscape table uses the width: the stock stands beside the lanes, over the waste.
    EXPECT_LT(ClosedStack::Instance->Rect().anchoredPosition.x,
              FinalStack::Instance[0]->Rect().anchoredPosition.x - 300);
    EXPECT_GT(ClosedStack::Instance->Rect().anchoredPosition.y,
              OpenedStack::Instance->Rect().anchoredPosition.y);
    ExpectCardsInTheirPlaces();

    s.SwitchOrientation();
    m.Play("settle\n");
    EXPECT_EQ(s.orientationText->text, "Orientation: Autorotation");
    TableShape::Now().ExpectNear(landscape, "autorotation on a desktop");

    s.SwitchOrientation();
    m.Play("settle\n");
    EXPECT_EQ(s.orientationText->text, "Orientation: Portrait");
    EXPECT_FALSE(s.isCardsSizeIncreased);
    TableShape::Now().ExpectNear(start, "back in portrait");
    ExpectCardsInTheirPlaces();
}

TEST(Orientation, BeforeAMatchOnlyThePilesAndSpacingsScale) {
    Match m;
    m.Play("settle\n");
    Game::state = Game::State::Empty;
    const float cardScale = Card::cards[0]->rect->localScale.x;
    Settings::Instance->SetOrientation(ScreenOrientation::LandscapeLeft);
    const float wide = Constants::GetCardsScaleFactor(true);
    EXPECT_NEAR(FinalStack::Instance[0]->Rect().localScale.x, wide, 1e-5);
    EXPECT_NEAR(Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL, 52 * wide, 1e-3);
    EXPECT_EQ(Card::cards[0]->rect->localScale.x, cardScale);
    // Repeated in the same orientation, nothing changes.
    Settings::Instance->ResizeCards();
    EXPECT_NEAR(FinalStack::Instance[0]->Rect().localScale.x, wide, 1e-5);
}

TEST(Orientation, TheScaleFactorFollowsOneFrameLater) {
    Match m;
    m.Play("settle\n");
    ASSERT_FLOAT_EQ(Constants::SCREEN_SCALE_FACTOR, 1.0f);
    // The canvas's reference turns with the screen, so a turn keeps the factor; a stale value
    // shows that it is read again, one frame later.
    Constants::SCREEN_SCALE_FACTOR = 0.25f;
    Settings::Instance->SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_FLOAT_EQ(Constants::SCREEN_SCALE_FACTOR, 0.25f) << "the frame of the change";
    m.session().Frame();
    EXPECT_FLOAT_EQ(Constants::SCREEN_SCALE_FACTOR, 1.0f);
}

TEST(Orientation, CardsInMotionLandInTheNewLayout) {
    Match m("10H AS 5C 9D");
    m.Play("draw\ntap 1\nsettle\ndraw\n");
    // The waste card is gliding, and the next one leaves the stock.
    m.session().Draw();
    m.session().TapLane(2);
    bool moving = false;
    for (const auto& card : Card::cards) moving = moving || (card && card->isMoving);
    ASSERT_TRUE(moving);
    Settings::Instance->SwitchOrientation();
    m.Play("settle\n");
    ExpectCardsInTheirPlaces();
    Settings::Instance->SwitchOrientation();
    Settings::Instance->SwitchOrientation();
    UI::ShowMenu(UI::Menu::Game);  // the settings stay open after a switch
    m.Play("settle\ndraw\ntap 0\nsettle\n");
    ExpectCardsInTheirPlaces();
    EXPECT_EQ(Game::Steps(), 3);
}

TEST(Orientation, AutorotationFollowsADeviceThatReportsHowItIsHeld) {
    Match m;
    m.Play("settle\n");
    auto& backend = static_cast<engine::HeadlessBackend&>(m.session().engine().backend());
    backend.SetDeviceOrientation(ScreenOrientation::LandscapeRight);
    Settings& s = *Settings::Instance;
    s.SwitchOrientation();  // landscape
    s.SwitchOrientation();  // autorotation: the device is sideways, the screen stays
    m.Play("wait 0.5\n");
    EXPECT_EQ(backend.screenSize(), (Vector2{1920, 1080}));
    backend.SetDeviceOrientation(ScreenOrientation::Portrait);
    m.Play("wait 0.2\n");
    EXPECT_EQ(backend.screenSize(), (Vector2{1080, 1920}));
    EXPECT_FALSE(s.isCardsSizeIncreased);
    // It rests 3 seconds after a change.
    backend.SetDeviceOrientation(ScreenOrientation::LandscapeLeft);
    m.Play("wait 2\n");
    EXPECT_EQ(backend.screenSize(), (Vector2{1080, 1920}));
    m.Play("wait 1.5\n");
    EXPECT_EQ(backend.screenSize(), (Vector2{1920, 1080}));
    // Leaving autorotation stops the following.
    s.SwitchOrientation();
    backend.SetDeviceOrientation(ScreenOrientation::LandscapeLeft);
    m.Play("wait 4\n");
    EXPECT_EQ(backend.screenSize(), (Vector2{1080, 1920}));
}

TEST(SettingsSwitches, EachToggledTwiceLeavesFlagLabelAndStoreAsTheyWere) {
    Match m;
    Settings& s = *Settings::Instance;
    struct Case {
        const char* name;
        std::function<void()> toggle;
        std::function<std::string()> label;
        std::function<std::string()> stored;
    };
    const Case cases[] = {
        {"vegas", [&] { s.SwitchVegasMode(); }, [&] { return s.isVegasModeText->text; },
         [] { return Files::ReadParam(Files::Param::IsVegasMode); }},
        {"draw three", [&] { s.SwitchDrawThree(); }, [&] { return s.isDrawThreeText->text; },
         [] { return Files::ReadParam(Files::Param::IsDrawThree); }},
        {"four colours", [&] { s.SwitchFourColourDeck(); },
         [&] { return s.fourColourText->text; },
         [] { return std::to_string(engine::Preferences::GetInt(PrefKeys::FourColourDeck)); }},
    };
    for (const Case& c : cases) {
        c.toggle();
        const std::string label = c.label(), stored = c.stored();
        c.toggle();
        c.toggle();
        EXPECT_EQ(c.label(), label) << c.name;
        EXPECT_EQ(c.stored(), stored) << c.name;
    }
    // A first start's loader switched Vegas on; three toggles leave it off.
    EXPECT_EQ(s.isVegasModeText->text, "Vegas Mode Off");
    EXPECT_FALSE(s.IsVegasMode());
    EXPECT_EQ(Files::ReadParam(Files::Param::IsVegasMode), "0");
    EXPECT_EQ(s.isDrawThreeText->text, "Draw 3 Off");
    EXPECT_TRUE(Settings::IsFourColourDeck());
}

TEST(SettingsSwitches, TheFourColourDeckRepaintsTheFaceUpCards) {
    Match m("QC 3S");
    m.Play("draw\ntap 0\nsettle\n");
    Card* queen = FinalStack::Instance[0]->GetLastCard();
    const auto* twoColour = queen->image->sprite.get();
    Settings::Instance->SwitchFourColourDeck();
    EXPECT_NE(queen->image->sprite.get(), twoColour);
    EXPECT_EQ(queen->image->sprite, m.game().cardsSprites[CardData::FaceIndex(
                                        CardData::Number::Queen, CardData::Suit::Clubs)]);
    Settings::Instance->SwitchFourColourDeck();
    EXPECT_EQ(queen->image->sprite.get(), twoColour);
}

TEST(SettingsPanel, SlidersStoreTheVolumesAndTheOpenPanelHoldsTheClocks) {
    Match m;
    m.Play("wait 2.5\n");
    UI::ShowMenu(UI::Menu::Settings);
    auto* dev = m.session().engine().FindObjectOfType<Dev_GameManager>();
    EXPECT_TRUE(dev->isPaused);
    auto* slider = engine::GameObject::Find("MusicSlider")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), engine::Preferences::GetFloat(PrefKeys::MusicVolume))
        << "the slider shows what is heard";
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat(PrefKeys::MusicVolume), 0.25f);
    auto* effects = engine::GameObject::Find("EffectsSlider")->GetComponent<engine::Slider>();
    effects->SetValue(0);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat(PrefKeys::SoundEffectVolume), 0);
    const float clock = m.game().TimeAttackTime();
    m.Play("wait 1\n");
    EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), clock);
    UI::ShowMenu(UI::Menu::Game);
    EXPECT_FALSE(dev->isPaused);
    m.Play("wait 1\n");
    EXPECT_LT(m.game().TimeAttackTime(), clock);
    UI::ShowMenu(UI::Menu::Settings);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f) << "a stored volume stays the player's";
}

TEST(TutorialVideo, AMissingFileNeverStartsAndTheCloseButtonStillCloses) {
    Match m;
    Settings& s = *Settings::Instance;
    s.ShowTutorial();
    m.Play("wait 0.5\n");
    ASSERT_TRUE(s.closeVideoButton);
    EXPECT_TRUE(s.closeVideoButton->gameObject().activeInHierarchy());
    ASSERT_TRUE(s.videoPlayer);
    EXPECT_FALSE(s.videoPlayer->isPlaying());
    EXPECT_NE(UI::menuCurrent, UI::Menu::Main);
    engine::Ref<engine::GameObject> video(&s.videoPlayer->gameObject());
    engine::GameObject* status = video->FindChild("Status");
    ASSERT_TRUE(status && status->GetComponent<engine::Text>());
    const std::string& caption = status->GetComponent<engine::Text>()->text;
    // The failed fetch before it comes back from the transport's own thread.
    for (int i = 0; i < 200 && caption != "THE VIDEO CANNOT BE SHOWN"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m.Play("wait 0.05\n");
    }
    EXPECT_EQ(caption, "THE VIDEO CANNOT BE SHOWN") << "the cover says why nothing plays";
    m.session().PressNamed("CloseVideo");
    m.Play("wait 0.1\n");
    EXPECT_FALSE(s.closeVideoButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(video) << "the video object is destroyed";
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Settings) << "back where the video was chosen";
}

// The tutorial video in the data folder plays over the hidden screens with its sound; it
// closes at its end by itself, or at once with CLOSE.
TEST(TutorialVideo, PlaysWithSoundAndClosesAtItsEndOrWithClose) {
    for (const bool pressClose : {false, true}) {
        SCOPED_TRACE(pressClose ? "CLOSE pressed" : "to the end");
        Match m;
        std::filesystem::create_directories(Constants::RESOURCES_PATH + "/Resources");
        harness::WriteSmallVideo(Constants::RESOURCES_PATH + "/Resources/Tutorial.mp4", 30);
        Settings& s = *Settings::Instance;
        ASSERT_TRUE(MusicManager::Instance);
        auto* source = MusicManager::Instance->gameObject().GetComponent<engine::AudioSource>();
        ASSERT_TRUE(source);
        engine::AudioSource& music = *source;
        ASSERT_TRUE(music.isPlaying());
        m.Play("wait 2.5\n");  // the match's clock runs
        s.ShowTutorial();
        m.Play("wait 0.25\n");
        const float clock = m.game().TimeAttackTime();
        EXPECT_FALSE(music.isPlaying()) << "the game's music waits for the video";
        ASSERT_TRUE(s.videoPlayer);
        EXPECT_TRUE(s.videoPlayer->isPlaying());
        ASSERT_TRUE(s.audioSource);
        EXPECT_TRUE(s.audioSource->isPlaying());
        EXPECT_NE(s.videoPlayer->targetImage->sprite, nullptr);
        engine::Ref<engine::GameObject> video(&s.videoPlayer->gameObject());
        EXPECT_TRUE(s.closeVideoButton->gameObject().activeInHierarchy());
        for (const auto& panel : UI::Instance->menus) {
            if (panel) {
                EXPECT_FALSE(panel->activeSelf()) << panel->name() << " under the video";
            }
        }
        m.Play("wait 0.5\n");
        EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), clock) << "the match waits for the video";
        if (pressClose) {
            m.session().PressNamed("CloseVideo");
            m.Play("wait 0.1\n");
        } else {
            ASSERT_TRUE(s.videoPlayer) << "still playing";
            EXPECT_TRUE(s.videoPlayer->isPlaying());
            m.Play("wait 0.5\n");
        }
        EXPECT_FALSE(s.videoPlayer);
        EXPECT_FALSE(video) << "the video object is destroyed";
        EXPECT_FALSE(s.closeVideoButton->gameObject().activeInHierarchy());
        EXPECT_EQ(UI::menuCurrent, UI::Menu::Settings) << "back where the video was chosen";
        EXPECT_TRUE(music.isPlaying());
        UI::ShowMenu(UI::Menu::Game);
        m.Play("wait 1\n");
        EXPECT_LT(m.game().TimeAttackTime(), clock) << "and goes on after it";
    }
}

TEST(HelpPages, EachTextOpensOnThePageAndAnUnknownOneKeepsThePreviousText) {
    Match m;
    UI::ShowMenu(UI::Menu::Info);
    Info* info = engine::GameObject::Find("InfoScreen")->GetComponent<Info>();
    struct Case {
        int id;
        std::string expected;
    };
    const Case cases[] = {{0, Info::RulesText()}, {1, Info::WhatsNewText()},
                          {2, Info::FaqText()}, {5, Info::FaqText()}};
    for (const Case& c : cases) {
        info->OpenInfo(c.id);
        EXPECT_EQ(UI::menuCurrent, UI::Menu::InfoPage) << c.id;
        EXPECT_EQ(info->fullInfoText->text, c.expected) << c.id;
    }
    for (const char* topic : {"21", "five cards", "Sevens", "streak", "busts", "Stay", "180",
                              "final score"})
        EXPECT_NE(Info::RulesText().find(topic), std::string::npos) << topic;
    info->SendMail();
    auto& backend = static_cast<engine::HeadlessBackend&>(m.session().engine().backend());
    ASSERT_FALSE(backend.openedUrls().empty());
    EXPECT_EQ(backend.openedUrls().back().rfind("mailto:", 0), 0u);
    EXPECT_NE(backend.openedUrls().back().find("?subject=Cardivo"), std::string::npos);
}

TEST(Banner, ItSlidesInRestsSlidesOutAndParksItselfAndTheBonusObjectShowsAgain) {
    Match m;
    engine::GameObject* banner = engine::GameObject::Create("Banner", nullptr);
    banner->SetActive(false);
    banner->rectTransform().anchoredPosition = {-AnimTrigger::kOutX, AnimTrigger::kParkedY};
    banner->AddComponent<AnimTrigger>();
    banner->SetActive(true);
    m.Play("wait 1.02\n");
    EXPECT_NEAR(banner->rectTransform().anchoredPosition.x, 0, 1e-3);
    EXPECT_FLOAT_EQ(banner->rectTransform().anchoredPosition.y, AnimTrigger::kParkedY);
    m.Play("wait 2.5\n");
    EXPECT_GT(banner->rectTransform().anchoredPosition.x, 100) << "on its way out";
    m.Play("wait 0.6\n");
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(banner->rectTransform().anchoredPosition,
              (Vector2{-AnimTrigger::kOutX, AnimTrigger::kParkedY}));

    auto* bonus = engine::GameObject::Create("Bonus", nullptr)->AddComponent<BonusSrike>();
    bonus->HideObject();
    bonus->ShowObject();
    EXPECT_TRUE(bonus->gameObject().activeSelf());
}

TEST(ScoreText, EnablingGivesTheScoreColourFullyOpaque) {
    Match m;
    auto* dev = m.session().engine().FindObjectOfType<Dev_GameManager>();
    dev->scoreTextColor = {0.2f, 0.4f, 0.6f, 0.1f};
    engine::GameObject* o = engine::GameObject::Create("ScoreLine", nullptr);
    o->SetActive(false);
    auto* text = o->AddComponent<engine::Text>();
    text->color = {1, 1, 1, 0};
    o->AddComponent<Dev_ScoreTextManager>();
    o->SetActive(true);
    EXPECT_EQ(text->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(engine::Log::Contains("<color=green>Resetting alpha value</color>"));
}

}  // namespace
