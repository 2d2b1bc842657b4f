// The settings panel (switches, volumes, legal links, the tutorial video) and what orientation
// needs from the scene: each pile's and each table control's place in landscape.
#include <string>
#include <vector>

#include "assets/Theme.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/VideoPlayer.h"
#include "match/Game.h"
#include "data/Addresses.h"
#include "kit/Anchors.h"
#include "kit/Banner.h"
#include "kit/Constants.h"
#include "screens/settings/Dev_GameUIManager.h"
#include "sound/MusicManager.h"
#include "screens/settings/Settings.h"
#include "kit/Templates.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"
#include "scenes/TableLayout.h"
#include "table/CardsStack.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using Menu = UI::Menu;

namespace {

// The landscape table, on the 1920 x 1080 canvas: the lanes across the middle with their totals
// above and their Stay buttons below, the stock over the waste on the left, the score, clock and
// steps with END on the right. The cards shrink to fit the lanes into 1080 units of height (they
// keep their size on the screen: the canvas unit is larger); the controls and numbers keep their
// portrait size, so every control stays at least 120 units, 48 dp, each way.
const float kCards = Constants::GetCardsScaleFactor(true);
constexpr float kLaneXLandscape[3] = {-310, 0, 310};
constexpr float kLaneTopLandscape = 400;
constexpr Vector2 kStockLandscape{-720, 170};
constexpr Vector2 kWasteLandscape{-720, -260};
constexpr float kSideX = 720;
constexpr float kStayYLandscape = -465;
// The lanes' effects keep their place over the lanes, which lie this much lower.
constexpr float kLaneDrop = kLaneTopLandscape - layout::kLaneTop;
// The first-play hand glides in portrait units to the portrait lanes' x (+-320); its track is
// scaled so that those glides end over the landscape lanes, through the middle of their first
// cards.
constexpr float kHandScale = kLaneXLandscape[2] / layout::kLaneX[2];
const float kHandTrackYLandscape = kLaneTopLandscape - layout::kCardSize.y * kCards / 2;

constexpr Color kVideoGreen{0.16f, 0.58f, 0.32f, 1};

struct Place {
    const char* root;
    const char* name;
    Vector2 landscape;
    float scale = 1;  // of its portrait size, in landscape
};

std::vector<Place> TablePlaces() {
    const float hudTop = 340;  // the score's digits; the clock and the steps below them
    return {
        {"Hud", "Stack1Txt", {kLaneXLandscape[0], kLaneTopLandscape + 55}},
        {"Hud", "Stack2Txt", {kLaneXLandscape[1], kLaneTopLandscape + 55}},
        {"Hud", "Stack3Txt", {kLaneXLandscape[2], kLaneTopLandscape + 55}},
        {"Hud", "Stay0", {kLaneXLandscape[0], kStayYLandscape}},
        {"Hud", "Stay1", {kLaneXLandscape[1], kStayYLandscape}},
        {"Hud", "Stay2", {kLaneXLandscape[2], kStayYLandscape}},
        {"Hud",
         "RemainingCardText",
         {kStockLandscape.x, kStockLandscape.y - layout::kCardSize.y * kCards / 2 - 50}},
        {"Hud", "ScoreValueTxtCaption", {kSideX, hudTop + 72}},
        {"Hud", "ScoreValueTxt", {kSideX, hudTop}},
        {"Hud", "ScoreTarget", {kSideX, hudTop - layout::kLandingDrop}},
        {"Hud", "TimeTextCaption", {kSideX, hudTop - 180 + 72}},
        {"Hud", "TimeText", {kSideX, hudTop - 180}},
        {"Hud", "TimeTarget", {kSideX, hudTop - 180 - layout::kLandingDrop}},
        {"Hud", "StepsTextCaption", {kSideX, hudTop - 360 + 72}},
        {"Hud", "StepsText", {kSideX, hudTop - 360}},
        {"Hud", "EndMatch", {kSideX, -190}},
        {"Hud", "MenuButton", {kStockLandscape.x, 440}},  // the top corner, over the stock
        {"Hud", "PracticeBadge", {kSideX, 480}},
        {"Game", "Popups", {0, layout::kPopupsShift + kLaneDrop}},
        {"Game", "HandTrack", {0, kHandTrackYLandscape}, kHandScale},
        // The hand starts on the stock; in the scaled track its place is in portrait units.
        {"Game",
         "Hand",
         {kStockLandscape.x / kHandScale, (kStockLandscape.y - kHandTrackYLandscape) / kHandScale}},
    };
}

GameObject* FindUnder(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (const auto& child : root->children())
        if (GameObject* found = FindUnder(child.get(), name)) return found;
    return nullptr;
}

void PlaceTableForLandscape(GameObject* canvas, Settings& settings) {
    GameObject* table = canvas->FindChild("Table");
    for (int lane = 0; lane < 3; ++lane)
        if (GameObject* o = FindUnder(table, "FinalStack" + std::to_string(lane)))
            if (auto* pile = o->GetComponent<CardsStack>())
                pile->rectPositionAlbum = {kLaneXLandscape[lane], kLaneTopLandscape};
    if (GameObject* o = FindUnder(table, "ClosedStack"))
        if (auto* pile = o->GetComponent<CardsStack>()) pile->rectPositionAlbum = kStockLandscape;
    if (GameObject* o = FindUnder(table, "OpenedStack"))
        if (auto* pile = o->GetComponent<CardsStack>()) pile->rectPositionAlbum = kWasteLandscape;
    for (const Place& place : TablePlaces())
        if (GameObject* o = FindUnder(canvas->FindChild(place.root), place.name))
            settings.tablePlacements.push_back(
                {&o->rectTransform(), o->rectTransform().anchoredPosition, place.landscape,
                 o->rectTransform().localScale, place.scale});
}

engine::Slider* VolumeSlider(GameObject* panel, const std::string& name, float y,
                             const std::string& caption) {
    engine::Text* label = Label(name + "Caption", panel, {-250, y}, {260, 90}, caption, 52);
    label->alignment = engine::TextAnchor::MiddleLeft;
    GameObject* bar = Node(name, panel, {110, y}, {480, 36});
    AddImage(bar, Color{1, 1, 1, 0.18f});
    GameObject* fill = FullScreen("Fill", bar);
    AddImage(fill, theme::kGold, false);
    GameObject* handle = Node("Handle", bar, {0, 0}, {56, 76});
    handle->rectTransform().anchorMin = handle->rectTransform().anchorMax = {0, 0.5f};
    AddImage(handle, Color::White(), false);
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = &fill->rectTransform();
    slider->handleRect = &handle->rectTransform();
    slider->SetValueWithoutNotify(0.7f);
    return slider;
}

engine::Text* Switch(GameObject* panel, const std::string& name, Vector2 position,
                     std::function<void(Settings&)> action) {
    engine::Button* b = LabelledButton(name, panel, position, {680, 120}, "", theme::kStay);
    b->onClick += [action] {
        if (Settings::Instance) action(*Settings::Instance);
    };
    return b->gameObject().FindChild("Label")->GetComponent<engine::Text>();
}

void LegalLink(GameObject* panel, const std::string& name, Vector2 position,
               const std::string& label, engine::Ref<Dev_GameUIManager> manager,
               void (Dev_GameUIManager::*open)()) {
    engine::Button* b = LabelledButton(name, panel, position, {250, 120}, label, theme::kPanel);
    b->onClick += [manager, open] {
        if (manager) (manager.get()->*open)();
    };
}

// On a landscape canvas the panel is wide and its column splits in two: the volumes and the
// play switches on the left, the table switches, the video and the legal links on the right.
void PlaceSettingsForLandscape(GameObject* panel) {
    constexpr float kLeft = -450, kRight = 450, kStep = 132;
    const struct {
        const char* name;
        Vector2 at;
    } places[] = {
        {"MusicSliderCaption", {kLeft - 250, 270}},
        {"MusicSlider", {kLeft + 110, 270}},
        {"EffectsSliderCaption", {kLeft - 250, 160}},
        {"EffectsSlider", {kLeft + 110, 160}},
        {"VegasSwitch", {kLeft, 30}},
        {"DrawThreeSwitch", {kLeft, 30 - kStep}},
        {"TimeAttackSwitch", {kLeft, 30 - 2 * kStep}},
        {"LeftHandSwitch", {kRight, 270}},
        {"OrientationSwitch", {kRight, 270 - kStep}},
        {"FourColourSwitch", {kRight, 270 - 2 * kStep}},
        {"TutorialVideo", {kRight, 270 - 3 * kStep}},
        {"TermsLink", {kRight - 270, -260}},
        {"PolicyLink", {kRight, -260}},
        {"LicensesLink", {kRight + 270, -260}},
        {"BackButton", {0, -390}},
    };
    for (const auto& place : places)
        if (GameObject* o = panel->FindChild(place.name)) InLandscape(o, place.at);
    OverlayInLandscape(panel, {1820, 960});
}

// The tutorial video's template: a black cover with a full-screen picture the player paints its
// frames into, with its sound; and the button that closes it, above everything.
}  // namespace

void BuildTutorialVideo(GameObject* canvas, GameObject* uiObject) {
    GameObject* shelf = canvas->FindChild("Templates");
    GameObject* holder = canvas->FindChild("Settings");
    if (!shelf || !holder || !holder->GetComponent<Settings>()) return;
    Settings& settings = *holder->GetComponent<Settings>();
    GameObject* video = FullScreen("VideoCamera", shelf);
    AddImage(video, Color::Black());  // what shows before the first picture and around it
    // A first press on a new install waits while the file store makes the video: say so. The
    // picture covers this once it shows.
    Label("Status", video, {0, 0}, {900, 160}, "LOADING THE VIDEO...", 52, theme::kGold);
    auto* picture = AddImage(FullScreen("Picture", video), Color::White(), false);
    picture->preserveAspect = true;
    picture->SetEnabled(false);  // the player shows it with its first picture
    auto* player = video->AddComponent<engine::VideoPlayer>();
    player->targetImage = picture;
    video->AddComponent<engine::AudioSource>();
    video->SetActive(false);
    if (auto* templates = shelf->GetComponent<Templates>()) templates->videoCamera = video;

    GameObject* closeAnchor = Node("CloseVideoAnchor", uiObject, {-130, -110}, {0, 0});
    Anchor(closeAnchor, {1, 1});
    engine::Button* close =
        LabelledButton("CloseVideo", closeAnchor, {0, 0}, {240, 120}, "CLOSE", theme::kEnd);
    close->onClick += [] {
        if (Settings::Instance) Settings::Instance->CloseTutorialVideo();
    };
    closeAnchor->SetAsLastSibling();
    close->gameObject().SetActive(false);
    settings.closeVideoButton = close;
    settings.mainCamera = Node("MainCamera", canvas);
}

void BuildSettingsScreen(GameObject* canvas, GameObject* uiObject, UI& ui) {
    GameObject* panel = OverlayScreen(Menu::Settings, uiObject, "SETTINGS", ui, {900, 1760});
    GameObject* screen = panel->parent();
    // The switches and the orientation serve the table also while the panel is closed.
    auto* settings = Node("Settings", canvas)->AddComponent<Settings>();
    auto* manager = screen->AddComponent<Dev_GameUIManager>();
    engine::Ref<Dev_GameUIManager> managerRef(manager);
    manager->settingsPanel = panel;
    manager->licensesUrl = online::addresses::LicensesPage();
    manager->policyUrl = online::addresses::PolicyPage();
    manager->termsUrl = online::addresses::TermsPage();
    manager->moreGamesUrl = online::addresses::HomePage();
    if (GameObject* music = FindUnder(canvas, "MusicManager"))
        manager->musicAudioSource = music->GetComponent<engine::AudioSource>();

    manager->musicSlider = VolumeSlider(panel, "MusicSlider", 620, "Music");
    manager->soundEffectSlider = VolumeSlider(panel, "EffectsSlider", 500, "Effects");
    manager->musicSlider->onValueChanged += [managerRef](float) {
        if (managerRef) managerRef->UpdateMusicSlider();
    };
    manager->soundEffectSlider->onValueChanged += [managerRef](float) {
        if (managerRef) managerRef->UpdateSoundEffectSlider();
    };

    float y = 360;
    const float step = 132;
    settings->isVegasModeText =
        Switch(panel, "VegasSwitch", {0, y}, [](Settings& s) { s.SwitchVegasMode(); });
    settings->isDrawThreeText =
        Switch(panel, "DrawThreeSwitch", {0, y -= step}, [](Settings& s) { s.SwitchDrawThree(); });
    settings->timeAttackText = Switch(panel, "TimeAttackSwitch", {0, y -= step},
                                      [](Settings& s) { s.SwitchTimeAttack(); });
    settings->isLeftHandModeText =
        Switch(panel, "LeftHandSwitch", {0, y -= step}, [](Settings&) {
            if (Game::Instance) Game::Instance->SwitchHandMode();
        });
    settings->orientationText = Switch(panel, "OrientationSwitch", {0, y -= step},
                                       [](Settings& s) { s.SwitchOrientation(); });
    settings->fourColourText = Switch(panel, "FourColourSwitch", {0, y -= step},
                                      [](Settings& s) { s.SwitchFourColourDeck(); });
    LabelledButton("TutorialVideo", panel, {0, y -= step}, {680, 120}, "TUTORIAL VIDEO",
                   kVideoGreen)
        ->onClick += [] {
        if (Settings::Instance) Settings::Instance->ShowTutorial();
    };

    y -= 148;
    LegalLink(panel, "TermsLink", {-300, y}, "Terms", managerRef, &Dev_GameUIManager::OpenTermsUrl);
    LegalLink(panel, "PolicyLink", {-30, y}, "Privacy", managerRef,
              &Dev_GameUIManager::OpenPolicyUrl);
    LegalLink(panel, "LicensesLink", {240, y}, "Licences", managerRef,
              &Dev_GameUIManager::OpenLicensesUrl);
    ScreenButton(panel, "BackButton", {0, -750}, {400, 120}, "BACK", Menu::Main);
    PlaceSettingsForLandscape(panel);

    // The left-hand label is the match controller's.
    if (GameObject* game = canvas->FindChild("Game"))
        if (auto* controller = game->GetComponent<Game>())
            controller->isLeftHandModeText = settings->isLeftHandModeText;
    PlaceTableForLandscape(canvas, *settings);

    // The scene's anchors.
    if (GameObject* main = ui.menus[static_cast<size_t>(Menu::Main)].get()) main->AddComponent<MainMenu>();
    if (GameObject* coins = ui.menus[static_cast<size_t>(Menu::CoinsMenu)].get())
        coins->AddComponent<CoinsMenu>();
    canvas->AddComponent<Main>();
}

}  // namespace scenes::screens
