#include "scenes/GameScreens.h"

#include <iterator>
#include <string>

#include "assets/Theme.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/ParticleSystem.h"
#include "match/Game.h"
#include "screens/hud/FinishPopUp.h"
#include "kit/NetworkPopUp.h"
#include "kit/Popup.h"
#include "kit/Templates.h"
#include "screens/hud/UI.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using Menu = UI::Menu;

namespace screens {

// Object names follow the screen identifiers: "SettingsScreen", "ShopButton", ...
const char* const kMenuNames[UI::kMenuCount] = {
    "Main",       "Game",      "Settings", "ShopMenu", "Shop",   "DailyChallenge", "Winning",
    "DailyBonus", "CoinsMenu", "Info",     "InfoPage", "Trophy", "Statistic"};

// The name is picked by the enum's number, so kMenuNames must keep the order of UI::Menu. A list
// that is too short still compiles, but its last entries are null, and building a string from null
// is undefined.
std::string NameOf(Menu menu) {
    return kMenuNames[static_cast<int>(menu)];
}

// Giving both anchors the same point keeps the object's own size instead of stretching it with the
// parent. Positions then count from that point: with {0.5, 1}, a y of -150 is 150 below the top
// edge.
void Anchor(GameObject* o, Vector2 anchor) {
    o->rectTransform().anchorMin = anchor;
    o->rectTransform().anchorMax = anchor;
}

engine::Text* Label(const std::string& name, GameObject* parent, Vector2 position, Vector2 size,
                    const std::string& text, int fontSize, Color color) {
    return AddText(Node(name, parent, position, size), text, fontSize, color);
}

void ScreenButton(GameObject* parent, const std::string& name, Vector2 position, Vector2 size,
                  const std::string& label, Menu target) {
    LabelledButton(name, parent, position, size, label, theme::kStay)->onClick += [target] {
        if (UI::Instance) UI::Instance->ShowMenu(static_cast<int>(target));
    };
}

}  // namespace screens

namespace {

using namespace screens;

// Screens start hidden; the table is the one showing when the scene opens.
GameObject* Screen(Menu menu, GameObject* uiObject, Color color, UI& ui) {
    GameObject* screen = FullScreen(NameOf(menu) + "Screen", uiObject);
    AddImage(screen, color);
    screen->SetActive(false);
    // ShowMenu is called with this same number, so a screen has to be filed under the value its
    // buttons use.
    ui.menus[static_cast<size_t>(menu)] = screen;
    return screen;
}

}  // namespace

// Returns the panel, not the screen, so callers place their content relative to the panel while
// the shade stays behind it. The title sits 90 below the panel's top edge: on a panel 1100 high
// its y is 550 - 90 = 460.
GameObject* screens::OverlayScreen(Menu menu, GameObject* uiObject, const std::string& title,
                                   UI& ui, Vector2 size) {
    GameObject* screen = Screen(menu, uiObject, theme::kShade, ui);
    GameObject* panel = Node("Panel", screen, {0, 0}, size);
    AddPanel(panel);
    Label("Title", panel, {0, size.y / 2 - 90}, {760, 120}, title, 80, theme::kGold)->bold = true;
    return panel;
}

// The title's place depends on the panel's height, so it has to move along with it: at 760 high
// its y becomes 290. It is found by name, so a panel without a "Title" child is just resized.
void screens::OverlayInLandscape(GameObject* panel, Vector2 size) {
    PanelInLandscape(panel, {0, 0}, size);
    if (GameObject* title = panel->FindChild("Title")) InLandscape(title, {0, size.y / 2 - 90});
}

// Returns the screen itself, as there is no inner panel; content is placed from the middle of the
// full canvas. BACK leads to the main menu, not to whichever screen was open before.
GameObject* screens::ShellScreen(Menu menu, GameObject* uiObject, UI& ui, const std::string& title) {
    Color opaque = theme::kPanel;
    opaque.a = 1;  // the table must not show through a screen of its own
    GameObject* screen = Screen(menu, uiObject, opaque, ui);
    GameObject* heading = Node("Title", screen, {0, -150}, {1000, 140});
    Anchor(heading, {0.5f, 1});
    AddText(heading, title, 90, theme::kGold)->bold = true;
    // The button hangs on an empty node of zero size, so the landscape layout can move that node
    // to another corner and the button follows without being laid out again.
    GameObject* back = Node("BackAnchor", screen, {0, 150}, {0, 0});
    Anchor(back, {0.5f, 0});
    ScreenButton(back, "BackButton", {0, 0}, {400, 120}, "BACK", Menu::Main);
    // On a landscape canvas the title rises and BACK goes to the top left corner beside it,
    // leaving the height between them to the screen's content (y from about 370 to -520).
    AnchoredInLandscape(heading, {0.5f, 1}, {0, -kShellTopLandscape});
    AnchoredInLandscape(back, {0, 1}, {250, -kShellTopLandscape});
    return screen;
}

namespace {

// The buttons are named after their target screen, and the landscape pass finds them by that name.
// Each target may therefore appear only once in the list, or two buttons would share a name.
void BuildMainScreen(GameObject* uiObject, UI& ui) {
    GameObject* panel = OverlayScreen(Menu::Main, uiObject, "MENU", ui, {820, 1100});
    struct Entry {
        Menu target;
        const char* label;
    };
    const Entry entries[] = {
        {Menu::Game, "RESUME"},          {Menu::Settings, "SETTINGS"},
        {Menu::ShopMenu, "SHOP"},        {Menu::CoinsMenu, "COINS"},
        {Menu::DailyChallenge, "DAILY"}, {Menu::DailyBonus, "BONUS"},
        {Menu::Winning, "DEALS"},        {Menu::Info, "HELP"},
        {Menu::Trophy, "TROPHIES"},      {Menu::Statistic, "STATISTICS"},
    };
    // Two to a row upright; four to a row on a landscape canvas, the last row centred.
    constexpr size_t kWideRow = 4;
    // Ten entries give a last row starting at 10 / 4 * 4 = 8 with 2 buttons. When the entries fill
    // their rows exactly, the start equals the size, no index reaches it and the count of 0 goes
    // unused.
    const size_t lastRowStart = std::size(entries) / kWideRow * kWideRow;
    const size_t lastRowCount = std::size(entries) - lastRowStart;
    for (size_t i = 0; i < std::size(entries); ++i) {
        float x = i % 2 == 0 ? -195.0f : 195.0f;
        float y = 250.0f - 150.0f * static_cast<float>(i / 2);
        ScreenButton(panel, NameOf(entries[i].target) + "Button", {x, y}, {360, 120},
                     entries[i].label, entries[i].target);
        const size_t inRow = i >= lastRowStart ? lastRowCount : kWideRow;
        // Columns are measured from the row's middle. A full row runs from -1.5 to 1.5, so x goes
        // from -585 to 585; the last two buttons get -0.5 and 0.5, that is x -195 and 195.
        const float column = static_cast<float>(i % kWideRow) - (static_cast<float>(inRow) - 1) / 2;
        InLandscape(panel->FindChild(NameOf(entries[i].target) + "Button"),
                    {390.0f * column, 170.0f - 145.0f * static_cast<float>(i / kWideRow)});
    }
    engine::Text* coins = CoinsBadge(panel, uiObject, "Coins", {0, -470}, 80);
    // The returned text is a child of the badge, so its parent is moved; moving the text alone
    // would pull it off the badge.
    InLandscape(coins->gameObject().parent(), {0, -265});
    OverlayInLandscape(panel, {1640, 760});
}

void BuildMenus(GameObject* uiObject, GameObject* hud, UI& ui) {
    // The HUD stands in as the screen for Menu::Game, which is what RESUME asks for. It does not
    // pass through Screen, so it is not hidden at the start like the others.
    ui.menus[static_cast<size_t>(Menu::Game)] = hud;
    BuildMainScreen(uiObject, ui);
    BuildShopScreens(uiObject, ui);
    BuildDailyScreen(uiObject, ui);
    BuildWinningScreen(uiObject, ui);
    BuildDailyBonusScreen(uiObject, ui);
    BuildCoinsScreen(uiObject, ui);
    BuildInfoScreens(uiObject, ui);
    BuildTrophyScreen(uiObject, ui);
    BuildStatisticScreen(uiObject, ui);
}

// One line of the finish popup: a caption on the left, its number on the right.
engine::Text* ScoreLine(GameObject* panel, const std::string& name, float y,
                        const std::string& caption, int fontSize = 56) {
    // The number's box ends at 130 + 120 = 250, and the NEW tag, 110 wide around 325, starts at
    // 270. Widening the number's box needs the tag moved too.
    engine::Text* left = Label(name + "Caption", panel, {-170, y}, {440, 90}, caption, fontSize);
    left->alignment = engine::TextAnchor::MiddleLeft;
    engine::Text* value = Label(name, panel, {130, y}, {240, 90}, "0", fontSize);
    value->alignment = engine::TextAnchor::MiddleRight;
    value->bold = true;
    return value;
}

GameObject* NewLabel(GameObject* panel, const std::string& name, float y) {
    // Beside the number and well inside the panel's frame.
    GameObject* o = Node(name, panel, {325, y}, {110, 60});
    AddImage(o, theme::kOops, false);
    AddText(FullScreen("Label", o), "NEW", 36)->bold = true;
    o->SetActive(false);
    return o;
}

void BuildFinishPanel(GameObject* finish, FinishPopUp& fields) {
    GameObject* panel = Node("PopUp", finish, {0, 0}, {900, 1000});
    AddPanel(panel);
    fields.titleText = Label("Title", panel, {0, 400}, {800, 120}, "", 80, theme::kGold);
    fields.titleText->bold = true;
    fields.scoreText = ScoreLine(panel, "TwentyOnesText", 270, "21s cleared");
    fields.usedCardText = ScoreLine(panel, "StepsText", 180, "Cards played");
    fields.timeBonusText = ScoreLine(panel, "TimeBonusText", 90, "Time bonus");
    fields.FinalScoreText = ScoreLine(panel, "FinalScoreText", -40, "Final score", 72);
    fields.FinalScoreText->color = theme::kGold;
    // The tag takes the same y as the line it marks, here -40 and below -160, so moving a line
    // means changing both calls.
    fields.NewTextFinalScore = NewLabel(panel, "NewTextFinalScore", -40);
    fields.scoreBestText = ScoreLine(panel, "BestScoreText", -160, "Best score");
    fields.NewTextBestScore = NewLabel(panel, "NewTextBestScore", -160);
    engine::Button* submit =
        LabelledButton("Submit", panel, {0, -360}, {520, 140}, "REPORT SCORE", theme::kStay);
    // The confetti is stopped before the score is reported. The two checks are independent, so the
    // report still goes ahead when there is no UI instance.
    submit->onClick += [] {
        if (UI::Instance) UI::Instance->StopParticles();
        if (Game::Instance) Game::Instance->SubmitScore();
    };
}

// Confetti bursts from the panel's top edge, fired one after another by the presentation.
void BuildCelebration(GameObject* finish, UI& ui) {
    const Vector2 places[] = {{-390, 440}, {0, 490}, {390, 440}};
    for (size_t i = 0; i < std::size(places); ++i) {
        GameObject* o = Node("Confetti" + std::to_string(i), finish, places[i], {10, 10});
        auto* effect = o->AddComponent<engine::ParticleSystem>();
        effect->burstCount = 70;
        effect->startLifetime = 1.3f;
        effect->startSpeedMin = 350;
        effect->startSpeedMax = 900;
        effect->spreadDegrees = 110;
        effect->gravity = 1100;
        effect->startSizeMin = 12;
        effect->startSizeMax = 26;
        effect->palette = {theme::kGold, theme::kGreen, theme::kStay, theme::kOops, theme::kLabel};
        effect->sprite = theme::ParticleDot();
        o->SetActive(false);
        // Bursts are added from left to right, and that is their order in the list. They are
        // children of the finish popup created after its panel, so they are drawn over it and are
        // hidden whenever the popup is.
        ui.ParticleList.push_back(effect);
    }
}

void BuildFinishPopup(GameObject* uiObject, UI& ui) {
    // Apart from the popup, so that it can hold the table while the popup is still closed.
    GameObject* blocker = FullScreen("FinishTouchBlocker", uiObject);
    AddImage(blocker, Color::Clear());
    blocker->SetActive(false);

    GameObject* finish = FullScreen("FinishPopUp", uiObject);
    AddImage(finish, theme::kShade);
    auto* fields = finish->AddComponent<FinishPopUp>();
    fields->TouchBlocker = blocker;
    // No field is given this source, so the popup's code has to find it as a component on the same
    // object; keep it there.
    auto* roll = finish->AddComponent<engine::AudioSource>();
    roll->clip = theme::ScoreClip();
    BuildFinishPanel(finish, *fields);
    BuildCelebration(finish, ui);
    finish->SetActive(false);
    ui.finishPopUp = finish;
}

// Rests below the bottom edge; the scene slides it up by 250 to show it.
void BuildAutoPopUp(GameObject* uiObject, UI& ui) {
    // At y -150 and 200 high, the banner spans -250 to -50, just out of view. Raised by 250 it
    // spans 0 to 200 and rests on the bottom edge. Changing its height or position means changing
    // that distance too.
    GameObject* banner = Node("AutoPopUp", uiObject, {0, -150}, {1000, 200});
    Anchor(banner, {0.5f, 0});
    AddImage(banner, theme::kPanel);
    LabelledButton("CloseAutoPopUp", banner, {330, 0}, {260, 120}, "CLOSE", theme::kStay)
        ->onClick += [] {
        if (UI::Instance) UI::Instance->HideAutoPopUp();
    };
    ui.autoPopUp = banner;
}

// The texts are left empty for whoever opens the popup. Popup is given no references here, unlike
// NetworkPopUp with its messageText, so its parts can be reached only through the object tree:
// keep their names and nesting.
GameObject* PopupTemplate(GameObject* shelf) {
    GameObject* root = FullScreen("Popup", shelf);
    AddImage(root, theme::kShade);
    root->AddComponent<Popup>();
    GameObject* box = Node("PopupBackground", root, {0, 0}, {820, 520});
    AddPanel(box);
    AddText(Node("Text", box, {0, 90}, {740, 240}), "", 56);
    LabelledButton("LeftButton", box, {-200, -160}, {340, 120}, "", theme::kStay);
    LabelledButton("RightButton", box, {200, -160}, {340, 120}, "", theme::kEnd);
    root->SetActive(false);
    return root;
}

GameObject* NetworkPopUpTemplate(GameObject* shelf) {
    GameObject* root = FullScreen("NetworkPopUp", shelf);
    AddImage(root, theme::kShade);
    auto* popup = root->AddComponent<NetworkPopUp>();
    GameObject* box = Node("Panel", root, {0, 0}, {820, 320});
    AddPanel(box);
    popup->messageText = AddText(Node("Message", box, {0, 0}, {760, 240}), "", 56);
    root->SetActive(false);
    return root;
}

// The shelf stays active while each template on it is inactive, so the Templates component remains
// available and nothing on the shelf shows.
void BuildTemplates(GameObject* canvas) {
    GameObject* shelf = Node("Templates", canvas);
    auto* templates = shelf->AddComponent<Templates>();
    templates->popupTemplate = PopupTemplate(shelf);
    templates->networkPopUpTemplate = NetworkPopUpTemplate(shelf);
}

}  // namespace

// The order matters for objects sharing a parent, as later ones are drawn on top: the finish popup
// comes after the menus and the banner so that it covers them.
void BuildScreens(GameObject* canvas, GameObject* uiObject, GameObject* hud, UI& ui) {
    BuildMenus(uiObject, hud, ui);
    BuildSettingsScreen(canvas, uiObject, ui);
    BuildAutoPopUp(uiObject, ui);
    BuildFinishPopup(uiObject, ui);
    BuildTemplates(canvas);
    BuildTutorialVideo(canvas, uiObject);
    BuildKeyboardPlay(canvas, ui);
}

void BuildHomeScreens(GameObject* canvas, GameObject* uiObject, GameObject* home, UI& ui) {
    ui.fromHome = true;
    ui.menus[static_cast<size_t>(Menu::Game)] = home;
    ui.menus[static_cast<size_t>(Menu::Main)] = home;
    BuildDailyScreen(uiObject, ui);
    BuildDailyBonusScreen(uiObject, ui);
    BuildCoinsScreen(uiObject, ui);
    BuildInfoScreens(uiObject, ui);
    BuildTrophyScreen(uiObject, ui);
    BuildStatisticScreen(uiObject, ui);
    BuildSettingsScreen(canvas, uiObject, ui);
    BuildTemplates(canvas);
    BuildTutorialVideo(canvas, uiObject);
    // The hand switch mirrors a table: it waits for the table's menu.
    auto find = [&ui](Menu menu, const char* path) -> GameObject* {
        GameObject* o = ui.menus[static_cast<size_t>(menu)].get();
        for (std::string_view rest = path; o && !rest.empty();) {
            const size_t slash = rest.find('/');
            o = o->FindChild(std::string(rest.substr(0, slash)));
            rest = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
        }
        return o;
    };
    if (GameObject* hand = find(Menu::Settings, "Panel/LeftHandSwitch")) hand->SetActive(false);
}

}  // namespace scenes
