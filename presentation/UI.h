#pragma once
// The game scene's screen switcher and HUD: the finish popup at the end of a match and the
// lanes' Stay buttons.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Button.h"
#include "presentation/SingletonGuard.h"

class UI : public engine::ComponentOf<UI>, public GuardedSingleton<UI> {
public:
    enum class PositionState { Start = 0, Movement = 1, End = 2 };

    static inline int highscore = 0;
    PositionState autoPopUpState = PositionState::Start;
    engine::Ref<engine::GameObject> autoPopUp;
    engine::Ref<engine::GameObject> finishPopUp;
    engine::Ref<engine::GameObject> finishTouchBlocker;
    std::array<engine::Ref<engine::Button>, 3> stay{};

    void ShowWinPopUp(const std::string& strPopupTitle);
    void ShowLossPopUp(const std::string& titleText);
    void BlockScreenForWin();
    void CollapseStack(int i);
    void EnableAllStayButton();
    void DisableAllStayButton();
    void EnableSingleButton(int i);
    void DisableSingleButton(int i);

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
};
