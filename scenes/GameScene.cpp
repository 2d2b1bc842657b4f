#include "scenes/GameScene.h"

#include "engine/widgets/Animator.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/EventTrigger.h"
#include "kit/Dev_GameManager.h"
#include "match/Game.h"
#include "match/MatchStart.h"
#include "kit/RoutinesManager.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "kit/Constants.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"
#include "sound/Volumes.h"
#include "scenes/GameScreens.h"
#include "scenes/LaneClear.h"
#include "scenes/SceneKit.h"
#include "scenes/SplashObjects.h"
#include "scenes/StoredModes.h"
#include "scenes/TableOverlays.h"
#include "scenes/TableLayout.h"
#include "assets/TableArt.h"
#include "assets/Theme.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/FinalStackParent.h"
#include "table/GameLogic.h"
#include "table/OpenedStack.h"

namespace scenes {

namespace L = layout;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// A lane is two objects at one place: the slot, which holds the FinalStack, its tap area and its
// highlight, and a container for the cards, which the animator moves or fades as a whole. The id
// picks the lane's position, total text and STAY button, so it must be 0, 1 or 2.
void BuildLane(int id, GameObject* table, GameObject* hud, Game& game, UI& ui) {
    float x = L::kLaneX[id];
    GameObject* slot = Node("FinalStack" + std::to_string(id), table, {x, L::kLaneTop}, L::kCardSize);
    // With the pivot in the middle of the top edge, the position names the lane's top, and the
    // lane extends downwards from there. The container below needs the same pivot to line up with
    // the slot.
    slot->rectTransform().pivot = {0.5f, 1};
    AddImage(slot, Color::White())->sprite = theme::LaneSlot();
    slot->AddComponent<engine::EventTrigger>();

    GameObject* container = Node("LaneContainer" + std::to_string(id), table, {x, L::kLaneTop},
                                 L::kCardSize);
    container->rectTransform().pivot = {0.5f, 1};
    auto* animator = container->AddComponent<engine::Animator>();
    // Idle has an empty clip, so a resting lane plays nothing. Success and Fail are entered by the
    // triggers of the same names and fall back to Idle when they end.
    animator->AddState("Idle", std::make_shared<engine::AnimationClip>());
    AddClearEffects(container);
    animator->AddState("Success", LaneClearClip("Success", id, false), "Idle");
    animator->AddState("Fail", LaneClearClip("Fail", id, true), "Idle");
    animator->AddTrigger("Success", "Success");
    animator->AddTrigger("Fail", "Fail");
    container->AddComponent<FinalStackParent>()->animator = animator;

    auto* lane = slot->AddComponent<FinalStack>();
    lane->id = id;
    lane->rectPositionPortrait = {x, L::kLaneTop};
    lane->rectPositionAlbum = {x * 1.6f, L::kLaneTop - 160};
    lane->GlobalAnchorPosition = {x, L::kAmountY};
    // The stack and the FinalStackParent share this one animator, which sits on the container, so
    // cards must be put under the container for the clear animations to carry them along.
    lane->AnimationCardParent = &container->rectTransform();
    lane->animator = animator;
    GameObject* tapArea = Node("TapArea" + std::to_string(id), slot, {0, 0}, L::kCardSize);
    AddImage(tapArea, Color::Clear());
    lane->tapArea = &tapArea->rectTransform();
    // The margin counts twice because the centred frame sticks out on both sides of the card: a
    // margin of 10 would make it 20 wider and 20 higher than the card.
    const float glowMargin = 2.0f * art::kHighlightMargin;
    lane->dropHighlight = Node("DropHighlight" + std::to_string(id), slot, {0, 0},
                               L::kCardSize + Vector2{glowMargin, glowMargin});
    AddImage(lane->dropHighlight.get(), Color::White(), false)->sprite = theme::HighlightFrame();
    lane->dropHighlight->SetActive(false);

    // The object's name counts from 1 while the id counts from 0, so lane 0 is Stack1Txt. The
    // label belongs to the HUD, not to the slot, so animating the lane leaves it alone.
    GameObject* label = Node("Stack" + std::to_string(id + 1) + "Txt", hud,
                             {x, L::kLaneTop + 60}, {240, 70});
    engine::Text* total = AddText(label, "0", 54, theme::kLabel);
    total->bold = true;
    Outline(total);
    (id == 0 ? game.Stack1Txt : id == 1 ? game.Stack2Txt : game.Stack3Txt) = total;

    engine::Button* stay = LabelledButton("Stay" + std::to_string(id), hud,
                                          {x, L::kStayButtonsY}, L::kStayButtonSize, "STAY",
                                          theme::kStay);
    // White under the tint, so that a disabled STAY turns a frosted pale grey that stands out
    // from every cloth (the blue at half strength was lost on the blue one).
    stay->gameObject().GetComponent<engine::Image>()->color = Color::White();
    stay->normalColor = theme::kStay;
    stay->disabledColor = theme::kStayDisabled;
    // STAY starts disabled, and whatever makes a lane collapsible has to enable it through
    // ui.stay.
    stay->SetInteractable(false);
    // The id is captured by value because the handler outlives this call; a reference to the
    // parameter would dangle by the time of the click.
    stay->onClick += [id] {
        if (UI::Instance) UI::Instance->CollapseStack(id);
    };
    ui.stay[static_cast<size_t>(id)] = stay;
}

// A popup stays active but has zero scale, so it is invisible until its scale is raised. Setting
// it active is not enough to show it.
GameObject* Popup(const std::string& name, GameObject* parent, Vector2 size,
                  std::shared_ptr<const engine::Sprite> picture) {
    GameObject* o = Node(name, parent, {0, L::kEffectsY}, size);
    AddImage(o, Color::White(), false)->sprite = std::move(picture);
    o->rectTransform().localScale = {0, 0, 0};
    return o;
}

// The text is a child of the picture, so its size on screen is its own scale times the picture's.
// It also starts inactive: showing it takes a visible parent, an active object and a scale above
// zero.
engine::Text* PopupText(const std::string& name, GameObject* image, Vector2 rest,
                        const std::string& text, float scale) {
    GameObject* o = Node(name, image, rest, {400, 90});
    engine::Text* t = AddText(o, text, 72);
    t->bold = true;
    Outline(t);
    o->rectTransform().localScale = {scale, scale, scale};
    o->SetActive(false);
    return t;
}

void BuildEffects(GameObject* controller, Game& game) {
    // The popups rise over the lane they report, below its total, which stays in view.
    GameObject* root = Node("Popups", controller, {0, L::kPopupsShift}, {0, 0});
    GameObject* twentyOne = Popup("TwentyOneImg", root, {300, 200}, theme::TwentyOnePopup());
    GameObject* shine = Node("Shine", twentyOne, {110, 60}, {90, 90});
    AddImage(shine, Color::White(), false)->sprite = theme::Sparkle();
    shine->SetActive(false);
    game.TwentyOneImg = twentyOne->GetComponent<engine::Image>();

    GameObject* bonus = Popup("BonusImageSrc", root, {420, 220}, theme::FiveCardPopup());
    // One popup serves both bonuses. It opens with the five-card picture, and the game keeps both
    // pictures so that the image can be switched.
    game.FivecardsTwentyOne = theme::FiveCardPopup();
    game.TrippleSeven = theme::ThreeSevensPopup();
    game.BonusImageSrc = bonus->GetComponent<engine::Image>();
    game.BonusText = PopupText("BonusText", bonus, {0, -180}, "", 1);

    // The five streak popups rest at the same spot, 240 above the popups' root, replacing the
    // height that Popup gave them. Their texts start at scale 0, unlike the other popup texts, so
    // each text has to be scaled up separately from its picture.
    for (size_t k = 0; k < 5; ++k) {
        GameObject* streak = Popup("StreakImageSrc" + std::to_string(k), root, {360, 160},
                                   theme::StreakPopup());
        streak->rectTransform().anchoredPosition = {0, 240};
        game.StreakImageSrc[k] = streak->GetComponent<engine::Image>();
        game.StreakText[k] = PopupText("StreakText" + std::to_string(k), streak, {0, -150}, "", 0);
    }
    // The index here is the lane's id. The stay pictures move to their lane's x, while the stay
    // bonus pictures keep the centred position that Popup gave them.
    for (size_t k = 0; k < 3; ++k) {
        GameObject* stay =
            Popup("StayImg" + std::to_string(k), root, {240, 120}, theme::StayPopup());
        stay->rectTransform().anchoredPosition = {L::kLaneX[k], 0};
        game.StayImg[k] = stay->GetComponent<engine::Image>();
        game.StayText[k] = PopupText("StayText" + std::to_string(k), stay, {0, -100}, "", 1);

        GameObject* stayBonus = Popup("StayBonusImageSrc" + std::to_string(k), root, {300, 180},
                                      theme::StayBonusPopup());
        game.StayBonusImageSrc[k] = stayBonus->GetComponent<engine::Image>();
        game.StayBonusText[k] =
            PopupText("StayBonusText" + std::to_string(k), stayBonus, {0, -180}, "+800", 1);
    }
    GameObject* oops = Popup("OopsImg", root, {300, 200}, theme::OopsPopup());
    GameObject* sting = Node("Sting", oops, {-110, 60}, {90, 90});
    AddImage(sting, Color::White(), false)->sprite = theme::Sparkle();
    sting->SetActive(false);
    game.OopsImg = oops->GetComponent<engine::Image>();

    // Placed directly under the controller and not under the popups' root, so kPopupsShift does
    // not offset the flying score.
    GameObject* flying = Node("ScoreAnimTxt", controller, {}, {400, 100});
    game.ScoreAnimTxt = AddText(flying, "", 80, theme::kGreen);
    game.ScoreAnimTxt->bold = true;
    Outline(game.ScoreAnimTxt.get());
    flying->SetActive(false);
}

// Banners wait out of sight to the left: 1000 wide and centred at -1300, they end at -800. They
// are inactive too, so showing one means activating it as well as moving it in.
GameObject* Banner(const std::string& name, GameObject* root,
                   std::shared_ptr<const engine::Sprite> picture) {
    GameObject* o = Node(name, root, {-1300, 200}, {1000, 260});
    AddImage(o, Color::White(), false)->sprite = std::move(picture);
    o->SetActive(false);
    return o;
}

// A full-screen sheet that starts inactive. With a clear color it is an unseen touch blocker, with
// a shade it also dims what lies beneath.
GameObject* Cover(const std::string& name, GameObject* root, Color color) {
    GameObject* o = FullScreen(name, root);
    AddImage(o, color);
    o->SetActive(false);
    return o;
}

// One of the HUD's three numbers with its caption above it.
engine::Text* HudNumber(GameObject* root, const std::string& name, float x,
                        const std::string& caption, const std::string& value, int fontSize) {
    engine::Text* label = AddText(Node(name + "Caption", root, {x, L::kHudY + 72}, {300, 48}),
                                  caption, 34, theme::kCaption);
    label->bold = true;
    Outline(label);
    engine::Text* number = AddText(Node(name, root, {x, L::kHudY}, {300, 100}), value, fontSize);
    Outline(number);
    return number;
}

void BuildHud(GameObject* root, Game& game) {
    game.timeText = HudNumber(root, "TimeText", -380, "TIME", "3:00", 64);
    game.ScoreValueTxt = HudNumber(root, "ScoreValueTxt", 0, "SCORE", "0", 80);
    game.ScoreValueTxt->bold = true;
    game.stepsText = HudNumber(root, "StepsText", 380, "PLAYED", "0", 64);
    // Just under the digits: the amounts melt up into them from there.
    game.scoreTargetAnchor =
        &Node("ScoreTarget", root, {0, L::kHudY - L::kLandingDrop})->rectTransform();
    game.timeTargetAnchor =
        &Node("TimeTarget", root, {-380, L::kHudY - L::kLandingDrop})->rectTransform();
    // Dark with a light label, so that it stands out on every cloth, the red one too.
    engine::Button* end = LabelledButton("EndMatch", root, L::kEndButton, L::kEndButtonSize,
                                         "END", theme::kEndButton);
    if (auto* label = end->gameObject().FindChild("Label")) {
        if (auto* text = label->GetComponent<engine::Text>()) {
            text->color = theme::kEndLabel;
            text->bold = true;
        }
    }
    end->onClick += [] {
        if (Game::Instance) Game::Instance->ExitGame();
    };
    // Does what the back key does on the table: the menu over it, with the clock held.
    engine::Button* menu = LabelledButton("MenuButton", root, L::kMenuButton, L::kMenuButtonSize,
                                          "MENU", theme::kEndButton);
    if (auto* label = menu->gameObject().FindChild("Label"))
        if (auto* text = label->GetComponent<engine::Text>()) text->bold = true;
    menu->onClick += [] { UI::ShowMenu(UI::Menu::Main); };
    // A practice match says so on the table: its score stays on this device.
    engine::Text* practice = AddText(Node("PracticeBadge", root, L::kPracticeBadge, {440, 70}),
                                     "PRACTICE", 48, theme::kGold);
    practice->bold = true;
    Outline(practice);
    practice->gameObject().SetActive(matchstart::IsPractice());
}

// The template stays inactive so that it does not appear on the canvas as a card of its own. A
// copy made from it has to be activated, and its shadow separately, since the shadow is inactive
// in its own right.
GameObject* BuildCardTemplate(GameObject* root) {
    GameObject* card = Node("CardTemplate", root, {}, L::kCardSize);
    AddImage(card, Color::White());
    card->AddComponent<engine::EventTrigger>();
    GameObject* shadow = Node("shadow", card, {8, -10}, L::kCardSize);
    // Children draw over their parent, so the shadow stays a clear marker of the lifted card
    // until shadows can be drawn beneath their card.
    AddImage(shadow, Color::Clear(), false);
    shadow->SetActive(false);
    shadow->SetAsFirstSibling();
    auto* c = card->AddComponent<Card>();
    c->shadow = shadow;
    card->SetActive(false);
    return card;
}

// Music, short loops, effects and clicks each get their own AudioSource, so changing the clip or
// volume of one leaves the others as they were. Score and bonus share one clip.
void BuildAudio(GameObject* root, Game& game) {
    GameObject* musicObject = Node("MusicManager", root);
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->clip = theme::MusicClip();
    music->loop = true;
    music->playOnAwake = true;
    music->SetVolume(volumes::Music());
    auto* manager = musicObject->AddComponent<MusicManager>();
    manager->ShortAudioSource = Node("LoopSource", root)->AddComponent<engine::AudioSource>();
    manager->sfxArray = theme::EffectClips();

    GameObject* soundObject = Node("SoundManager", root);
    auto* effects = soundObject->AddComponent<engine::AudioSource>();
    auto* sound = soundObject->AddComponent<Dev_SoundManager>();
    sound->aSource = effects;
    sound->clickAudioSource = Node("ClickSource", root)->AddComponent<engine::AudioSource>();
    sound->buttonClickSound = theme::ClickClip();
    sound->scoreSound = sound->bonusSound = theme::ScoreClip();
    sound->highScoreSound = theme::HighScoreClip();
    game.soundManager = sound;
}

}  // namespace

void BuildGameScene(engine::Scene&) {
    matchstart::OnGameSceneBuilding();
    GameObject* canvas = FullScreen("Canvas", nullptr);
    GameObject* services = Node("Services", canvas);
    services->AddComponent<Technical>();
    services->AddComponent<Constants>();
    services->AddComponent<Files>();
    ConnectStoredModes(*services->AddComponent<GameData>());
    services->AddComponent<GameLogic>();
    services->AddComponent<RoutinesManager>();
    services->AddComponent<Dev_GameManager>();
    BuildOnlineServices(services);

    GameObject* background = FullScreen("GameBgSuit", canvas);
    AddImage(background, Color::White(), false)->sprite = theme::Backgrounds().front();
    // A bought background, over the built-in one once it is shown.
    GameObject* bought = FullScreen("BackgroundImage", background);
    engine::Image* boughtImage = AddImage(bought, Color::White(), false);
    bought->SetActive(false);

    GameObject* table = FullScreen("Table", canvas);
    GameObject* hud = FullScreen("Hud", canvas);
    GameObject* gameObject = FullScreen("Game", canvas);
    GameObject* ui = FullScreen("UI", canvas);
    auto* uiComponent = ui->AddComponent<UI>();
    auto* game = gameObject->AddComponent<Game>();
    game->GameBgSuit = background;
    game->backgroundImage = boughtImage;

    GameObject* stockObject = Node("ClosedStack", table, L::kStock, L::kCardSize);
    AddImage(stockObject, Color::White(), false)->sprite = theme::StockEnabled();
    auto* stock = stockObject->AddComponent<ClosedStack>();
    stock->enabledStack = theme::StockEnabled();
    stock->blockedStack = theme::StockBlocked();
    stock->rectPositionPortrait = L::kStock;
    stock->RemainingCardText =
        AddText(Node("RemainingCardText", hud, {L::kStock.x, L::kStock.y - 220}, {240, 70}), "52",
                48, theme::kLabel);
    GameObject* wasteObject = Node("OpenedStack", table, L::kWaste, L::kCardSize);
    AddImage(wasteObject, Color::White(), false)->sprite = theme::LaneSlot();
    auto* waste = wasteObject->AddComponent<OpenedStack>();
    waste->rectPositionPortrait = L::kWaste;
    for (int id = 0; id < 3; ++id) BuildLane(id, table, hud, *game, *uiComponent);

    GameObject* cards = FullScreen("Cards", canvas);
    cards->SetAsLastSibling();
    gameObject->SetAsLastSibling();  // effects fly above the cards
    game->cardTemplate = BuildCardTemplate(canvas);
    BuildHud(hud, *game);
    BuildEffects(gameObject, *game);
    game->TimesUpImg = &Banner("TimesUpImg", gameObject, theme::TimesUpBanner())->rectTransform();
    game->GameCompleteImg =
        &Banner("GameCompleteImg", gameObject, theme::CompletedBanner())->rectTransform();
    game->TouchBlocker = Cover("TouchBlocker", gameObject, Color::Clear());
    BuildTutorialScreen(gameObject, *game);
    BuildInGameTutorial(gameObject, *game, *waste);
    BuildPauseMenu(gameObject, *game);
    ui->SetAsLastSibling();
    BuildScreens(canvas, ui, hud, *uiComponent);
    // Over the finish popup too, since the report is made from there.
    game->LoadingScreen = Cover("LoadingScreen", canvas, theme::kShade);
    BuildAudio(canvas, *game);
    game->cardsSprites = theme::CardFaces();
    game->CardBG = theme::CardBacks();
    game->GameBG = theme::Backgrounds();
    BuildSplash(canvas);
}

}  // namespace scenes
