#include "screens/bonus/DailyBonus.h"

#include <charconv>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "match/Game.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/NetworkTime.h"
#include "data/GameData.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"

using engine::Log;
using DB = FirebaseDatabaseScript;
using Series = DailyBonus::SeriesEnters;

namespace {

constexpr float kNextBoxScale = 1.17f;

// Days from the latest claim to today; nothing while either is unknown.
std::optional<int64_t> DaysSinceLatest() {
    const std::optional<DateTime>& today = NetworkTime::DateCurrent();
    if (!today || !DailyBonus::latestEnter) return std::nullopt;
    return DailyBonus::latestEnter->DaysUntil(*today);
}

bool Fetched() { return DailyBonus::latestEnter != DateTime{}; }

std::string SeriesText(const std::optional<Series>& series) {
    return series ? std::to_string(static_cast<int>(*series)) : "";
}

// The stored series, or none: an empty text, or (with a warning) anything but 0 to 5.
std::optional<Series> ParseSeries(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int value = -1;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 0 || value > 5) {
        Log::Warning("Daily bonus: the stored series is not 0 to 5: " + text.substr(0, 40) +
                     "; the series starts again");
        return std::nullopt;
    }
    return static_cast<Series>(value);
}

Series Advanced(const std::optional<Series>& series) {
    if (!series) return Series::Day1;
    if (*series == Series::DayFinal) return Series::DayFinal;
    return static_cast<Series>(static_cast<int>(*series) + 1);
}

}  // namespace

void DailyBonus::Awake() {
    if (!ClaimInstance(this)) return;
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu == UI::Menu::DailyBonus) DrawBoxes();
    });
    rewards = {{Series::Day1, 50},  {Series::Day2, 100}, {Series::Day3, 150},
               {Series::Day4, 200}, {Series::Day5, 250}, {Series::DayFinal, 300}};
}

bool DailyBonus::IsShouldShowBonus() {
    if (!NetworkTime::DateCurrent()) return false;
    if (!latestEnter) return true;
    if (!Fetched()) return false;
    const std::optional<int64_t> days = DaysSinceLatest();
    // 0: claimed today. Below 0: a claim dated after today, which today cannot pay again.
    return days && *days >= 1;
}

std::optional<Series> DailyBonus::SeriesBeforeClaim() {
    const std::optional<int64_t> days = DaysSinceLatest();
    if (days && *days >= 2) return std::nullopt;
    return entersSeries;
}

void DailyBonus::GetInfoFromServer() {
    DailyBonus* bonus = Instance.get();
    if (!bonus) {
        Log::Warning("Daily bonus: there is no daily bonus in the scene");
        return;
    }
    // On the bonus itself: each new deal stops every routine of the routines manager.
    bonus->StartRoutine(bonus->GettingInfo());
}

engine::Routine DailyBonus::GettingInfo() {
    if (!GameData::playerId) co_return;
    const std::string path = "users/" + DB::PlayerIdText();
    DB::ReadRequest<std::string> latest(path, "latestEnter");
    DB::ReadRequest<std::string> series(path, "entersSeries");
    co_await DB::ReadValue(latest);
    co_await DB::ReadValue(series);
    std::string error;
    latestEnter = Technical::ConvertDateStringToDateTime(latest.value, &error);
    if (!error.empty()) Log::Warning("Daily bonus: the stored latest enter is " + error);
    entersSeries = ParseSeries(series.value);
    DrawBoxes();
    Technical::Console("Latest enter: " +
                       (latestEnter ? Technical::ConvertDateTimeToDateString(*latestEnter) : "") +
                       "   Enters series: " + SeriesText(entersSeries));
    // Whether a bonus is due is for the services' date to say; it may still be on its way.
    while (!NetworkTime::DateCurrent()) co_await engine::NextFrame();
    // Over the table the screen would hold the clock and take the player's taps, which the
    // match's replay (with no services to answer) would not: it opens once the match is
    // reported, over the results. The first-time tutorial is part of the match.
    while (Game::MatchUnreported()) co_await engine::NextFrame();
    DrawBoxes();
    if (!IsShouldShowBonus()) co_return;
    Log::Info("Daily bonus: a bonus is due");
    UI::ShowMenu(UI::Menu::DailyBonus);
}

void DailyBonus::DrawBoxes() {
    const bool due = IsShouldShowBonus();
    // What is due is drawn from where the claim will go on; otherwise what was claimed.
    const std::optional<Series> series = due ? SeriesBeforeClaim() : entersSeries;
    const int claimed = series ? static_cast<int>(*series) : -1;
    for (int i = 0; i < kBoxes; ++i) {
        engine::Image* box = boxes[static_cast<size_t>(i)].get();
        if (!box) continue;
        const bool open = i <= claimed;
        const bool next = due && i == claimed + 1;
        box->sprite = open ? boxUnlockedSprite : next ? boxShadowSprite : boxDefaultSprite;
        const float scale = next ? kNextBoxScale : 1;
        box->rectTransform().localScale = {scale, scale, 1};
        if (engine::GameObject* coins = box->gameObject().FindChild("CoinsImage")) {
            coins->SetActive(open);
            if (auto* image = coins->GetComponent<engine::Image>())
                image->sprite = coinsUnlockedSprite;
        }
    }
    // Opened by the player during a match, the screen shows the bonus but pays it after the
    // report: a claim goes back to the table, at a moment the services' answers decide.
    const bool waits = Game::MatchUnreported();
    if (claimButton) claimButton->SetInteractable(due && !waits);
    if (!statusText) return;
    if (!NetworkTime::DateCurrent()) {
        statusText->text = "Waiting for today's date from the server...";
    } else if (due && waits) {
        const Series next = Advanced(SeriesBeforeClaim());
        statusText->text = "Day " + std::to_string(static_cast<int>(next) + 1) + ": " +
                           std::to_string(rewards[next]) + " coins after this match!";
    } else if (due) {
        const Series next = Advanced(SeriesBeforeClaim());
        statusText->text = "Day " + std::to_string(static_cast<int>(next) + 1) + ": " +
                           std::to_string(rewards[next]) + " coins to claim!";
    } else if (Fetched()) {
        statusText->text = "Claimed! Come back tomorrow.";
    } else {
        statusText->text = "Looking for your bonus...";
    }
}

void DailyBonus::GetBonus() {
    if (!IsShouldShowBonus()) {
        Log::Info("Daily bonus: nothing is due");
        return;
    }
    if (Game::MatchUnreported()) {
        Log::Info("Daily bonus: it is paid once the match is reported");
        return;
    }
    entersSeries = Advanced(SeriesBeforeClaim());
    latestEnter = NetworkTime::DateCurrent();
    SendInfoToServer();
    GameData::AddCoins(rewards[entersSeries]);
    if (coinsShower) {
        coinsShower->gameObject().SetActive(true);
        coinsShower->Stop(true);
        coinsShower->Play();
    }
    Log::Info("<b><color=olive>SFX - COINS SHOWER</color></b>");
    DrawBoxes();
    UI::ShowMenu(UI::Menu::Game);
}

void DailyBonus::SendInfoToServer() {
    const std::string path = "users/" + DB::PlayerIdText();
    DB::WriteValue(DB::WriteRequest<std::string>(
        path + "/latestEnter",
        latestEnter ? Technical::ConvertDateTimeToDateString(*latestEnter) : "", false));
    DB::WriteValue(
        DB::WriteRequest<std::string>(path + "/entersSeries", SeriesText(entersSeries), false));
}

void DailyBonus::RemapRefs(const engine::CloneMap& map) {
    for (auto& box : boxes) map.Remap(box);
    map.Remap(coinsShower);
    map.Remap(statusText);
    map.Remap(claimButton);
}
