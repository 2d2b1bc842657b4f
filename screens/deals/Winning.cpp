#include "screens/deals/Winning.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "match/Game.h"
#include "table/CustomWinnigDeal.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "screens/hud/UI.h"

namespace {

void Show(const engine::Ref<engine::Slider>& slider, const engine::Ref<engine::Text>& text,
          int value) {
    if (slider) slider->SetValueWithoutNotify(static_cast<float>(value));
    if (text) text->text = std::to_string(value);
}

// A slider's value cut toward zero, as the settings keep it.
int Whole(const engine::Ref<engine::Slider>& slider) {
    return slider ? static_cast<int>(slider->value()) : 0;
}

}  // namespace

void Winning::WinningDealShow() {
    GameData* data = GameData::Instance.get();
    int winningDeal = data ? data->WinningDeal() : 0;
    int complexity = data ? data->Complexity() : 0;
    // Nothing set at all: the screen offers the defaults.
    if (winningDeal == 0 && complexity == 0) {
        winningDeal = CustomWinnigDeal::kWinningDealDefault;
        complexity = CustomWinnigDeal::kComplexityDefault;
    }
    Show(winningSlider, winningText, winningDeal);
    Show(ComplexitySlider, complexityText, complexity);
}

void Winning::ComplexityChanged() {
    if (complexityText) complexityText->text = std::to_string(Whole(ComplexitySlider));
}

void Winning::WinningDealChanged() {
    if (winningText) winningText->text = std::to_string(Whole(winningSlider));
}

void Winning::WinningDealSaved() {
    // Not offered in a tournament match (DealOffer greys the control out); a press that gets
    // through all the same changes nothing, the settings included.
    if (!Game::MayDealAgain()) {
        engine::Log::Warning(std::string(Game::kOneDealReason) + ": the deal settings are not saved");
        return;
    }
    const int winningDeal = Whole(winningSlider), complexity = Whole(ComplexitySlider);
    if (GameData* data = GameData::Instance.get()) {
        data->SetWinningDeal(winningDeal);
        data->SetComplexity(complexity);
    }
    UI::ShowMenu(UI::Menu::Game);
    if (Game::Instance) Game::Instance->NewGame(Game::isTimeAttack);
    Files::SaveParam(Files::Param::WinningDeal, winningDeal);
    Files::SaveParam(Files::Param::Complexity, complexity);
}

bool Winning::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<Winning> operations[] = {
        {"WinningDealShow", &Winning::WinningDealShow},
        {"ComplexityChanged", &Winning::ComplexityChanged},
        {"WinningDealChanged", &Winning::WinningDealChanged},
        {"WinningDealSaved", &Winning::WinningDealSaved},
    };
    return engine::CallNamed(*this, name, operations);
}

void Winning::RemapRefs(const engine::CloneMap& map) {
    map.Remap(winningSlider);
    map.Remap(ComplexitySlider);
    map.Remap(winningText);
    map.Remap(complexityText);
}

void Winning::Awake() {
    if (!ClaimInstance(this)) return;
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu == UI::Menu::Winning) WinningDealShow();
    });
}
