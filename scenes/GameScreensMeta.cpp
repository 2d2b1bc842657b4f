// The screens of the meta-game: the coin balance wherever it shows, the coins panel, the deal
// settings, the daily challenge's calendar and the daily bonus.
#include <string>

#include "assets/MetaArt.h"
#include "assets/Theme.h"
#include "engine/widgets/Slider.h"
#include "screens/daily/Calendar.h"
#include "screens/daily/Daily.h"
#include "screens/bonus/DailyBonus.h"
#include "screens/daily/Day.h"
#include "table/CustomWinnigDeal.h"
#include "data/GameData.h"
#include "screens/deals/Winning.h"
#include "screens/hud/DealOffer.h"
#include "match/Game.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using Menu = UI::Menu;

namespace {

// Each builder lays a screen out for portrait, hangs the component that drives it on the screen or
// on a controller beside it, and fills that component's fields with the widgets just made. Taps
// and slider moves then run the other way, through small handlers that call the component. After
// the portrait layout, a second set of positions is recorded for landscape, partly by looking
// children up by name, so names and order of building matter. The coin balances share one list in
// GameData, which is reached through the canvas and refreshes the registered labels.
constexpr Color kSaveGreen{0.16f, 0.58f, 0.32f, 1};

// The reason a control that deals again is not offered, under it, shown by its DealOffer.
void OfferDeal(GameObject* screen, engine::Button* control, const std::string& reasonName,
               Vector2 at) {
    engine::Text* reason =
        Label(reasonName, screen, at, {900, 50}, Game::kOneDealReason, 40, theme::kCaption);
    reason->gameObject().SetActive(false);
    auto* offer = control->gameObject().AddComponent<DealOffer>();
    offer->button = control;
    offer->reason = &reason->gameObject();
}

// Climbs from the UI object to the canvas and down to its "Services" child. The result is null
// when the UI object has no parent, when there is no such child or when it carries no GameData.
// Callers then skip the registration and their label keeps the amount it was built with, so the
// services have to be on the canvas before these screens are built.
GameData* PlayerData(GameObject* uiObject) {
    GameObject* canvas = uiObject->parent();
    GameObject* services = canvas ? canvas->FindChild("Services") : nullptr;
    return services ? services->GetComponent<GameData>() : nullptr;
}

// A slider as wide as a thumb needs: the whole 140-unit band takes the finger, over a thin
// track with a gold fill and a round handle. Its caption on the left, its value on the right.
engine::Slider* SettingSlider(GameObject* screen, const std::string& name, float y,
                              const std::string& caption, float maxValue,
                              engine::Ref<engine::Text>& valueText) {
    engine::Text* label = Label(name + "Caption", screen, {-120, y + 120}, {720, 90}, caption, 56);
    label->alignment = TextAnchor::MiddleLeft;
    label->bold = true;
    engine::Text* value = Label(name + "Value", screen, {360, y + 120}, {240, 90}, "0", 72,
                                theme::kGold);
    value->alignment = TextAnchor::MiddleRight;
    value->bold = true;
    // Hands the value label back through the reference, so that one call fills both the slider
    // field and the text field of the caller's component.
    valueText = value;

    GameObject* band = Node(name, screen, {0, y}, {840, 140});
    // The band is invisible but still needs an image to be touched; the track, fill and handle
    // drawn over it pass false so that they stay out of the way.
    AddImage(band, Color::Clear());
    GameObject* track = Node("Track", band, {0, 0}, {840, 28});
    AddImage(track, Color{1, 1, 1, 0.22f}, false);
    GameObject* fill = FullScreen("Fill", track);
    AddImage(fill, theme::kGold, false);
    GameObject* handle = Node("Handle", band, {0, 0}, {96, 96});
    // Anchored to the left edge at mid-height, so the handle's position is measured from the start
    // of the band, where the value is 0.
    handle->rectTransform().anchorMin = handle->rectTransform().anchorMax = {0, 0.5f};
    AddImage(handle, Color::White(), false)->sprite = theme::Coin();
    // The slider comes last because it is given the rects of the fill and the handle, which have
    // to exist by then.
    auto* slider = band->AddComponent<engine::Slider>();
    slider->minValue = 0;
    slider->maxValue = maxValue;
    slider->fillRect = &fill->rectTransform();
    slider->handleRect = &handle->rectTransform();
    return slider;
}

// The band of a setting slider at `at` on a landscape canvas, its caption and value above it.
void SliderInLandscape(GameObject* screen, const std::string& name, Vector2 at) {
    // The offsets -120, 360 and 120 repeat those of SettingSlider and have to change together with
    // them. With `at` {-440, 180} the caption goes to {-560, 300}, the value to {-80, 300} and the
    // band to {-440, 180}. The lookups are not checked here, so call this only after SettingSlider
    // has built the same name on the same screen.
    InLandscape(screen->FindChild(name + "Caption"), {at.x - 120, at.y + 120});
    InLandscape(screen->FindChild(name + "Value"), {at.x + 360, at.y + 120});
    InLandscape(screen->FindChild(name), at);
}

// Moves a child found by name and leaves its size alone. An unknown name is skipped silently, so a
// renamed child would just keep its portrait place.
void PlaceInLandscape(GameObject* parent, const char* name, Vector2 at) {
    if (GameObject* o = parent->FindChild(name)) InLandscape(o, at);
}

// A day cell: the number, and the mark that replaces it on a won day.
GameObject* DayTemplate(GameObject* shelf) {
    GameObject* cell = Node("DayTemplate", shelf, {0, 0}, {124, 124});
    AddImage(cell, Color::White())->sprite = theme::DayCell();
    auto* button = cell->AddComponent<engine::Button>();
    button->disabledColor = Color{1, 1, 1, 0.25f};
    auto* day = cell->AddComponent<Day>();
    day->dayText = Label("Number", cell, {0, 0}, {124, 124}, "", 58, Color{0.1f, 0.13f, 0.2f, 1});
    day->dayText->bold = true;
    GameObject* mark = Node("Mark", cell, {0, 0}, {100, 100});
    day->dayImage = AddImage(mark, Color::White(), false);
    mark->SetActive(false);
    cell->SetActive(false);
    return cell;
}

}  // namespace

// All measures are fractions of `height`. At 100 the badge is 320 wide, the coin covers -105 to
// -15, the amount starts at -10 and its font size is 62, so coin and number stay just apart at
// other heights too.
engine::Text* CoinsBadge(GameObject* parent, GameObject* uiObject, const std::string& name,
                         Vector2 position, float height) {
    GameObject* badge = Node(name, parent, position, {height * 3.2f, height});
    AddImage(Node("Coin", badge, {-height * 0.6f, 0}, {height * 0.9f, height * 0.9f}),
             Color::White(), false)
        ->sprite = theme::Coin();
    engine::Text* amount = Label("Amount", badge, {height * 0.95f, 0}, {height * 2.1f, height},
                                 std::to_string(GameData::Coins()),
                                 static_cast<int>(height * 0.62f), theme::kGold);
    amount->alignment = TextAnchor::MiddleLeft;
    amount->bold = true;
    // The label starts with the balance at the time of building; being in this list is what lets
    // later changes reach it.
    if (GameData* data = PlayerData(uiObject)) data->coinsOutputs.emplace_back(amount);
    return amount;
}

// Shows the balance in large type with its own label instead of a CoinsBadge, and registers it in
// the same list, so this figure and the badges change together.
void BuildCoinsScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::CoinsMenu, uiObject, ui, "COINS");
    AddImage(Node("BigCoin", screen, {0, 380}, {320, 320}), Color::White(), false)->sprite =
        theme::Coin();
    // The label sits in a node of its own so that the landscape placement can find it as "Balance"
    // and move it with its parent.
    GameObject* balance = Node("Balance", screen, {0, 120}, {900, 160});
    engine::Text* amount = Label("Amount", balance, {0, 0}, {900, 160},
                                 std::to_string(GameData::Coins()), 130, theme::kGold);
    amount->bold = true;
    if (GameData* data = PlayerData(uiObject)) data->coinsOutputs.emplace_back(amount);
    // The 50 and 300 here repeat the first and last entries of `rewards` in BuildDailyBonusScreen;
    // change them together.
    Label("Hint", screen, {0, -120}, {960, 240},
          "Come back every day for the daily bonus:\n50 coins on the first day, up to 300.", 50,
          theme::kCaption);
    ScreenButton(screen, "DailyBonusButton", {0, -400}, {560, 140}, "DAILY BONUS",
                 Menu::DailyBonus);
    // Landscape: the coin on the left, the balance and the way to the bonus on the right.
    PlaceInLandscape(screen, "BigCoin", {-450, -60});
    PlaceInLandscape(screen, "Balance", {380, 170});
    PlaceInLandscape(screen, "Hint", {380, -50});
    PlaceInLandscape(screen, "DailyBonusButton", {380, -300});
}

void BuildWinningScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::Winning, uiObject, ui, "DEAL SETTINGS");
    auto* winning = screen->AddComponent<Winning>();
    engine::Ref<Winning> ref(winning);
    winning->winningSlider =
        SettingSlider(screen, "WinningSlider", 420, "Winnable deals (%)", 100, winning->winningText);
    winning->ComplexitySlider =
        SettingSlider(screen, "ComplexitySlider", 60, "Complexity", 100, winning->complexityText);
    winning->winningSlider->onValueChanged += [ref](float) {
        if (ref) ref->WinningDealChanged();
    };
    winning->ComplexitySlider->onValueChanged += [ref](float) {
        if (ref) ref->ComplexityChanged();
    };
    Label("Hint", screen, {0, -220}, {960, 260},
          "For matches without time attack: how many deals can be cleared, and how mixed "
          "their cards are. Saving starts a new game.",
          46, theme::kCaption);
    engine::Button* save =
        LabelledButton("SaveButton", screen, {0, -500}, {640, 150}, "SAVE & DEAL", kSaveGreen);
    save->onClick += [ref] {
        if (ref) ref->WinningDealSaved();
    };
    OfferDeal(screen, save, "SaveReason", {0, -620});
    // Landscape: the sliders on the left, the hint and SAVE on the right.
    SliderInLandscape(screen, "WinningSlider", {-440, 180});
    SliderInLandscape(screen, "ComplexitySlider", {-440, -200});
    if (GameObject* hint = screen->FindChild("Hint")) InLandscape(hint, {520, 60}, {760, 330});
    PlaceInLandscape(screen, "SaveButton", {520, -250});
    PlaceInLandscape(screen, "SaveReason", {520, -370});
}

void BuildDailyScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::DailyChallenge, uiObject, ui, "DAILY CHALLENGE");
    // The controllers live beside the screen: a daily match runs while it is closed.
    GameObject* controller = Node("DailyChallengeController", uiObject, {0, 0}, {0, 0});
    auto* calendar = controller->AddComponent<Calendar>();
    auto* daily = controller->AddComponent<Daily>();
    calendar->winImage = theme::WinMark();
    calendar->crownImage = theme::CrownMark();
    calendar->dayTemplate = DayTemplate(controller);

    GameObject* month = Node("Month", screen, {0, 640}, {1000, 130});
    calendar->monthText = Label("MonthText", month, {0, 0}, {620, 130}, "", 64, theme::kGold);
    calendar->monthText->bold = true;
    engine::Ref<Calendar> calendarRef(calendar);
    calendar->prevButton =
        LabelledButton("PrevMonth", month, {-400, 0}, {160, 130}, "<", theme::kStay);
    calendar->prevButton->onClick += [calendarRef] {
        if (calendarRef) calendarRef->OpenPrevMonth();
    };
    calendar->nextButton =
        LabelledButton("NextMonth", month, {400, 0}, {160, 130}, ">", theme::kStay);
    calendar->nextButton->onClick += [calendarRef] {
        if (calendarRef) calendarRef->OpenNextMonth();
    };

    const char* const weekdays[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    GameObject* header = Node("Weekdays", screen, {0, 530}, {1050, 70});
    for (int i = 0; i < 7; ++i)
        Label(weekdays[i], header, {calendar->cellStep * static_cast<float>(i - 3), 0}, {140, 70},
              weekdays[i], 44, i >= 5 ? theme::kGold : theme::kCaption);
    for (int row = 0; row < Calendar::kWeeks; ++row)
        calendar->weeks[static_cast<size_t>(row)] =
            Node("Week" + std::to_string(row), screen,
                 {0, 430 - calendar->cellStep * static_cast<float>(row)}, {1050, 140});

    GameObject* chosen = Node("ChosenDay", screen, {0, 0}, {150, 150});
    AddImage(chosen, Color::White(), false)->sprite = theme::DayChosen();
    chosen->SetActive(false);
    calendar->chosenFrame = chosen;

    daily->dateText = Label("DateText", screen, {-220, -400}, {560, 100}, "", 60);
    daily->dateText->bold = true;
    daily->isSolvedText = Label("IsSolvedText", screen, {270, -400}, {400, 100}, "", 56,
                                theme::kGold);
    GameObject* crowns = Node("Crowns", screen, {0, -495}, {1000, 90});
    AddImage(Node("Crown", crowns, {-420, 0}, {80, 80}), Color::White(), false)->sprite =
        theme::CrownMark();
    Label("MonthCaption", crowns, {-230, 0}, {280, 90}, "this month", 44, theme::kCaption);
    daily->crownsMonthText = Label("CrownsMonth", crowns, {-40, 0}, {100, 90}, "0", 56);
    Label("AllTimeCaption", crowns, {170, 0}, {240, 90}, "all time", 44, theme::kCaption);
    daily->crownsAllTimeText = Label("CrownsAllTime", crowns, {360, 0}, {120, 90}, "0", 56);
    engine::Ref<Daily> dailyRef(daily);
    engine::Button* play =
        LabelledButton("PlayDaily", screen, {0, -610}, {560, 120}, "PLAY", kSaveGreen);
    play->onClick += [dailyRef] {
        if (dailyRef) dailyRef->StartDailyGame();
    };
    OfferDeal(screen, play, "PlayReason", {0, -707});

    // Landscape: the weeks on the left; the month, the day's state and PLAY on the right.
    constexpr float kGridX = -440, kSideX = 540, kWeekStep = 136;
    InLandscape(header, {kGridX, 330});
    for (int row = 0; row < Calendar::kWeeks; ++row)
        InLandscape(calendar->weeks[static_cast<size_t>(row)].get(),
                    {kGridX, 240 - kWeekStep * static_cast<float>(row)});
    InLandscape(month, {kSideX, 300});
    InLandscape(&calendar->prevButton->gameObject(), {-320, 0});
    InLandscape(&calendar->nextButton->gameObject(), {320, 0});
    InLandscape(&calendar->monthText->gameObject(), {0, 0}, {440, 130});
    InLandscape(&daily->dateText->gameObject(), {kSideX, 150});
    InLandscape(&daily->isSolvedText->gameObject(), {kSideX, 60}, {700, 100});
    InLandscape(crowns, {kSideX, -60});
    PlaceInLandscape(screen, "PlayDaily", {kSideX, -250});
    PlaceInLandscape(screen, "PlayReason", {kSideX, -360});
}

// The controller is a sibling of the screen, so closing the screen does not switch it off.
void BuildDailyBonusScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::DailyBonus, uiObject, ui, "DAILY BONUS");
    GameObject* controller = Node("DailyBonusController", uiObject, {0, 0}, {0, 0});
    auto* bonus = controller->AddComponent<DailyBonus>();
    bonus->boxDefaultSprite = theme::BoxDefault();
    bonus->boxShadowSprite = theme::BoxShadow();
    bonus->boxUnlockedSprite = theme::BoxUnlocked();
    bonus->coinsUnlockedSprite = theme::CoinsInBox();
    CoinsBadge(screen, uiObject, "Coins", {0, 640}, 100);

    // In this builder the amounts only fill the labels under the boxes. The array needs one entry
    // per box.
    const int rewards[DailyBonus::kBoxes] = {50, 100, 150, 200, 250, 300};
    for (int i = 0; i < DailyBonus::kBoxes; ++i) {
        // Three columns and two rows: the remainder picks the column, the whole-number division
        // the row. For i = 4 that gives 4 % 3 - 1 = 0 and 4 / 3 = 1, so the fifth box is at {0,
        // -50}.
        const Vector2 at{330.0f * static_cast<float>(i % 3 - 1), 330.0f - 380.0f * (i / 3)};
        GameObject* box = Node("Box" + std::to_string(i + 1), screen, at, {230, 230});
        // The array counts from 0 while the object names count from 1, so Box1 is boxes[0].
        bonus->boxes[static_cast<size_t>(i)] = AddImage(box, Color::White(), false);
        bonus->boxes[static_cast<size_t>(i)]->sprite = theme::BoxDefault();
        GameObject* coins = Node("CoinsImage", box, {0, -30}, {140, 105});
        AddImage(coins, Color::White(), false)->sprite = theme::CoinsInBox();
        coins->SetActive(false);
        // The last box stands for day six and all later days, hence the plus.
        const std::string day = i + 1 == DailyBonus::kBoxes ? "Day 6+" : "Day " + std::to_string(i + 1);
        // Both labels belong to the screen, not to the box, so they need landscape places of their
        // own. Their names repeat for all six boxes, so they are moved through their pointers; a
        // lookup by name could not tell them apart.
        engine::Text* dayLabel =
            Label("Day", screen, {at.x, at.y - 150}, {300, 60}, day, 44, theme::kCaption);
        engine::Text* reward = Label("Reward", screen, {at.x, at.y - 200}, {300, 60},
                                     std::to_string(rewards[i]), 48, theme::kGold);
        reward->bold = true;
        // Landscape: the six boxes in one row.
        const Vector2 wide{300.0f * (static_cast<float>(i) - 2.5f), 120};
        InLandscape(box, wide);
        InLandscape(&dayLabel->gameObject(), {wide.x, wide.y - 150});
        InLandscape(&reward->gameObject(), {wide.x, wide.y - 200});
    }
    bonus->statusText = Label("Status", screen, {0, -420}, {1000, 100}, "", 50);
    engine::Ref<DailyBonus> ref(bonus);
    bonus->claimButton =
        LabelledButton("ClaimButton", screen, {0, -580}, {560, 150}, "CLAIM", kSaveGreen);
    bonus->claimButton->onClick += [ref] {
        if (ref) ref->GetBonus();
    };
    PlaceInLandscape(screen, "Coins", {0, 320});
    InLandscape(&bonus->statusText->gameObject(), {0, -220});
    InLandscape(&bonus->claimButton->gameObject(), {0, -390});

    // Above every screen, so that the coins still fall over the table the claim returns to.
    GameObject* shower = Node("CoinsShower", uiObject, {0, 1000}, {10, 10});
    auto* particles = shower->AddComponent<engine::ParticleSystem>();
    particles->burstCount = 90;
    particles->startLifetime = 2.2f;
    particles->startSpeedMin = 100;
    particles->startSpeedMax = 700;
    particles->spreadDegrees = 300;
    particles->gravity = 1400;
    particles->startSizeMin = 50;
    particles->startSizeMax = 90;
    particles->sprite = theme::Coin();
    InLandscape(shower, {0, 620});
    // The shower is kept inactive so that no coins fall while the scene is being built; the
    // controller holds the particle system to start it.
    shower->SetActive(false);
    bonus->coinsShower = particles;
}

}  // namespace scenes::screens
