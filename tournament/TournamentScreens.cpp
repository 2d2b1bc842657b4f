#include "tournament/TournamentScreens.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>

#include "assets/Theme.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/widgets/BackKeyButton.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace platform {
namespace {

// Dressed like the game it hosts: the table's cloth, a rounded panel, gold figures and a
// rounded green control.
constexpr engine::Vector2 kColumn{1080, 1920};
constexpr engine::Vector2 kPanel{960, 1600};
constexpr engine::Color kRow{1, 1, 1, 0.07f};
constexpr engine::Color kAccent{0.16f, 0.7f, 0.32f, 1};
constexpr engine::Color kMuted{0.72f, 0.78f, 0.88f, 1};
constexpr engine::Color kHighlight = theme::kGold;
constexpr engine::Color kFailure{1, 0.5f, 0.45f, 1};
constexpr engine::Color kQuietChoice{0.36f, 0.39f, 0.47f, 1};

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
    auto* t = Box(name, parent, at, {width, size * 1.5f})->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->alignment = align;
    return t;
}

bool Wide() {
    const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
    return canvas.x > canvas.y;
}

// A root over the whole screen that takes every press, and a column on it of the canvas's
// reference shape (portrait 1080 x 1920, landscape 1920 x 1080) scaled to fit the canvas. The
// content is laid out in portrait units; on a landscape canvas the heading comes down into the
// 1080 units of height and SideBySide splits a tall screen in two.
engine::GameObject* Screen(std::string_view name, engine::Vector2 panel, float panelY,
                           const std::string& heading = "LOCAL TOURNAMENT") {
    engine::GameObject* root = engine::GameObject::Create(std::string(name));
    root->rectTransform().StretchToParent();
    Fill(root, engine::Color::White())->sprite = theme::Backgrounds().front();
    const engine::Vector2 shape = Wide() ? engine::Vector2{kColumn.y, kColumn.x} : kColumn;
    engine::GameObject* column = Box("Column", root, {0, 0}, shape);
    const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
    const float fit = std::min({1.0f, canvas.x / shape.x, canvas.y / shape.y});
    column->rectTransform().localScale = {fit, fit, 1};
    Fill(Box("Panel", column, {0, panelY}, panel), engine::Color::White())->sprite =
        theme::Panel(panel);
    Write(column, "Platform", {0, Wide() ? 440.0f : 860.0f}, 1000, heading, 40, kMuted, true);
    return column;
}

// The results screens on a landscape canvas: what lies above the split (the title, the score
// and what is said of it) goes to the left half, the lists and the control to the right, each
// brought into the 1080 units of height; the panel widens behind both.
constexpr float kSplitY = 120;
constexpr float kHalfX = 470;
constexpr float kUpperDrop = -520, kLowerRise = 330;

void SideBySide(engine::GameObject* container) {
    if (!Wide()) return;
    for (const auto& child : container->children()) {
        const std::string& name = child->name();
        if (name == "Panel" || name == "Platform" || name == "Board") continue;
        engine::Vector2& at = child->rectTransform().anchoredPosition;
        at = at.y > kSplitY ? engine::Vector2{at.x - kHalfX, at.y + kUpperDrop}
                            : engine::Vector2{at.x + kHalfX, at.y + kLowerRise};
    }
    if (engine::GameObject* panel = container->FindChild("Panel")) {
        constexpr engine::Vector2 kWidePanel{1840, 1020};
        panel->rectTransform().anchoredPosition = {0, -20};
        panel->rectTransform().sizeDelta = kWidePanel;
        panel->GetComponent<engine::Image>()->sprite = theme::Panel(kWidePanel);
    }
    if (engine::GameObject* heading = container->FindChild("Platform"))
        heading->rectTransform().anchoredPosition = {-kHalfX, 440};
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
    const std::time_t when = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&when, &local)) return iso;
    char text[32];
    return std::strftime(text, sizeof text, "%m-%d %H:%M", &local) ? text : iso;
}

void AddLastMatches(engine::GameObject* column, const MatchResults& results, float top) {
    Write(column, "LastMatchesTitle", {0, top}, 1000, "LAST MATCHES", 44, kMuted, true);
    float y = top - 100;
    for (const MatchRecord& match : results.lastMatches) {
        engine::GameObject* row =
            Box("Match" + std::to_string(match.id), column, {0, y}, {840, 84});
        Fill(row, kRow)->raycastTarget = false;
        const bool current = match.id == results.matchId;
        const engine::Color color = current ? kHighlight : engine::Color::White();
        using A = engine::TextAnchor;
        Write(row, "Name", {-220, 0}, 360, MatchName(match.id), 40, color, current, A::MiddleLeft);
        Write(row, "When", {30, 0}, 300, LocalTime(match.startedAt), 34, kMuted, false);
        Write(row, "Score", {280, 0}, 240, match.score ? std::to_string(*match.score) : "no score",
              40, color, true, A::MiddleRight);
        y -= 100;
    }
}

void AddExitControl(engine::GameObject* column, float y, std::function<void()> onExit) {
    constexpr engine::Vector2 kExitSize{620, 170};
    engine::GameObject* exit =
        Box(std::string(TournamentScreens::kExitControl), column, {0, y}, kExitSize);
    Fill(exit, kAccent)->sprite = theme::Button(kExitSize);
    auto* button = exit->AddComponent<engine::Button>();
    exit->AddComponent<engine::BackKeyButton>();  // back leaves the results too
    Write(exit, "Label", {0, 6}, 620, "CONTINUE", 70, engine::Color::White(), true);
    // One press leaves; the control then stays down until the screen goes.
    button->onClick += [self = engine::Ref<engine::Button>(button), onExit] {
        if (self) self->SetInteractable(false);
        if (onExit) onExit();
    };
}

}  // namespace

std::string TournamentScreens::Title(const std::string& tournament) {
    // "current" is what the game asks for, not a name to show.
    if (tournament.empty() || tournament == "current") return "TOURNAMENT";
    // Our services' rolling rounds are "rolling-YYYYMMDD-HHMM" (UTC): the player reads the
    // round's start in their own time.
    std::tm utc{};
    std::istringstream in(tournament);
    in >> std::get_time(&utc, "rolling-%Y%m%d-%H%M");
    if (!in.fail() && in.peek() == std::char_traits<char>::eof()) {
        const std::time_t when = timegm(&utc);
        std::tm local{};
        char text[32];
        if (localtime_r(&when, &local) && std::strftime(text, sizeof text, "%H:%M", &local))
            return std::string("TOURNAMENT \u00b7 ROUND OF ") + text;
    }
    return "TOURNAMENT " + tournament;
}

std::string TournamentScreens::Entrants(int64_t count) {
    return std::to_string(count) + (count == 1 ? " entrant" : " entrants");
}

std::string TournamentScreens::AgainstTheBest(const StandingView& v) {
    if (v.verdict == StandingView::Verdict::Refused) return "";
    const std::string best = v.best ? std::to_string(*v.best) : "";
    if (v.verdict == StandingView::Verdict::Verifying)
        return v.best ? "Your best to beat: " + best : "Your first tournament score";
    std::string top;
    if (v.rank == 1) {
        top = "Top of the board!";
    } else if (!v.rows.empty() && v.rows.front().score > v.score) {
        top = std::to_string(int64_t{v.rows.front().score} - v.score) + " behind the top";
    }
    std::string mine;
    if (!v.best) {
        mine = "your first score";
    } else if (v.score > *v.best) {
        mine = "new best, +" + std::to_string(int64_t{v.score} - *v.best);
    } else if (v.score == *v.best) {
        mine = "equals your best";
    } else {
        mine = std::to_string(int64_t{*v.best} - v.score) + " below your best of " + best;
    }
    return top.empty() ? mine : top + "  \u00b7  " + mine;
}

namespace {

std::string Heading(const std::string& tournament) { return TournamentScreens::Title(tournament); }

std::string TimeLeft(int64_t seconds) {
    if (seconds <= 0) return "ended";
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld left",
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld left", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

// A row's WATCH control, at its right end.
void AddWatchControl(engine::GameObject* row, const std::string& address,
                     const std::function<void(const std::string&)>& onWatch) {
    constexpr engine::Vector2 kSize{150, 60};
    engine::GameObject* watch = Box("Watch", row, {345, 0}, kSize);
    Fill(watch, kAccent)->sprite = theme::Button(kSize);
    auto* button = watch->AddComponent<engine::Button>();
    Write(watch, "Label", {0, 2}, 150, "WATCH", 30, engine::Color::White(), true);
    button->onClick += [address, onWatch] { onWatch(address); };
}

// The part of the results screen that follows the verdict: rebuilt whenever the view changes.
void FillStanding(engine::GameObject* content, const StandingView& v,
                  const std::function<void(const std::string&)>& onWatch) {
    using A = engine::TextAnchor;
    Write(content, "Title", {0, 640}, 900, "Tournament results", 64, kHighlight, true);
    Write(content, "ScoreLabel", {0, 500}, 900,
          v.name.empty() ? "YOUR SCORE" : v.name + "  \u00b7  YOUR SCORE", 44, kMuted, true);
    Write(content, "Score", {0, 370}, 900, std::to_string(v.score), 190, kHighlight, true);
    std::string status;
    engine::Color color = engine::Color::White();
    switch (v.verdict) {
        case StandingView::Verdict::Verifying:
            status = "Checking your match...";
            color = kMuted;
            break;
        case StandingView::Verdict::Accepted:
            status = v.rank ? "Rank " + std::to_string(*v.rank) + " of " +
                                  std::to_string(v.entrants)
                            : "Your score is on the board";
            color = kHighlight;
            break;
        case StandingView::Verdict::Refused:
            status = "Score refused";
            color = kFailure;
            break;
    }
    Write(content, "Verdict", {0, 220}, 900, status, 56, color, true);
    float y = 140;
    if (v.verdict == StandingView::Verdict::Refused) {
        Write(content, "Reason", {0, y}, 900, v.reason, 34, kFailure);
        y -= 70;
    } else if (v.verdict == StandingView::Verdict::Accepted) {
        Write(content, "Facts", {0, y}, 900,
              TournamentScreens::Entrants(v.entrants) + "  \u00b7  " + TimeLeft(v.secondsLeft), 38,
              kMuted);
        y -= 70;
    }
    if (const std::string beat = TournamentScreens::AgainstTheBest(v); !beat.empty()) {
        // Close under the facts, so the board keeps its six rows above the exit control.
        Write(content, "AgainstTheBest", {0, y}, 900, beat, 38, engine::Color::White(), true);
        y -= 50;
    }
    if (v.rows.empty()) return;
    Write(content, "BoardTitle", {0, y - 30}, 1000, "LEADERBOARD", 44, kMuted, true);
    y -= 130;
    for (const StandingView::Row& r : v.rows) {
        if (y < -560) break;
        engine::GameObject* row = Box("Place" + std::to_string(r.rank), content, {0, y}, {840, 76});
        Fill(row, kRow)->raycastTarget = false;
        const engine::Color c = r.you ? kHighlight : engine::Color::White();
        Write(row, "Rank", {-360, 0}, 100, std::to_string(r.rank), 38, c, true, A::MiddleLeft);
        Write(row, "Name", {-60, 0}, 480, r.you && r.name.empty() ? "You" : r.name, 38, c, r.you,
              A::MiddleLeft);
        const bool watchable = onWatch && !r.watch.empty() &&
                               (r.rank <= TournamentScreens::kWatchablePlaces || r.you);
        // Beside a WATCH control the score stands further left.
        Write(row, "Score", {watchable ? 160.0f : 300.0f, 0}, 220, std::to_string(r.score), 38, c,
              true, A::MiddleRight);
        if (watchable) AddWatchControl(row, r.watch, onWatch);
        y -= 88;
    }
}

class StandingFollower : public engine::ComponentOf<StandingFollower> {
public:
    std::function<StandingView()> view;
    std::function<void(const std::string&)> onWatch;
    engine::Ref<engine::GameObject> content;
    uint64_t shown = ~0ull;

protected:
    void Update() override {
        if (!view) return;
        const StandingView v = view();
        if (v.version == shown) return;
        shown = v.version;
        if (content) engine::GameObject::Destroy(content.get());
        engine::GameObject* fresh = engine::GameObject::Create("Standing", &gameObject());
        content = fresh;
        FillStanding(fresh, v, onWatch);
        SideBySide(fresh);
    }
};

}  // namespace

engine::GameObject* TournamentScreens::ShowEntering(const std::string& tournament) {
    engine::GameObject* column = Screen(kCover, {900, 620}, -20, Heading(tournament));
    Write(column, "Title", {0, 120}, 1000, "ENTERING", 88, engine::Color::White(), true);
    Write(column, "Match", {0, -20}, 1000, "One match, the same deal for everyone", 40, kAccent,
          true);
    Write(column, "Wish", {0, -160}, 1000, "Good luck!", 46, kMuted);
    return column->parent();
}

void TournamentScreens::ShowEntryRefused(engine::GameObject* cover, const EntryRefusal& refusal,
                                         std::function<void()> onPractice,
                                         std::function<void()> onBack) {
    if (!cover) return;
    engine::GameObject* column = cover->FindChild("Column");
    if (!column) return;
    for (const char* name : {"Title", "Match", "Wish"})
        if (engine::GameObject* o = column->FindChild(name)) o->SetActive(false);
    if (engine::GameObject* panel = column->FindChild("Panel")) {
        constexpr engine::Vector2 kTall{900, 900};
        panel->rectTransform().sizeDelta = kTall;
        panel->rectTransform().anchoredPosition = {0, -60};
        panel->GetComponent<engine::Image>()->sprite = theme::Panel(kTall);
    }
    Write(column, "Refused", {0, 250}, 840, refusal.headline, 54, engine::Color::White(), true);
    Write(column, "Reason", {0, 150}, 840, refusal.detail, 44, kMuted);
    static constexpr engine::Vector2 kChoice{620, 150};
    auto choice = [column](const char* name, float y, const char* label, engine::Color color,
                           std::function<void()> onPress) {
        engine::GameObject* o = Box(name, column, {0, y}, kChoice);
        Fill(o, color)->sprite = theme::Button(kChoice);
        auto* button = o->AddComponent<engine::Button>();
        Write(o, "Label", {0, 6}, 600, label, 58, engine::Color::White(), true);
        // One press decides; the cover goes with the choice.
        button->onClick += [self = engine::Ref<engine::Button>(button), onPress] {
            if (!self || !self->interactable()) return;
            self->SetInteractable(false);
            if (onPress) onPress();
        };
        return o;
    };
    choice("PracticeChoice", -20, "PRACTICE MATCH", kAccent, std::move(onPractice));
    Write(column, "Kept", {0, -120}, 1000, "Its score stays on this device", 36, kMuted);
    choice("BackChoice", -280, "BACK", kQuietChoice,
           std::move(onBack))
        ->AddComponent<engine::BackKeyButton>();
}

engine::GameObject* TournamentScreens::ShowStanding(
    std::function<StandingView()> view, std::function<void()> onExit,
    std::function<void(const std::string&)> onWatch) {
    const StandingView first = view();
    engine::GameObject* column = Screen(kResults, kPanel, -40, Heading(first.tournament));
    engine::GameObject* holder = Box("Board", column, {0, 0}, kColumn);
    auto* follower = holder->AddComponent<StandingFollower>();
    follower->view = std::move(view);
    follower->onWatch = std::move(onWatch);
    AddExitControl(column, -700, std::move(onExit));
    SideBySide(column);
    return column->parent();
}

engine::GameObject* TournamentScreens::ShowCover(const MatchInfo& match) {
    engine::GameObject* column = Screen(kCover, {900, 620}, -20);
    Write(column, "Title", {0, 120}, 1000, match.practice ? "PRACTICE MATCH" : "MATCH STARTING",
          88, engine::Color::White(), true);
    Write(column, "Match", {0, -20}, 1000,
          match.practice ? "Its score stays on this device" : MatchName(match.matchId), 52,
          kAccent, true);
    Write(column, "Wish", {0, -160}, 1000, "Good luck!", 46, kMuted);
    return column->parent();
}

engine::GameObject* TournamentScreens::ShowResults(const MatchResults& results,
                                                   std::function<void()> onExit) {
    engine::GameObject* column = Screen(kResults, kPanel, -40);
    Write(column, "Title", {0, 640}, 900, MatchName(results.matchId) + " results", 64,
          kHighlight, true);
    Write(column, "ScoreLabel", {0, 500}, 900, "YOUR SCORE", 44, kMuted, true);
    // The store's score is the one that counts; a repeat report does not change it.
    const int32_t score = results.recorded.value_or(results.reported);
    Write(column, "Score", {0, 370}, 900, std::to_string(score), 190, kHighlight, true);
    // A note under the score when there is one, then the best score, with no gap between.
    float y = 220;
    if (!results.recorded) {
        Write(column, "NotSaved", {0, y}, 900, "This score could not be saved", 44, kFailure,
              true);
        y -= 90;
    } else if (results.best && *results.best == score) {
        Write(column, "PersonalBest", {0, y}, 900, "\u2605 Your best score", 46, kHighlight,
              true);
        y -= 90;
    }
    Write(column, "Best", {0, y}, 900,
          "Best  " + (results.best ? std::to_string(*results.best) : std::string("-")), 48,
          engine::Color::White(), true);
    AddLastMatches(column, results, y - 130);

    AddExitControl(column, -700, std::move(onExit));
    SideBySide(column);
    return column->parent();
}

}  // namespace platform
