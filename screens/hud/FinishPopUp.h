#pragma once
// The end-of-match panel: the widgets that UI's final-score presentation fills. Its object also
// carries the audio source with the score-roll clip and a child "PopUp" that the win screen shows.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"

class FinishPopUp : public engine::ComponentOf<FinishPopUp>, public GuardedSingleton<FinishPopUp> {
public:
    engine::Ref<engine::Text> titleText;       // how the match ended
    engine::Ref<engine::Text> scoreText;       // cleared 21s
    engine::Ref<engine::Text> FinalScoreText;  // the roll, then the final score
    engine::Ref<engine::GameObject> NewTextFinalScore;
    engine::Ref<engine::Text> timeBonusText;
    engine::Ref<engine::Text> scoreBestText;
    engine::Ref<engine::GameObject> NewTextBestScore;
    engine::Ref<engine::Text> usedCardText;  // the step counter
    // On while a won match runs towards its finish screen, so the table takes no more touches.
    engine::Ref<engine::GameObject> TouchBlocker;

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override { ClaimInstance(this); }
};
