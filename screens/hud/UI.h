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
#include "engine/widgets/Button.h"
#include "engine/widgets/ParticleSystem.h"
#include "kit/SingletonGuard.h"

class FinishPopUp;

class UI : public engine::ComponentOf<UI>, public GuardedSingleton<UI> {
public:
    // Each value is also the index of that screen's panel in `menus`.
    enum class Menu {
        Main = 0,
        Game = 1,
        Settings = 2,
        ShopMenu = 3,
        Shop = 4,
        DailyChallenge = 5,
        Winning = 6,
        DailyBonus = 7,
        CoinsMenu = 8,
        Info = 9,
        InfoPage = 10,
        Trophy = 11,
        Statistic = 12,
    };
    static constexpr int kMenuCount = 13;
    enum class PositionState { Start = 0, Movement = 1, End = 2 };

    static inline Menu menuCurrent = Menu::Main;
    // A copy of the stored "highscore"; nothing writes that key any more and nothing shows it.
    static inline int highscore = 0;
    PositionState autoPopUpState = PositionState::Start;
    engine::Ref<engine::GameObject> autoPopUp;
    // Carries the FinishPopUp component and the audio source with the score-roll clip.
    engine::Ref<engine::GameObject> finishPopUp;
    std::array<engine::Ref<engine::GameObject>, kMenuCount> menus{};
    // Played one after another on the finish popup while `start` holds.
    std::vector<engine::Ref<engine::ParticleSystem>> ParticleList;
    bool start = true;
    std::array<engine::Ref<engine::Button>, 3> stay{};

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
