#pragma once
// The trophy screen: a table of ten rows that shows one of the three top-ten lists (scores,
// times, steps), switched by three buttons, over the player's own best score, steps and time.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"

class TrophyPanel : public engine::ComponentOf<TrophyPanel>, public GuardedSingleton<TrophyPanel> {
public:
    static constexpr int countTable = 10;

    // Set by the scene before the component is created: the rows are copies of the template
    // (child 0 the rank, child 1 the value) made under contentPosition.
    engine::Ref<engine::GameObject> contentPosition, rowTemplate;
    engine::Ref<engine::Text> textYourScore, textYourTime, textSteps;
    engine::Ref<engine::Button> buttonsTopTime, buttonsTopSteps, buttonsTopScore;
    std::vector<engine::Ref<engine::Text>> textScore;

    void SetScore();
    void ShowScore();
    void ShowTime();
    void ShowSteps();

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;

private:
    enum class List { Score, Time, Steps };
    void Show(List list);
};
