#include "screens/records/StatisticPanel.h"
#include "screens/hud/UI.h"

#include "engine/CloneMap.h"
#include "engine/Log.h"
#include "data/Files.h"
#include "data/Statistic.h"

namespace {
void Fill(std::vector<engine::Ref<engine::Text>>& texts, const StatisticData& block) {
    if (texts.size() > StatisticData::kShownFields)
        engine::Log::Error("The statistics screen has more texts than the record has fields");
    for (size_t j = 0; j < texts.size() && j < StatisticData::kShownFields; ++j)
        if (texts[j]) texts[j]->text = block.ShownField(static_cast<int>(j));
}
}  // namespace

void StatisticPanel::SetStatistic() {
    std::string text = Files::ReadParam(Files::Param::Statistic);
    if (text.empty()) return;
    std::string error;
    std::optional<StatisticInfo> info = StatisticInfo::FromJson(text, &error);
    if (!info) {
        engine::Log::Error("The stored statistics cannot be read: " + error);
        return;
    }
    Fill(Draw1, info->Draw1);
    Fill(Draw3, info->Draw3);
    if (textCrons) textCrons->text = std::to_string(info->Crowns);
    if (textTropies) textTropies->text = std::to_string(info->Tropies);
}

void StatisticPanel::RemapRefs(const engine::CloneMap& map) {
    map.Remap(textTropies);
    map.Remap(textCrons);
    for (auto& t : Draw1) map.Remap(t);
    for (auto& t : Draw3) map.Remap(t);
}

void StatisticPanel::Awake() {
    if (!ClaimInstance(this)) return;
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu == UI::Menu::Statistic) SetStatistic();
    });
}
