#pragma once
// The game scene's screen switcher and HUD: one panel per screen, the back key, the sliding auto
// popup, the finish popup with its final-score presentation, and the lanes' Stay buttons.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/Lifetime.h"
#include "kit/Carried.h"
#include "kit/SingletonGuard.h"

class FinishPopUp;

class UI : public engine::ComponentOf<UI>, public GuardedSingleton<UI> {
public:
    // Each value is also the index of that screen's panel in `menus`.
    using Menu = ScreenMenu;
    static constexpr int kMenuCount = 13;
    enum class PositionState { Start = 0, Movement = 1, End = 2 };

    static inline Menu& menuCurrent = engine::Lifetime::Installation().Get<CarriedState>().menu;
    // A screen has just been shown: the screen itself refreshes what it shows (the calendar,
    // the bonus boxes, the deal settings, the records, the shop).
    static inline engine::Signal<Menu> menuOpened;
    // A copy of the stored "highscore"; nothing writes that key any more and nothing shows it.
    static inline int& highscore = engine::Lifetime::Installation().Get<CarriedState>().highscore;
    PositionState autoPopUpState = PositionState::Start;
    engine::Ref<engine::GameObject> autoPopUp;
    // Carries the FinishPopUp component and the audio source with the score-roll clip.
    engine::Ref<engine::GameObject> finishPopUp;
    std::array<engine::Ref<engine::GameObject>, kMenuCount> menus{};
    // Played one after another on the finish popup while `start` holds.
    std::vector<engine::Ref<engine::ParticleSystem>> ParticleList;
    bool start = true;
    std::array<engine::Ref<engine::Button>, 3> stay{};
    // Set where the screens are reached from the home screen, which stands for both the table
    // and the menu: back there belongs to the home screen's own panels.
    bool fromHome = false;

    static void ShowMenu(Menu menu);
    void ShowMenu(int menuId);
    static void HideAll();
    void HideFinishPopUp();
    void HideAutoPopUp();

    void ShowWinPopUp(const std::string& strPopupTitle);
    void ShowLossPopUp(const std::string& titleText);
    void BlockScreenForWin();
    void StopParticles() { start = false; }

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
    void Update() override;

private:
    void SwitchTo(Menu menu);
    // After the report the platform's results lie over the scene: a screen opened then comes
    // over them (with the report's shade lifted), and goes back under when the table returns.
    void LiftOverResults(bool lift);
    FinishPopUp* finishFields() const;
    void StartFinalScorePresentation(const std::string& title);
    engine::Routine FinalScorePresentation();
    engine::Routine ParticleLoop();

    engine::RoutineHandle presentation_;
    int liftedFrom_ = -1;  // the scene root's place among the roots while lifted
    bool shadeLifted_ = false;
    engine::RoutineHandle autoPopUpSlide_;
};
