#include "screens/daily/Daily.h"

#include <charconv>

#include "engine/CloneMap.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "kit/Dev_GameManager.h"
#include "match/Game.h"
#include "screens/daily/Calendar.h"
#include "data/DatabaseValue.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/GameData.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"

using engine::Log;
using DB = FirebaseDatabaseScript;

namespace {

void ShowNumber(const engine::Ref<engine::Text>& text, int value) {
    if (text) text->text = std::to_string(value);
}

std::optional<int> CrownCount(const std::string& text) {
    if (text.empty()) return 0;
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

void Daily::SetCrownsAllTime(int value) {
    _crownsAllTime = value;
    ShowNumber(crownsAllTimeText, value);
}

void Daily::SetCrownsMonth(int value) {
    _crownsMonth = value;
    ShowNumber(crownsMonthText, value);
}

int Daily::DailySeed(const DateTime& date) { return 31 * date.month + 12 * date.year + date.day; }

void Daily::ChooseDay(int day) {
    selectedDay = day;
    Calendar* calendar = Calendar::Instance.get();
    const DateTime shown = calendar ? calendar->dateCurrent : DateTime{};
    if (dateText) dateText->text = Calendar::MonthName(shown.month) + " " + std::to_string(day);
    if (calendar) calendar->MarkChosen(day);
    StartRoutine(ReadSolved(DateTime::Date(shown.year, shown.month, day)));
}

engine::Routine Daily::ReadSolved(DateTime date) {
    DB::ReadRequest<std::optional<bool>> request(
        "daily/" + Technical::ConvertDateTimeToDateString(date) + "/users/" + DB::PlayerIdText(),
        "isOnTime");
    co_await DB::ReadValue(request);
    Log::Info("isOnTime " + online::database::Text(request.value));
    // Only the latest choice speaks: an answer for a day chosen before it is dropped.
    Calendar* calendar = Calendar::Instance.get();
    if (selectedDay != date.day || !calendar || calendar->dateCurrent.month != date.month) co_return;
    if (isSolvedText) isSolvedText->text = request.value ? "Solved" : "Unsolved";
}

void Daily::StartDailyGame() {
    Calendar* calendar = Calendar::Instance.get();
    if (!calendar || selectedDay < 1) {
        Log::Error("StartDailyGame: no day chosen in the calendar");
        return;
    }
    const DateTime day =
        DateTime::Date(calendar->dateCurrent.year, calendar->dateCurrent.month, selectedDay);
    if (!Game::Instance) {
        dayDue = day;
        playWanted.Emit();
        return;
    }
    PlayDaily(day);
}

void Daily::PlayDaily(DateTime date) {
    if (!Game::MayDealAgain()) {
        Log::Warning(std::string(Game::kOneDealReason) + ": the daily challenge does not start");
        return;
    }
    UI::ShowMenu(UI::Menu::Game);
    if (Calendar* calendar = Calendar::Instance.get()) calendar->dateCurrent = date;
    selectedDay = date.day;
    const int seed = DailySeed(date);
    Log::Info("Daily challenge " + Technical::ConvertDateTimeToDateString(date) + ", seed " +
              std::to_string(seed));
    Game* game = Game::Instance.get();
    if (!game) {
        Log::Error("PlayDaily: no match controller in the scene");
        return;
    }
    game->StartGame(seed, false, true, false);
    dailyMatchDate_ = date;
}

void Daily::Update() {
    // The match the home screen asked for has its first deal: the chosen day replaces it.
    if (dayDue && Game::Instance && Game::Instance->deck && !Game::Instance->spawning &&
        Game::state == Game::State::Start) {
        const DateTime day = *dayDue;
        dayDue.reset();
        PlayDaily(day);
    }
    // The daily match's clock counts the time played: from the first card, while nothing
    // covers the table, until the match ends.
    Game* game = Game::Instance.get();
    if (!dailyMatchDate_ || !game || !Game::isDailyGame) return;
    if (Game::state != Game::State::Game || !game->InPlay() || game->TableCovered()) return;
    if (game->PauseMenu && game->PauseMenu->activeSelf()) return;
    if (game->devManager && game->devManager->isPaused) return;
    game->SetGameTime(game->GameTime() + engine::Time::deltaTime());
}

void Daily::DailyGameWon() {
    Game* game = Game::Instance.get();
    if (!dailyMatchDate_ || !game || !Game::isDailyGame) return;
    const DateTime date = *dailyMatchDate_;
    dailyMatchDate_.reset();  // one result per match
    Log::Info("Daily challenge won: " + Technical::ConvertDateTimeToDateString(date));
    if (GameData* data = GameData::Instance.get())
        data->DailyWon(Game::Steps(), game->GameTime(), date);
}

void Daily::RefreshDaily() { StartRoutine(RefreshDailyServer()); }

engine::Routine Daily::CrownRoutine() {
    DB::ReadRequest<std::string> crowns("users/" + DB::PlayerIdText(), "crowns");
    co_await DB::ReadValue(crowns);
    Log::Info("Crowns " + crowns.value);
    if (std::optional<int> count = CrownCount(crowns.value)) {
        SetCrownsAllTime(*count);
    } else {
        Log::Warning("Daily: the stored crown count is not a number: " + crowns.value.substr(0, 40));
    }
}

engine::Routine Daily::RefreshDailyServer() {
    Calendar* calendar = Calendar::Instance.get();
    if (!calendar) co_return;
    const int year = calendar->dateCurrent.year, month = calendar->dateCurrent.month;
    SetCrownsMonth(0);
    co_await CrownRoutine();
    DB::ReadRequest<online::database::Map> results("users/" + DB::PlayerIdText(), "daily");
    co_await DB::ReadValue(results);
    calendar = Calendar::Instance.get();
    // The player turned to the other month meanwhile: its own refresh marks it.
    if (!calendar || calendar->dateCurrent.year != year || calendar->dateCurrent.month != month)
        co_return;
    int crownsMonth = 0;
    for (int k = 1; k <= calendar->activeDays; ++k) {
        Day* cell = calendar->DayCell(k);
        if (!cell) continue;
        const auto entry =
            results.value.find(Technical::ConvertDateTimeToDateString(DateTime::Date(year, month, k)));
        if (entry == results.value.end()) {
            cell->SetMode(Day::Mode::Day);
            continue;
        }
        Log::Info(std::to_string(k) + "  " + entry->second.dump());
        bool onTime = false;
        if (entry->second.is_object()) {
            const auto flag = entry->second.find("isOnTime");
            onTime = flag != entry->second.end() && flag->is_boolean() && flag->get<bool>();
        }
        cell->SetMode(onTime ? Day::Mode::Crown : Day::Mode::Win);
        if (onTime) ++crownsMonth;
    }
    SetCrownsMonth(crownsMonth);
}

void Daily::RemapRefs(const engine::CloneMap& map) {
    map.Remap(dateText);
    map.Remap(isSolvedText);
    map.Remap(crownsAllTimeText);
    map.Remap(crownsMonthText);
}

void Daily::Awake() {
    if (!ClaimInstance(this)) return;
    Game::dailyWon.Connect(*this, [this] { DailyGameWon(); });
    GameData::crownsCounted.Connect(*this, [this](int crowns) { SetCrownsAllTime(crowns); });
}
