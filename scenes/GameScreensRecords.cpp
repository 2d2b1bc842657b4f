// The statistics and trophy screens: what the player's results look like.
#include <iterator>
#include <string>

#include "assets/Theme.h"
#include "screens/records/StatisticPanel.h"
#include "screens/records/TrophyPanel.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using Menu = UI::Menu;

namespace {

// What each shown counter means, in the record's field order.
const char* const kStatisticCaptions[] = {
    "Games won",          "Games lost",          "Shortest time (min)", "Longest time (min)",
    "Average time (min)", "Fewest time (min)",   "Fewest steps",        "Wins without undo",
    "Best score",         "Best Vegas score",    "Current win streak",  "Longest win streak",
};

// A faint white that lightens whatever is behind it, used for alternate statistic rows and for the
// trophy list's rows.
constexpr Color kRowShade{1, 1, 1, 0.06f};

// `x` is the centre of the cell, not its edge. Right-aligned columns therefore line up only when x
// plus half the width agrees: the DRAW 1 heading at 225 with width 250 and its numbers at 235 with
// width 230 both end at 350.
engine::Text* Cell(GameObject* row, const std::string& name, float x, float width,
                   const std::string& text, int fontSize, TextAnchor alignment,
                   Color color = Color::White()) {
    engine::Text* t = Label(name, row, {x, 0}, {width, 70}, text, fontSize, color);
    t->alignment = alignment;
    return t;
}

}  // namespace

// Builds the table from the captions and gives the panel two lists of number cells, one for each
// draw mode. The panel gets no names with them, so a cell's index is its only tie to a counter.
void BuildStatisticScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::Statistic, uiObject, ui, "STATISTICS");
    GameObject* table = Node("StatisticTable", screen, {0, 60}, {1000, 1300});
    auto* panel = table->AddComponent<StatisticPanel>();

    // Landscape: the same table with its rows closer together, under the title.
    InLandscape(table, {0, 0});
    GameObject* header = Node("Header", table, {0, 600}, {1000, 80});
    InLandscape(header, {0, 340});
    engine::Text* mode1 =
        Cell(header, "Mode1", 225, 250, "DRAW 1", 44, TextAnchor::MiddleRight, theme::kGold);
    mode1->bold = true;
    // Landscape: the draw-one column stands further left, clear of the draw-three one.
    constexpr float kDraw1Landscape = 150;
    // The heading is 20 wider than the numbers below it, so its centre goes 10 further left; both
    // then end at 265.
    InLandscape(&mode1->gameObject(), {kDraw1Landscape - 10, 0});
    Cell(header, "Mode3", 395, 220, "DRAW 3", 44, TextAnchor::MiddleRight, theme::kGold)->bold =
        true;
    // The caption's index is also the row's index in Draw1 and Draw3. A new counter has to be
    // added to the captions at the place it has in the record, or the numbers appear beside the
    // wrong words.
    for (size_t j = 0; j < std::size(kStatisticCaptions); ++j) {
        // Twelve rows 82 apart run from 510 down to -392, which leaves room for the totals at
        // -520. In landscape they are 62 apart and 62 tall, so they touch, and run from 275 to
        // -407.
        float y = 510 - 82.0f * static_cast<float>(j);
        GameObject* row = Node("Row" + std::to_string(j), table, {0, y}, {1000, 76});
        InLandscape(row, {0, 275 - 62.0f * static_cast<float>(j)}, {1000, 62});
        if (j % 2 == 0) AddImage(row, kRowShade, false);
        Cell(row, "Caption", -190, 580, kStatisticCaptions[j], 44, TextAnchor::MiddleLeft);
        panel->Draw1.emplace_back(Cell(row, "Draw1", 235, 230, "0", 44, TextAnchor::MiddleRight));
        // back() is the cell added on the line before, so this has to stay directly after it.
        InLandscape(&panel->Draw1.back()->gameObject(), {kDraw1Landscape, 0});
        panel->Draw3.emplace_back(Cell(row, "Draw3", 410, 150, "0", 44, TextAnchor::MiddleRight));
    }
    // Crowns and trophies are not split by draw mode, so they get one row of their own below the
    // two columns.
    GameObject* totals = Node("Totals", table, {0, -520}, {1000, 90});
    InLandscape(totals, {0, -485});
    Cell(totals, "CrownsCaption", -330, 300, "Crowns", 48, TextAnchor::MiddleLeft, theme::kGold);
    panel->textCrons = Cell(totals, "Crowns", -110, 140, "0", 48, TextAnchor::MiddleRight);
    Cell(totals, "TropiesCaption", 150, 260, "Trophies", 48, TextAnchor::MiddleLeft, theme::kGold);
    panel->textTropies = Cell(totals, "Tropies", 400, 160, "0", 48, TextAnchor::MiddleRight);
}

// Lays out the player's bests, the three list buttons and an empty list area, then hands them to
// TrophyPanel, whose ShowScore, ShowTime and ShowSteps the buttons call.
void BuildTrophyScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::Trophy, uiObject, ui, "TROPHIES");
    GameObject* board = Node("TrophyBoard", screen, {0, 40}, {1000, 1400});

    // The player's own bests above the table.
    GameObject* yours = Node("Yours", board, {0, 600}, {1000, 90});
    Cell(yours, "ScoreCaption", -400, 200, "Best", 42, TextAnchor::MiddleLeft, theme::kGold);
    engine::Text* yourScore = Cell(yours, "YourScore", -220, 160, "", 42, TextAnchor::MiddleLeft);
    Cell(yours, "StepsCaption", -40, 200, "Steps", 42, TextAnchor::MiddleLeft, theme::kGold);
    engine::Text* yourSteps = Cell(yours, "YourSteps", 130, 140, "", 42, TextAnchor::MiddleLeft);
    Cell(yours, "TimeCaption", 260, 140, "Time", 42, TextAnchor::MiddleLeft, theme::kGold);
    engine::Text* yourTime = Cell(yours, "YourTime", 420, 160, "", 42, TextAnchor::MiddleLeft);

    // The buttons of the two lists not shown; the shown list's button is hidden and uncovers
    // its gold caption, which names the list on show.
    const struct {
        const char* name;
        float x;
        const char* label;
    } captions[] = {{"ScoreShown", -330, "SCORES"}, {"TimeShown", 0, "TIMES (s)"},
                    {"StepsShown", 330, "STEPS"}};
    // The captions go in before the buttons that cover them, with the same centres (-330, 0 and
    // 330 at height 470) and the same width of 310. Move a button and its caption has to follow.
    GameObject* tabs = Node("Shown", board, {0, 470}, {1000, 120});
    for (const auto& c : captions)
        Cell(tabs, c.name, c.x, 310, c.label, 50, TextAnchor::MiddleCenter, theme::kGold)->bold =
            true;
    engine::Button* score =
        LabelledButton("TopScoreButton", board, {-330, 470}, {310, 120}, "SCORES", theme::kStay);
    engine::Button* time =
        LabelledButton("TopTimeButton", board, {0, 470}, {310, 120}, "TIMES (s)", theme::kStay);
    engine::Button* steps =
        LabelledButton("TopStepsButton", board, {330, 470}, {310, 120}, "STEPS", theme::kStay);

    // The list area starts empty. The row template is kept beside it under the board, so it never
    // counts as one of the list's own rows.
    GameObject* content = Node("Content", board, {0, -120}, {900, 1000});
    GameObject* row = Node("RowTemplate", board, {0, 0}, {900, 92});
    AddImage(row, kRowShade, false);
    // Rank and value keep 50 units free at the row's ends: the rank starts at -400 and the value
    // ends at 400 in a row that reaches from -450 to 450.
    Cell(row, "Rank", -300, 200, "", 52, TextAnchor::MiddleLeft, theme::kGold)->bold = true;
    Cell(row, "Value", 150, 500, "", 52, TextAnchor::MiddleRight)->bold = true;
    // Inactive, so the empty pattern is not seen in the middle of the board.
    row->SetActive(false);

    auto* panel = board->AddComponent<TrophyPanel>();
    panel->contentPosition = content;
    panel->rowTemplate = row;
    panel->textYourScore = yourScore;
    panel->textSteps = yourSteps;
    panel->textYourTime = yourTime;
    panel->buttonsTopScore = score;
    panel->buttonsTopTime = time;
    panel->buttonsTopSteps = steps;
    engine::Ref<TrophyPanel> ref(panel);
    score->onClick += [ref] {
        if (ref) ref->ShowScore();
    };
    time->onClick += [ref] {
        if (ref) ref->ShowTime();
    };
    steps->onClick += [ref] {
        if (ref) ref->ShowSteps();
    };

    // Landscape: the player's bests over the three list buttons, one above the other, on the
    // left; the list on the right, a little smaller to fit the height.
    constexpr float kLeft = -450;
    InLandscape(board, {0, 0});
    // At 0.85 the 1000-wide row takes up 850 units, from -895 to -45, and so stays in the left
    // half.
    InLandscape(yours, {kLeft - 20, 300})->landscape.localScale = {0.85f, 0.85f, 1};
    // The scale is written after InLandscape has returned, so the rect has to be applied again for
    // it to take effect.
    yours->GetComponent<engine::LandscapeRect>()->Reapply();
    InLandscape(tabs, {kLeft, 0});
    // In the order of `captions`: scores, times, steps. The steps of 150 leave 30 units between
    // buttons 120 tall.
    const float buttonYs[] = {130, -20, -170};
    // The captions are children of `tabs`, which sits at height 0, so the same heights serve them
    // and the buttons. SCORES comes to {-450, 130} both as caption and as button; any other height
    // for `tabs` would pull the two apart.
    for (size_t i = 0; i < std::size(captions); ++i)
        InLandscape(tabs->FindChild(captions[i].name), {0, buttonYs[i]});
    InLandscape(&score->gameObject(), {kLeft, buttonYs[0]});
    InLandscape(&time->gameObject(), {kLeft, buttonYs[1]});
    InLandscape(&steps->gameObject(), {kLeft, buttonYs[2]});
    // Scaled to 0.9, the 900-wide list covers 55 to 865 and stays clear of the left half. As with
    // the row of bests, the scale needs the Reapply that follows.
    InLandscape(content, {460, -75})->landscape.localScale = {0.9f, 0.9f, 1};
    content->GetComponent<engine::LandscapeRect>()->Reapply();
}

}  // namespace scenes::screens
