#include "screens/records/TrophyPanel.h"

#include <cmath>

#include "engine/CloneMap.h"
#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"
#include "match/Game.h"
#include "screens/hud/UI.h"
#include "data/Files.h"
#include "data/Statistic.h"

void TrophyPanel::Awake() {
    if (!ClaimInstance(this)) return;
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu == UI::Menu::Trophy) SetScore();
    });
    if (!contentPosition || !rowTemplate) return;
    textScore.clear();
    for (int i = 0; i < countTable; ++i) {
        engine::GameObject* row = engine::GameObject::Instantiate(*rowTemplate, contentPosition.get());
        row->SetName("Row" + std::to_string(i + 1));
        row->rectTransform().localScale = {1, 1, 1};
        // Stacked from the top of the content, one row height apart.
        const float height = row->rectTransform().sizeDelta.y;
        const float top = contentPosition->rectTransform().sizeDelta.y / 2;
        row->rectTransform().anchoredPosition = {0, top - (static_cast<float>(i) + 0.5f) * height};
        row->SetActive(true);
        engine::GameObject* rank = row->GetChild(0);
        engine::GameObject* value = row->GetChild(1);
        if (auto* t = rank ? rank->GetComponent<engine::Text>() : nullptr)
            t->text = std::to_string(i + 1);
        textScore.emplace_back(value ? value->GetComponent<engine::Text>() : nullptr);
    }
}

void TrophyPanel::SetScore() {
    ShowScore();
    // The player's bests as the parameter store keeps them; empty when there are none. Until a
    // best score is stored there, the finish screen's best final score stands in for it.
    if (textYourScore) {
        std::string best = Files::ReadParam(Files::Param::ScoreBest);
        int finishBest = engine::Preferences::GetInt(PrefKeys::HighScorePP);
        if (best.empty() && finishBest > 0) best = std::to_string(finishBest);
        textYourScore->text = best;
    }
    if (textSteps) textSteps->text = Files::ReadParam(Files::Param::StepsBest);
    if (textYourTime && Game::Instance)
        textYourTime->text = FormatHashDecimals(std::fmod(Game::Instance->GameTime(), 60.0f));
}

void TrophyPanel::ShowScore() { Show(List::Score); }
void TrophyPanel::ShowTime() { Show(List::Time); }
void TrophyPanel::ShowSteps() { Show(List::Steps); }

void TrophyPanel::Show(List list) {
    auto showButton = [](engine::Ref<engine::Button>& b, bool shown) {
        if (b) b->gameObject().SetActive(shown);
    };
    showButton(buttonsTopScore, list != List::Score);
    showButton(buttonsTopTime, list != List::Time);
    showButton(buttonsTopSteps, list != List::Steps);
    std::optional<TrophyData> record = TrophySave::Read();
    if (!record) return;  // logged; the table keeps what it showed
    for (size_t i = 0; i < textScore.size(); ++i) {
        if (!textScore[i]) continue;
        std::string shown;
        if (list == List::Score && record->score.size() > i) shown = std::to_string(record->score[i]);
        if (list == List::Steps && record->steps.size() > i) shown = std::to_string(record->steps[i]);
        if (list == List::Time && record->times.size() > i) shown = FormatHashDecimals(record->times[i]);
        textScore[i]->text = shown;
    }
}

void TrophyPanel::RemapRefs(const engine::CloneMap& map) {
    map.Remap(contentPosition);
    map.Remap(rowTemplate);
    map.Remap(textYourScore);
    map.Remap(textYourTime);
    map.Remap(textSteps);
    map.Remap(buttonsTopTime);
    map.Remap(buttonsTopSteps);
    map.Remap(buttonsTopScore);
    for (auto& t : textScore) map.Remap(t);
}
