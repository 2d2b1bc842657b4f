#pragma once
// The player's data for the running application: the coin balance (kept in the parameter file,
// so what the player earned survives a restart), the identifier, the two deal settings that
// regular deals follow, the stored bests, and the remote record of a won daily challenge.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Lifetime.h"
#include "engine/Signal.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Text.h"
#include "kit/DateTime.h"
#include "kit/SingletonGuard.h"

class GameData : public engine::ComponentOf<GameData>, public GuardedSingleton<GameData> {
public:
    // The result of one won daily challenge; also its JSON form in the remote database.
    struct DailyGameResult {
        bool isOnTime = false;
        int32_t steps = 0;
        float time = 0;

        // {"isOnTime":..,"steps":..,"time":..}, members in this order.
        std::string ToJson() const;
        bool operator==(const DailyGameResult&) const = default;
    };

    // Every text on screen that shows the coin balance.
    std::vector<engine::Ref<engine::Text>> coinsOutputs;
    // Absent until the identifier routine has obtained it.
    struct ClassLevel {
        std::optional<int64_t> playerId;
        int coins = 0;
    };
    static inline std::optional<int64_t>& playerId = engine::Lifetime::Installation().Get<ClassLevel>().playerId;
    std::optional<int32_t> scoreBest, stepsBest;
    std::optional<float> timeBest;

    int Complexity() const { return _complexity; }
    void SetComplexity(int value);
    int WinningDeal() const { return _winningDeal; }
    void SetWinningDeal(int value);

    // The coin balance, never below 0. Setting it stores it and shows it in every coin text.
    static int Coins() { return _coins; }
    static void SetCoins(int value);
    // Adds (or, negative, takes) coins without passing the int range; the balance stays >= 0.
    static void AddCoins(int delta);
    // Writes the balance into every coin text of the current instance.
    static void ShowCoins();
    // A new run of the application: no identifier yet, and the balance is read again.

    // Restores the stored settings: hand layout, draw three, Vegas, the deal settings, the bests.
    static void LoadGameData();
    // Heard while the stored data loads: the hand layout and the modes are due (the scene hands
    // them to the match and the settings), then the stored deal seed.
    static inline engine::Signal<> modesLoading;
    static inline engine::Signal<int> seedLoaded;
    // The player's daily crowns, counted anew after one more was earned.
    static inline engine::Signal<int> crownsCounted;

    // Records a won daily challenge of `dailyDate` remotely; on time when it is today's.
    void DailyWon(int steps, float time, DateTime dailyDate);
    engine::Routine DailyWonServerSave(DailyGameResult result, DateTime dailyDate);
    // The record of a daily win is still being made (see dailyrecord for whether it arrived).
    bool DailySaveRunning() const;

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override { ShowCoins(); }

private:
    int _complexity = 0;
    int _winningDeal = 0;
    engine::RoutineHandle dailySave_;
    static inline int& _coins = engine::Lifetime::Installation().Get<ClassLevel>().coins;
};
