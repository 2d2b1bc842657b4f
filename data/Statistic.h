#pragma once
// The player's results, kept in the parameter file as one line of JSON each: the statistics
// record (key Statistic: one block of counters per draw mode plus crowns and trophies) and the
// trophy record (key Trophy: top-ten lists of scores, times and step counts). The recorders read,
// change and write a record in one call, with no cache.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Signal.h"

struct StatisticData {
    // The first twelve fields, in this order, are what the statistics screen shows.
    int32_t WonGame = 0;
    int32_t LostGame = 0;
    float ShortestTime = 0;  // minutes; 0 until the first win
    float LongestTime = 0;   // minutes
    float AverageTime = 0;   // minutes, the mean of the won games' times
    float FewestTime = 0;    // minutes; 0 until the first win
    int32_t MostMoves = 0;   // the fewest steps of a win; 0 until the first win
    int32_t WinsWithoutUndo = 0;
    int32_t HighStandarScore = 0;
    int32_t HighVegasScore = 0;
    int32_t CurrentWinStrick = 0;
    int32_t LongestWinStrick = 0;
    // What the true average needs; written after the shown fields so that older readers, which
    // know only those, read the record as before.
    int32_t TimedWins = 0;   // wins whose time is in TotalTime
    float TotalTime = 0;     // minutes, summed over those wins

    static constexpr int kShownFields = 12;
    // Field number `index` (in the order above) as the screen shows it; "" past the shown ones.
    std::string ShownField(int index) const;
};

struct StatisticInfo {
    StatisticData Draw1;
    StatisticData Draw3;
    int32_t Crowns = 0;
    int32_t Tropies = 0;

    std::string ToJson() const;
    // Nothing when the text is not a statistics record (the reason goes to `error`). Members
    // that are missing read as 0, so records written before a field existed still read.
    static std::optional<StatisticInfo> FromJson(const std::string& text, std::string* error);
};

struct TrophyData {
    std::vector<int32_t> score;
    std::vector<float> times;
    std::vector<int32_t> steps;

    static constexpr size_t kMaxEntries = 10;

    std::string ToJson() const;
    static std::optional<TrophyData> FromJson(const std::string& text, std::string* error);
};

// What the records need to know of the match they record, as the match controller tells it.
struct MatchFacts {
    bool known = false;  // a match answered
    bool drawThree = false;
    bool undo = false;
    bool vegas = false;
    int steps = 0;
    float secondsPlayed = 0;  // as the player's clock counted it (busts included)
};

class StatisticSave {
public:
    // Asked when a result is recorded: the match fills in its facts.
    static inline engine::Signal<MatchFacts&> askMatch;
    // After a won daily challenge: one more crown; a trophy at every thirtieth.
    static void SaveDaily();
    static void SaveWon(int score);
    static void SaveLose();

    // The stored record: a new one when the store holds nothing, nothing when it holds text
    // that is not a record (logged; the recorders then leave that text alone).
    static std::optional<StatisticInfo> Read();
};

class TrophySave {
public:
    static void SaveNewScore(int _score);
    static void SaveNewTime(float _time);
    static void SaveNewStep(int _step);

    static std::optional<TrophyData> Read();
};

// "#.##": at most two decimals, no trailing zeros, no leading zero ("0.5" is ".5", 0 is "").
std::string FormatHashDecimals(double value);
