#pragma once
// The statistics screen: one text per shown counter of each draw mode, plus crowns and trophies.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"

class StatisticPanel : public engine::ComponentOf<StatisticPanel>,
                       public GuardedSingleton<StatisticPanel> {
public:
    engine::Ref<engine::Text> textTropies, textCrons;
    // In the order of the record's fields; at most one text per shown field.
    std::vector<engine::Ref<engine::Text>> Draw1, Draw3;

    // Fills the texts from the stored record; an empty or unreadable store leaves them as they are.
    void SetStatistic();

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
};
