#include "data/Statistic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "data/Files.h"
#include "kit/Constants.h"

using engine::Log;
using Json = nlohmann::ordered_json;

namespace {

// The record's members in field order; one table serves writing, reading and showing.
template <typename F>
void ForEachField(StatisticData& d, F&& f) {
    f("WonGame", d.WonGame);
    f("LostGame", d.LostGame);
    f("ShortestTime", d.ShortestTime);
    f("LongestTime", d.LongestTime);
    f("AverageTime", d.AverageTime);
    f("FewestTime", d.FewestTime);
    f("MostMoves", d.MostMoves);
    f("WinsWithoutUndo", d.WinsWithoutUndo);
    f("HighStandarScore", d.HighStandarScore);
    f("HighVegasScore", d.HighVegasScore);
    f("CurrentWinStrick", d.CurrentWinStrick);
    f("LongestWinStrick", d.LongestWinStrick);
    f("TimedWins", d.TimedWins);
    f("TotalTime", d.TotalTime);
}

std::string PlainNumber(int32_t value) { return std::to_string(value); }

// Minutes as a player reads them: up to two decimals, trailing zeros dropped.
std::string PlainNumber(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Reads one member; a missing member keeps its 0, a member of the wrong kind fails the record.
bool ReadMember(const Json& object, const char* name, int32_t& out, std::string& error) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_number_integer() ||
        it->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        it->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        error = std::string(name) + " is not a 32-bit integer";
        return false;
    }
    out = static_cast<int32_t>(it->get<int64_t>());
    return true;
}

bool ReadMember(const Json& object, const char* name, float& out, std::string& error) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string(name) + " is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

bool ReadBlock(const Json& object, const char* name, StatisticData& out, std::string& error) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) {
        error = std::string(name) + " is not an object";
        return false;
    }
    bool ok = true;
    ForEachField(out, [&](const char* field, auto& value) {
        if (ok) ok = ReadMember(*it, field, value, error);
    });
    return ok;
}

Json BlockJson(StatisticData d) {
    Json block = Json::object();
    ForEachField(d, [&](const char* field, auto& value) { block[field] = value; });
    return block;
}

template <typename T>
bool ReadList(const Json& object, const char* name, std::vector<T>& out, std::string& error) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_array()) {
        error = std::string(name) + " is not a list";
        return false;
    }
    for (const Json& entry : *it) {
        T value{};
        Json holder = Json::object();
        holder["entry"] = entry;
        if (!ReadMember(holder, "entry", value, error)) {
            error = std::string("an entry of ") + name + " is not a number of its kind";
            return false;
        }
        out.push_back(value);
    }
    return true;
}

std::optional<Json> ParseObject(const std::string& text, std::string* error) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    return json;
}

bool Write(Files::Param key, const std::string& json) { return Files::SaveParam(key, json); }

// The block of the current game's draw mode.
StatisticData& BlockOfCurrentGame(StatisticInfo& info, const MatchFacts& match) {
    return match.known && match.drawThree ? info.Draw3 : info.Draw1;
}

MatchFacts AskMatch() {
    MatchFacts facts;
    StatisticSave::askMatch(facts);
    return facts;
}


// Keeps the smaller time; 0 means no win has been timed yet.
void KeepSmaller(float& field, float t) {
    if (field <= 0 || t < field) field = t;
}

template <typename T, typename Before>
void SaveTrophy(std::vector<T> TrophyData::*list, T value, Before before) {
    std::optional<TrophyData> record = TrophySave::Read();
    if (!record) return;
    std::vector<T>& entries = (*record).*list;
    entries.push_back(value);
    // Stable: a value equal to a stored one ranks after it.
    std::stable_sort(entries.begin(), entries.end(), before);
    if (entries.size() > TrophyData::kMaxEntries) entries.resize(TrophyData::kMaxEntries);
    Write(Files::Param::Trophy, record->ToJson());
}

}  // namespace

std::string StatisticData::ShownField(int index) const {
    std::string shown;
    int i = 0;
    StatisticData copy = *this;
    ForEachField(copy, [&](const char*, auto& value) {
        if (i++ == index && index < kShownFields) shown = PlainNumber(value);
    });
    return shown;
}

std::string StatisticInfo::ToJson() const {
    Json json = Json::object();
    json["Draw1"] = BlockJson(Draw1);
    json["Draw3"] = BlockJson(Draw3);
    json["Crowns"] = Crowns;
    json["Tropies"] = Tropies;
    return json.dump();
}

std::optional<StatisticInfo> StatisticInfo::FromJson(const std::string& text, std::string* error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    StatisticInfo info;
    std::string why;
    if (!ReadBlock(*json, "Draw1", info.Draw1, why) || !ReadBlock(*json, "Draw3", info.Draw3, why) ||
        !ReadMember(*json, "Crowns", info.Crowns, why) ||
        !ReadMember(*json, "Tropies", info.Tropies, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return info;
}

std::string TrophyData::ToJson() const {
    Json json = Json::object();
    json["score"] = score;
    json["times"] = times;
    json["steps"] = steps;
    return json.dump();
}

std::optional<TrophyData> TrophyData::FromJson(const std::string& text, std::string* error) {
    std::optional<Json> json = ParseObject(text, error);
    if (!json) return std::nullopt;
    TrophyData data;
    std::string why;
    if (!ReadList(*json, "score", data.score, why) || !ReadList(*json, "times", data.times, why) ||
        !ReadList(*json, "steps", data.steps, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return data;
}

std::optional<StatisticInfo> StatisticSave::Read() {
    std::string text = Files::ReadParam(Files::Param::Statistic);
    if (text.empty()) return StatisticInfo{};
    std::string error;
    std::optional<StatisticInfo> info = StatisticInfo::FromJson(text, &error);
    if (!info) Log::Error("The stored statistics cannot be read: " + error);
    return info;
}

void StatisticSave::SaveDaily() {
    std::optional<StatisticInfo> info = Read();
    if (!info) return;
    info->Crowns += 1;
    info->Tropies = info->Crowns >= 1 && info->Crowns % 30 == 0 ? info->Crowns : 0;
    Write(Files::Param::Statistic, info->ToJson());
}

void StatisticSave::SaveWon(int score) {
    std::optional<StatisticInfo> info = Read();
    const MatchFacts match = AskMatch();
    if (!info || !match.known) return;
    StatisticData& block = BlockOfCurrentGame(*info, match);
    // Wins counted before the true average existed enter it at the average they left.
    if (block.TimedWins == 0 && block.WonGame > 0) {
        block.TimedWins = block.WonGame;
        block.TotalTime = block.AverageTime * static_cast<float>(block.WonGame);
    }
    block.WonGame += 1;
    if (!match.undo) block.WinsWithoutUndo += 1;

    const float t = match.secondsPlayed / 60.0f;
    if (block.LongestTime < t) block.LongestTime = t;
    KeepSmaller(block.ShortestTime, t);
    KeepSmaller(block.FewestTime, t);
    block.TimedWins += 1;
    block.TotalTime += t;
    block.AverageTime = block.TotalTime / static_cast<float>(block.TimedWins);

    if (block.MostMoves <= 0 || match.steps < block.MostMoves) block.MostMoves = match.steps;
    if (match.vegas) {
        if (block.HighVegasScore < score) block.HighVegasScore = score;
    } else if (block.HighStandarScore < score) {
        block.HighStandarScore = score;
    }
    block.CurrentWinStrick += 1;
    if (block.LongestWinStrick <= block.CurrentWinStrick)
        block.LongestWinStrick = block.CurrentWinStrick;
    Write(Files::Param::Statistic, info->ToJson());
}

void StatisticSave::SaveLose() {
    std::optional<StatisticInfo> info = Read();
    if (!info) return;
    StatisticData& block = BlockOfCurrentGame(*info, AskMatch());
    block.LostGame += 1;
    block.CurrentWinStrick = 0;
    Write(Files::Param::Statistic, info->ToJson());
}

std::optional<TrophyData> TrophySave::Read() {
    std::string text = Files::ReadParam(Files::Param::Trophy);
    if (text.empty() || text == "{}") return TrophyData{};
    std::string error;
    std::optional<TrophyData> data = TrophyData::FromJson(text, &error);
    if (!data) Log::Error("The stored trophies cannot be read: " + error);
    return data;
}

void TrophySave::SaveNewScore(int _score) {
    SaveTrophy<int32_t>(&TrophyData::score, _score, std::greater<int32_t>());
}

void TrophySave::SaveNewTime(float _time) {
    SaveTrophy<float>(&TrophyData::times, _time, std::less<float>());
}

void TrophySave::SaveNewStep(int _step) {
    SaveTrophy<int32_t>(&TrophyData::steps, _step, std::greater<int32_t>());
}


std::string FormatHashDecimals(double value) {
    if (!std::isfinite(value)) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::round(value * 100) / 100);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    bool negative = !s.empty() && s.front() == '-';
    std::string digits = negative ? s.substr(1) : s;
    if (digits.rfind("0", 0) == 0) digits.erase(0, 1);  // "#" before the point: no lone zero
    if (digits.empty()) return "";
    return (negative ? "-" : "") + digits;
}
