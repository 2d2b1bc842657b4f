#include "data/GameData.h"

#include <charconv>
#include <exception>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/NetworkTime.h"
#include "data/Files.h"
#include "data/Statistic.h"
#include "kit/Technical.h"

using engine::Log;

namespace {

template <typename T>
std::optional<T> Number(const std::string& text) {
    T value{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A stored number, or `fallback` (with a warning) when the line holds something else: one bad
// line must not cost the player the settings stored after it.
template <typename T>
std::optional<T> StoredNumber(Files::Param param) {
    const std::string text = Files::ReadParam(param);
    if (text.empty()) return std::nullopt;
    std::optional<T> value = Number<T>(text);
    if (!value)
        Log::Warning("LoadGameData: " + Files::ParamName(param) + " is not a number: " +
                     text.substr(0, 40));
    return value;
}

void ShowNumberChange(const char* what, int from, int to) {
    Log::Info(std::string(what) + " has been changed from " + std::to_string(from) + " to " +
              std::to_string(to));
}

}  // namespace

std::string GameData::DailyGameResult::ToJson() const {
    nlohmann::ordered_json j;
    j["isOnTime"] = isOnTime;
    j["steps"] = steps;
    j["time"] = time;
    return j.dump();
}

void GameData::Awake() {
    if (!ClaimInstance(this)) return;
    // What the player earned stays theirs: the balance comes back from the parameter file.
    const std::string stored = Files::ReadParam(Files::Param::Coins);
    if (stored.empty()) return;
    std::optional<int> coins = Number<int>(stored);
    if (!coins || *coins < 0) {
        Log::Warning("Coins: the stored balance is not a coin count: " + stored.substr(0, 40) +
                     "; keeping " + std::to_string(_coins));
        return;
    }
    _coins = *coins;
}

void GameData::SetComplexity(int value) {
    ShowNumberChange("Complexity", _complexity, value);
    _complexity = value;
}

void GameData::SetWinningDeal(int value) {
    ShowNumberChange("WinningDeal", _winningDeal, value);
    _winningDeal = value;
}

void GameData::SetCoins(int value) {
    _coins = value < 0 ? 0 : value;
    Files::SaveParam(Files::Param::Coins, _coins);
    ShowCoins();
}

void GameData::AddCoins(int delta) {
    const int64_t sum = static_cast<int64_t>(_coins) + delta;
    SetCoins(sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(sum));
}

void GameData::ShowCoins() {
    GameData* data = Instance.get();
    if (!data) return;
    const std::string text = std::to_string(_coins);
    for (const engine::Ref<engine::Text>& output : data->coinsOutputs)
        if (output) output->text = text;
}

void GameData::LoadGameData() {
    Log::Info("LoadGameData Start");
    modesLoading();
    GameData* data = Instance.get();

    const int winningDeal = StoredNumber<int>(Files::Param::WinningDeal).value_or(70);
    Log::Info("WinningDeal " + std::to_string(winningDeal));
    const int complexity = StoredNumber<int>(Files::Param::Complexity).value_or(30);
    Log::Info("Complexity " + std::to_string(complexity));
    if (data) {
        data->SetWinningDeal(winningDeal);
        data->SetComplexity(complexity);
    }

    // The first deal draws its own seed; drawing one here as well would shift every deal of the
    // shared stream by one draw.
    if (std::optional<int> seed = StoredNumber<int>(Files::Param::GameSeed)) {
        seedLoaded(*seed);
    } else {
        Log::Info("GameSeed: none stored, the first deal makes the seed locally");
    }

    if (data) {
        if (std::optional<int32_t> score = StoredNumber<int32_t>(Files::Param::ScoreBest)) {
            Log::Info("ScoreBest " + std::to_string(*score));
            data->scoreBest = score;
        }
        if (std::optional<int32_t> steps = StoredNumber<int32_t>(Files::Param::StepsBest))
            data->stepsBest = steps;
        if (std::optional<float> time = StoredNumber<float>(Files::Param::TimeBest))
            data->timeBest = time;
    }
    Log::Info("LoadGameData End");
}

void GameData::DailyWon(int steps, float time, DateTime dailyDate) {
    DailyGameResult result;
    result.time = time;
    result.steps = steps;
    // The services' day decides (the device's only until it is known): turning the device's
    // clock back to a past day earns no crown.
    result.isOnTime = dailyDate.SameDay(NetworkTime::Today());
    dailySave_ = StartRoutine(DailyWonServerSave(result, dailyDate));
}

bool GameData::DailySaveRunning() const {
    return engine::Engine::Current().routines().IsRunning(dailySave_);
}

engine::Routine GameData::DailyWonServerSave(DailyGameResult result, DateTime dailyDate) {
    using DB = FirebaseDatabaseScript;
    Log::Info("Daily result " + result.ToJson());
    const std::string day = Technical::ConvertDateTimeToDateString(dailyDate);
    const std::string id = DB::PlayerIdText();
    const std::string globalPath = "daily/" + day + "/users/" + id;
    const std::string userPath = "users/" + id + "/daily/" + day;
    const std::string crownsPath = "users/" + id;

    std::optional<DailyGameResult> old;
    if (DB* database = DB::Instance.get()) {
        co_await database->GetDailyData(dailyDate, old);
    } else {
        Log::Error("DailyWonServerSave: no database in the scene; the result is not recorded");
        co_return;
    }
    Log::Info("Daily result stored before: " + (old ? old->ToJson() : std::string("none")));
    // An equal or better earlier time stands, and nothing is written.
    if (old && !(old->time > result.time)) {
        Log::Info("Daily result kept: " + old->ToJson());
        co_return;
    }
    // A crown belongs to the day, once: to its first result made on the day itself.
    const bool crownEarned = result.isOnTime && !(old && old->isOnTime);
    if (old) result.isOnTime = result.isOnTime || old->isOnTime;

    const std::string json = result.ToJson();
    DB::WriteValue(DB::WriteRequest<std::string>(globalPath, json, true));
    DB::WriteValue(DB::WriteRequest<std::string>(userPath, json, true));

    if (crownEarned) {
        DB::ReadRequest<std::string> crowns(crownsPath, "crowns");
        co_await DB::ReadValue(crowns);
        std::optional<int> count = crowns.value.empty() ? 0 : Number<int>(crowns.value);
        if (!count || *count < 0) {
            // Counting on from a number we cannot read would overwrite the player's crowns.
            Log::Warning("Daily: the stored crown count is not a number: " +
                         crowns.value.substr(0, 40) + "; it is left as it is");
        } else {
            const int crownCount = *count + 1;
            DB::WriteValue(DB::WriteRequest<std::string>(crownsPath + "/crowns",
                                                         std::to_string(crownCount), false));
            crownsCounted(crownCount);
            StatisticSave::SaveDaily();
        }
    }
    Log::Info("Daily result saved: " + json);
}

void GameData::RemapRefs(const engine::CloneMap& map) {
    for (auto& output : coinsOutputs) map.Remap(output);
}
