#pragma once
// The player's data for the running application. For now: the player's identifier and the two
// deal settings that regular deals follow (both start at 0, as on a fresh launch).
#include <cstdint>
#include <optional>

#include "engine/Component.h"
#include "presentation/SingletonGuard.h"

class GameData : public engine::ComponentOf<GameData>, public GuardedSingleton<GameData> {
public:
    // The result of one won daily challenge; also its JSON form in the remote database.
    struct DailyGameResult {
        bool isOnTime = false;
        int32_t steps = 0;
        float time = 0;
    };

    // Absent until the identifier routine has obtained it.
    static inline std::optional<int64_t> playerId;

    int Complexity() const { return _complexity; }
    void SetComplexity(int value) { _complexity = value; }
    int WinningDeal() const { return _winningDeal; }
    void SetWinningDeal(int value) { _winningDeal = value; }

protected:
    void Awake() override { ClaimInstance(this); }

private:
    int _complexity = 0;
    int _winningDeal = 0;
};
