#include "screens/hud/FinishPopUp.h"

void FinishPopUp::RemapRefs(const engine::CloneMap& map) {
    map.Remap(titleText);
    map.Remap(scoreText);
    map.Remap(FinalScoreText);
    map.Remap(NewTextFinalScore);
    map.Remap(timeBonusText);
    map.Remap(scoreBestText);
    map.Remap(NewTextBestScore);
    map.Remap(usedCardText);
    map.Remap(TouchBlocker);
}
