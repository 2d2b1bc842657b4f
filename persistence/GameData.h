#pragma once
// The player's data for the running application. For now: the two deal settings that regular
// deals follow (both start at 0, as on a fresh launch).
#include "engine/Component.h"
#include "presentation/SingletonGuard.h"

class GameData : public engine::ComponentOf<GameData>, public GuardedSingleton<GameData> {
public:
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
