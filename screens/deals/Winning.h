#pragma once
// The deal-settings screen: two sliders, the share of winnable deals (percent) and their
// complexity. Saving them starts a new game at once, keeping the time-attack setting.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"

class Winning : public engine::ComponentOf<Winning>, public GuardedSingleton<Winning> {
public:
    engine::Ref<engine::Slider> winningSlider, ComplexitySlider;
    engine::Ref<engine::Text> winningText, complexityText;

    // The screen flow calls this when it opens the screen.
    void WinningDealShow();
    // Bound to the sliders.
    void ComplexityChanged();
    void WinningDealChanged();
    // Bound to the screen's save control.
    void WinningDealSaved();

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
};
