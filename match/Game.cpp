#include "match/Game.h"

#include "engine/NamedOperations.h"
#include "kit/Dev_GameManager.h"
#include "sound/Dev_SoundManager.h"
#include "table/Card.h"

// The rows hold member functions without arguments, so the event argument goes unused; the casts
// pick the argumentless overloads of NewGame and ReplayGame. GameEnd.cpp and GameFlow.cpp schedule
// "GameWon", "WinPopup" and "IsTimerAfterCard" by these exact strings, so renaming a row breaks
// its delayed call.
bool Game::CallOperation(std::string_view name, const engine::EventArg&) {
    // Delayed invocations by name, and the controls of the game scene.
    static const engine::NamedOperation<Game> operations[] = {
        {"IsTimerAfterCard", &Game::IsTimerAfterCard},
        {"GameWon", &Game::GameWon},
        {"WinPopup", &Game::WinPopup},
        {"NewGame", static_cast<void (Game::*)()>(&Game::NewGame)},
        {"ReplayGame", static_cast<void (Game::*)()>(&Game::ReplayGame)},
        {"SwitchHandMode", &Game::SwitchHandMode},
        {"ShowTutorial", &Game::ShowTutorial},
        {"HideTutorial", &Game::HideTutorial},
        {"HideFirstTimeTutorialScreen", &Game::HideFirstTimeTutorialScreen},
        {"HideTutorialfromImageClick", &Game::HideTutorialfromImageClick},
        {"ExitGame", &Game::ExitGame},
        {"SubmitScore", &Game::SubmitScore},
    };
    return engine::CallNamed(*this, name, operations);
}

// The loops are split by type because one braced list of pointers must have a single element type.
void Game::RemapRefs(const engine::CloneMap& map) {
    for (auto* r : {&timeText, &stepsText, &isLeftHandModeText, &ScoreValueTxt, &Stack1Txt,
                    &Stack2Txt, &Stack3Txt, &BonusText, &ScoreAnimTxt})
        map.Remap(*r);
    for (auto* r : {&LoadingScreen, &TutorialScreen, &InGameTutorialObj, &PauseMenu, &TouchBlocker,
                    &GameBgSuit, &cardTemplate})
        map.Remap(*r);
    for (auto* r : {&TimesUpImg, &GameCompleteImg, &scoreTargetAnchor, &timeTargetAnchor})
        map.Remap(*r);
    for (auto* r : {&backgroundImage, &TwentyOneImg, &BonusImageSrc, &OopsImg}) map.Remap(*r);
    for (auto& r : StreakImageSrc) map.Remap(r);
    for (auto& r : StreakText) map.Remap(r);
    for (auto& r : StayImg) map.Remap(r);
    for (auto& r : StayText) map.Remap(r);
    for (auto& r : StayBonusImageSrc) map.Remap(r);
    for (auto& r : StayBonusText) map.Remap(r);
    map.Remap(scrollSnap);
    map.Remap(soundManager);
    map.Remap(devManager);
    map.Remap(currentCard);
}
