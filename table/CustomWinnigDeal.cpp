#include "table/CustomWinnigDeal.h"

#include "engine/Engine.h"
#include "data/GameData.h"
#include "platform/SharedRandomSource.h"
#include "table/GameLogic.h"

void CustomWinnigDeal::Deal(GameLogic& logic, int randomSeed) {
    const int r = platform::Range(0, 71);
    GameData* data = GameData::Instance.get();
    const int winningDeal = data ? data->WinningDeal() : 0;
    const int complexity = data ? data->Complexity() : 0;
    if (auto* custom = engine::Engine::Current().FindObjectOfType<CustomWinnigDeal>())
        custom->WinningDealValue = winningDeal;
    if (winningDeal < r) {
        logic.GenerateDeckRandom(randomSeed);
    } else {
        logic.GenerateDeckWinEasy(randomSeed, complexity);
    }
}
