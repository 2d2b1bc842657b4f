#pragma once
// The animated container of a lane: its "Success" and "Fail" clips report through animation
// events (CalculateScore with the lane id, then ResetObject).
#include "engine/Component.h"
#include "engine/widgets/Animator.h"

class FinalStackParent : public engine::ComponentOf<FinalStackParent> {
public:
    engine::Ref<engine::Animator> animator;
    int fId = 0;

    void CalculateScore(int id);
    void ResetObject();
    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override { map.Remap(animator); }

protected:
    void Awake() override;
};
