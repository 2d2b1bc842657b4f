#include "platform/TournamentScreens.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/widgets/BackKeyButton.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace platform {
namespace {

constexpr engine::Vector2 kColumn{1080, 1920};
constexpr engine::Color kBackdrop{0.06f, 0.08f, 0.14f, 1};
constexpr engine::Color kRow{1, 1, 1, 0.06f};
constexpr engine::Color kAccent{0.3f, 0.6f, 1, 1};
constexpr engine::Color kMuted{0.62f, 0.68f, 0.8f, 1};
constexpr engine::Color kHighlight{1, 0.82f, 0.3f, 1};
constexpr engine::Color kFailure{1, 0.45f, 0.4f, 1};

// Position and size are in the parent's units, so boxes inside the column shrink with its scale.
engine::GameObject* Box(const std::string& name, engine::GameObject* parent, engine::Vector2 at,
                        engine::Vector2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->rectTransform().anchoredPosition = at;
    o->rectTransform().sizeDelta = size;
    return o;
}

engine::Image* Fill(engine::GameObject* o, engine::Color color) {
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

engine::Text* Write(engine::GameObject* parent, const std::string& name, engine::Vector2 at,
                    float width, const std::string& text, int size, engine::Color color,
                    bool bold = false,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    // The box is half as tall again as the font size, so a 40-unit text gets a height of 60.
    auto* t = Box(name, parent, at, {width, size * 1.5f})->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->alignment = align;
    return t;
}

// A root over the whole screen that takes every press, and a portrait column on it scaled to
// fit the canvas.
engine::GameObject* Screen(std::string_view name) {
    engine::GameObject* root = engine::GameObject::Create(std::string(name));
    root->rectTransform().StretchToParent();
    Fill(root, kBackdrop);
    engine::GameObject* column = Box("Column", root, {0, 0}, kColumn);
    const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
    const float fit = std::min({1.0f, canvas.x / kColumn.x, canvas.y / kColumn.y});
    column->rectTransform().localScale = {fit, fit, 1};
    Write(column, "Platform", {0, 820}, 1000, "LOCAL TOURNAMENT", 40, kMuted, true);
    return column;
}

std::string MatchName(int64_t id) {
    return "Match " + std::to_string(id);
}

// The store keeps UTC ("2024-05-01T14:03:22.123Z"); the player reads the local "05-01 16:03".
// Anything that does not parse is shown as it is.
std::string LocalTime(const std::string& iso) {
    std::tm utc{};
    std::istringstream in(iso);
    in >> std::get_time(&utc, "%Y-%m-%dT%H:%M:%S");
    if (in.fail()) return iso;
    // Reads the fields as UTC; mktime would take them as local time and the shown hour would be
    // off by the zone's offset. The fraction and the "Z" after the seconds are left unread.
    const std::time_t when = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&when, &local)) return iso;
    char text[32];
    // strftime returns 0 when the result does not fit, and the stored text is shown then.
    return std::strftime(text, sizeof text, "%m-%d %H:%M", &local) ? text : iso;
}

void AddLastMatches(engine::GameObject* column, const MatchResults& results, float top) {
    Write(column, "LastMatchesTitle", {0, top}, 1000, "LAST MATCHES", 44, kMuted, true);
    float y = top - 100;
    for (const MatchRecord& match : results.lastMatches) {
        engine::GameObject* row =
            Box("Match" + std::to_string(match.id), column, {0, y}, {860, 84});
        Fill(row, kRow)->raycastTarget = false;
        const bool current = match.id == results.matchId;
        const engine::Color color = current ? kHighlight : engine::Color::White();
        using A = engine::TextAnchor;
        Write(row, "Name", {-230, 0}, 360, MatchName(match.id), 40, color, current, A::MiddleLeft);
        Write(row, "When", {30, 0}, 300, LocalTime(match.startedAt), 34, kMuted, false);
        Write(row, "Score", {290, 0}, 240, match.score ? std::to_string(*match.score) : "no score",
              40, color, true, A::MiddleRight);
        y -= 100;
    }
}

}  // namespace

engine::GameObject* TournamentScreens::ShowCover(const MatchInfo& match) {
    engine::GameObject* column = Screen(kCover);
    Write(column, "Title", {0, 120}, 1000, "MATCH STARTING", 88, engine::Color::White(), true);
    Write(column, "Match", {0, -20}, 1000, MatchName(match.matchId), 52, kAccent, true);
    Write(column, "Wish", {0, -160}, 1000, "Good luck!", 46, kMuted);
    return column->parent();
}

engine::GameObject* TournamentScreens::ShowResults(const MatchResults& results,
                                                   std::function<void()> onExit) {
    engine::GameObject* column = Screen(kResults);
    Write(column, "Title", {0, 710}, 1000, MatchName(results.matchId) + " results", 64,
          engine::Color::White(), true);
    Write(column, "ScoreLabel", {0, 540}, 1000, "YOUR SCORE", 44, kMuted, true);
    // The store's score is the one that counts; a repeat report does not change it.
    const int32_t score = results.recorded.value_or(results.reported);
    Write(column, "Score", {0, 400}, 1000, std::to_string(score), 190, kHighlight, true);
    if (!results.recorded) {
        Write(column, "NotSaved", {0, 240}, 1000, "This score could not be saved", 44, kFailure,
              true);
    } else if (results.best && *results.best == score) {
        Write(column, "PersonalBest", {0, 240}, 1000, "\u2605 Your best score", 46, kHighlight,
              true);
    }
    Write(column, "Best", {0, 140}, 1000,
          "Best  " + (results.best ? std::to_string(*results.best) : std::string("-")), 48,
          engine::Color::White(), true);
    AddLastMatches(column, results, 0);

    engine::GameObject* exit = Box(std::string(kExitControl), column, {0, -740}, {620, 160});
    Fill(exit, kAccent);
    auto* button = exit->AddComponent<engine::Button>();
    exit->AddComponent<engine::BackKeyButton>();  // back leaves the results too
    Write(exit, "Label", {0, 0}, 620, "CONTINUE", 70, engine::Color::White(), true);
    // One press leaves; the control then stays down until the screen goes.
    button->onClick += [self = engine::Ref<engine::Button>(button), onExit] {
        if (self) self->SetInteractable(false);
        if (onExit) onExit();
    };
    return column->parent();
}

}  // namespace platform
