#include "data/GameData.h"

#include <charconv>
#include <exception>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "data/DailyRecord.h"
#include "data/DatabaseValue.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/Outbox.h"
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
    dailyrecord::Begin();
    dailySave_ = StartRoutine(DailyWonServerSave(result, dailyDate));
}

bool GameData::DailySaveRunning() const {
    return engine::Engine::Current().routines().IsRunning(dailySave_);
}

namespace {

// The last value this device still has to send to `path`: a player the services have not
// named yet has nothing stored there, only what waits in the outbox.
std::optional<nlohmann::json> StillToSend(const std::string& path) {
    const std::optional<std::string> joined = online::database::JoinPath(path);
    if (!joined || !engine::Engine::HasCurrent()) return std::nullopt;
    const std::string kept = online::database::EncodePath(*joined);
    std::optional<nlohmann::json> last;
    for (const online::outbox::Entry& entry :
         online::outbox::Stored(engine::Engine::Current().dataFolder())) {
        if (entry.path != kept) continue;
        nlohmann::json value = nlohmann::json::parse(entry.body, nullptr, false);
        if (!value.is_discarded()) last = std::move(value);
    }
    return last;
}

std::optional<GameData::DailyGameResult> ResultOf(const std::optional<nlohmann::json>& value) {
    if (!value || !value->is_object()) return std::nullopt;
    const nlohmann::json& v = *value;
    if (!v.contains("isOnTime") || !v["isOnTime"].is_boolean() || !v.contains("steps") ||
        !v["steps"].is_number_integer() || !v.contains("time") || !v["time"].is_number())
        return std::nullopt;
    GameData::DailyGameResult result;
    result.isOnTime = v["isOnTime"].get<bool>();
    result.steps = v["steps"].get<int32_t>();
    result.time = v["time"].get<float>();
    return result;
}

}  // namespace

engine::Routine GameData::DailyWonServerSave(DailyGameResult result, DateTime dailyDate) {
    using DB = FirebaseDatabaseScript;
    Log::Info("Daily result " + result.ToJson());
    const std::string day = Technical::ConvertDateTimeToDateString(dailyDate);
    // Before the services have named the player the writes wait in the outbox, naming the
    // player by its slot, for the identifier to arrive (in this run or a later one).
    const bool named = GameData::playerId.has_value();
    const std::string id = named ? DB::PlayerIdText() : std::string(online::outbox::kPlayerSlot);
    const std::string globalPath = "daily/" + day + "/users/" + id;
    const std::string userPath = "users/" + id + "/daily/" + day;
    const std::string crownsPath = "users/" + id;

    std::optional<DailyGameResult> old;
    DB* database = DB::Instance.get();
    if (!database) {
        Log::Error("DailyWonServerSave: no database in the scene; the result is not recorded");
        co_return;
    }
    if (named) {
        co_await database->GetDailyData(dailyDate, old);
    } else {
        Log::Info("Daily result waits for the player's identifier");
        old = ResultOf(StillToSend(userPath));
    }
    Log::Info("Daily result stored before: " + (old ? old->ToJson() : std::string("none")));
    // An equal or better earlier time stands, and nothing is written.
    if (old && !(old->time > result.time)) {
        Log::Info("Daily result kept: " + old->ToJson());
        // Still on its way (with the day's crown, if that waits too), it is this win's record.
        if (!named) {
            for (const std::string& path : {globalPath, userPath}) dailyrecord::Writes(path);
            if (StillToSend(crownsPath + "/crowns")) dailyrecord::Writes(crownsPath + "/crowns");
        }
        dailyrecord::Finish();
        co_return;
    }
    // A crown belongs to the day, once: to its first result made on the day itself.
    const bool crownEarned = result.isOnTime && !(old && old->isOnTime);
    if (old) result.isOnTime = result.isOnTime || old->isOnTime;

    const std::string json = result.ToJson();
    for (const std::string& path : {globalPath, userPath}) {
        dailyrecord::Writes(path);
        DB::WriteValue(DB::WriteRequest<std::string>(path, json, true));
    }

    if (crownEarned) {
        std::string stored;
        if (named) {
            DB::ReadRequest<std::string> crowns(crownsPath, "crowns");
            co_await DB::ReadValue(crowns);
            stored = crowns.value;
        } else if (std::optional<nlohmann::json> waiting = StillToSend(crownsPath + "/crowns");
                   waiting && waiting->is_string()) {
            stored = waiting->get<std::string>();
        }
        std::optional<int> count = stored.empty() ? 0 : Number<int>(stored);
        if (!count || *count < 0) {
            // Counting on from a number we cannot read would overwrite the player's crowns.
            Log::Warning("Daily: the stored crown count is not a number: " +
                         stored.substr(0, 40) + "; it is left as it is");
        } else {
            const int crownCount = *count + 1;
            dailyrecord::Writes(crownsPath + "/crowns");
            DB::WriteValue(DB::WriteRequest<std::string>(crownsPath + "/crowns",
                                                         std::to_string(crownCount), false));
            crownsCounted(crownCount);
            StatisticSave::SaveDaily();
        }
    }
    dailyrecord::Finish();
    Log::Info("Daily result saved: " + json);
}

void GameData::RemapRefs(const engine::CloneMap& map) {
    for (auto& output : coinsOutputs) map.Remap(output);
}
