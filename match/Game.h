#pragma once
// The match controller: deals a 52-card deck from the platform's shared random source, runs the
// 180-second time-attack clock, counts placements, keeps the score board (lane labels, 21s,
// special hands, stays, streaks, busts), plays the score effect sequences, and ends the match
// (completion, time-out or the player) with the score report.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Lifetime.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollSnap.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"
#include "table/GameLogic.h"
#include "table/MatchTable.h"

class Card;
class Popup;
class Dev_SoundManager;
class Dev_GameManager;

class Game : public engine::ComponentOf<Game, MatchTable>, public GuardedSingleton<Game> {
public:
    // Class-level: kept across loads of the game scene, in the lifetime each belongs to. The
    // match state, the deal, the card look and the lane counters are the table's part of the
    // controller (MatchTable).
    struct MatchLevel {
        bool isTimeAttack = false;
        bool isUndo = false;
        int steps = 0;
    };
    struct RunLevel {
        bool isDailyGame = false;
        std::optional<GameLogic::DeckSerialized> nextDealOverride;
    };
    static inline bool& isTimeAttack = engine::Lifetime::Match().Get<MatchLevel>().isTimeAttack;
    // The match on the table is a daily challenge (dealt from its date).
    static inline bool& isDailyGame = engine::Lifetime::Installation().Get<RunLevel>().isDailyGame;
    static inline bool& isUndo = engine::Lifetime::Match().Get<MatchLevel>().isUndo;
    static int Steps() { return _steps; }
    static void SetSteps(int value);

    // Clocks and counters.
    float TimeAttackTime() const { return _timeAttackTime; }
    void SetTimeAttackTime(float value);
    float GameTime() const { return _gameTime; }
    void SetGameTime(float value);
    bool IsVegasModeGame() const { return _isVegasModeGame; }
    void SetIsVegasModeGame(bool value) { _isVegasModeGame = value; }
    bool isDrawThreeGame = false;
    void SetIsLeftHandMode(bool value);
    bool isGameWon = false;
    // Set once this match's result went into the statistics and trophies.
    bool resultRecorded = false;
    // The deals laid since the match's scene was built, and whether one of them was no deal of
    // the match's own stream (a daily challenge's, one without the clock): a record of a
    // tournament match proves a single deal of its stream.
    int dealsLaid = 0;
    bool dealOffStream = false;
    GameLogic::DeckSerialized cardsSerialized;
    int FinalScore = 0;
    // A deal fixed in advance (play scripts): the next deal lays this deck, after the generator
    // has made its usual draws.
    static inline std::optional<GameLogic::DeckSerialized>& nextDealOverride =
        engine::Lifetime::Installation().Get<RunLevel>().nextDealOverride;

    // Scene references.
    engine::Ref<engine::Text> timeText, stepsText, isLeftHandModeText;
    engine::Ref<engine::GameObject> LoadingScreen, TutorialScreen, InGameTutorialObj, PauseMenu,
        TouchBlocker;
    engine::Ref<engine::RectTransform> TimesUpImg, GameCompleteImg;
    engine::Ref<engine::ScrollSnap> scrollSnap;
    std::vector<std::shared_ptr<const engine::Sprite>> CardBG, GameBG;
    engine::Ref<engine::GameObject> GameBgSuit;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<Dev_SoundManager> soundManager;

    // Score board.
    int Scorev = 0;
    engine::Ref<engine::Text> ScoreValueTxt, Stack1Txt, Stack2Txt, Stack3Txt;
    int LocalScore = 0, LocalBonusScore = 0, localStayBonus = 0, localStreakCounter = 0;
    int stackId = 0;
    engine::Vector2 currentPositionTemp;
    int streakScore = 0;

    // Score effects.
    engine::Ref<engine::Image> TwentyOneImg, BonusImageSrc, OopsImg;
    engine::Ref<engine::Text> BonusText, ScoreAnimTxt;
    std::shared_ptr<const engine::Sprite> FivecardsTwentyOne, TrippleSeven;
    std::array<engine::Ref<engine::Image>, 5> StreakImageSrc{};
    std::array<engine::Ref<engine::Text>, 5> StreakText{};
    std::array<engine::Ref<engine::Image>, 3> StayImg{}, StayBonusImageSrc{};
    std::array<engine::Ref<engine::Text>, 3> StayText{}, StayBonusText{};
    engine::Ref<engine::RectTransform> scoreTargetAnchor, timeTargetAnchor;
    float LTAnimTime = 0.5f;
    float LTAnimTimeMore = 1.0f;

    // Match start and flow. A deal that may not be made (see MayDealAgain) leaves the match
    // as it is.
    void StartGame(int randomSeed, bool isPayable, bool isDailyGame, bool isTimeAttack);
    void NewGame(bool isTimeAttack);
    void NewGame() { NewGame(Game::isTimeAttack); }
    void ReplayGame() { ReplayGame(Game::isTimeAttack); }
    void ReplayGame(bool isTimeAttack);
    // False in a tournament match once it is dealt: its one deal is the match, so the
    // controls that deal again are not offered, for this reason.
    static bool MayDealAgain();
    static constexpr const char* kOneDealReason = "Not during a tournament match";
    void IsTimerAfterCard();
    engine::Routine TimeAttackTimer();
    engine::Routine GameTimer(bool isStartFromZero);
    engine::Routine SmoothSpaw();
    static void StepDone();
    void SwitchHandMode();
    // Shows downloaded background number idBackground; false (the shown one stays) when it is
    // not in the catalogue, not on the device or does not decode.
    static bool SetBackground(int idBackground);
    void ShowFirstTimeTutorialScreen();
    void HideFirstTimeTutorialScreen();
    void HideTutorialfromImageClick();
    void ShowTutorial();
    void HideTutorial();
    void ShowInGameTutorial();
    // The pause menu: opened when the window loses focus, closed by its RESUME.
    void PauseForFocusLoss();
    void ResumeFromPause();
    // A window close during a match asks first; a confirmed one ends the match and reports it.
    void AskBeforeClosing();
    void EndMatchAndClose();
    // The back key over the table: RESUME on the pause menu, PLAY ON on the close question,
    // the previous tutorial page (or, outside a first run, closing the tutorial). False when
    // none of them shows.
    bool TakeBackKey();
    // A deal is on the table and the match has not ended.
    bool InPlay() const;
    // From the game scene's start to the score's report the match is recorded, and its replay
    // sees no network answer: a screen such an answer would open waits until this is false.
    static bool MatchUnreported();
    // A screen of the switcher, the finish screen or the close question lies over the table.
    bool TableCovered() const;

    // End of the match and the report.
    void CheckGameStatus();
    void CheckForWin();
    void GameWon();
    void WinPopup();
    void TimeAttackLoss();
    // The end-match control: asks first (by the match's rules), then EndMatchNow.
    void ExitGame();
    void EndMatchNow();
    void CalculateFinalScore();
    void SubmitScore();
    bool scoreReported() const { return scoreReported_; }

    // What the match tells the screens above it, which connect when their scene is built.
    static inline engine::Signal<> dailyWon;  // a daily challenge's deal was played out
    static inline engine::Signal<> won;       // the table is won: the screen is held for the win
    // The finish screen is due with its title: a win (completed or ended) or a loss.
    static inline engine::Signal<const std::string&, bool> finishDue;
    static inline engine::Signal<> handModeSwitched;  // the table was mirrored: the HUD follows
    // Asked by the clock and the end of the match: listeners set them while they show.
    static inline engine::Signal<bool&> askFinishShowing;
    static inline engine::Signal<bool&> askScreenOverTable;

    // Score board.
    void UpdateStackScore(int id, int score, bool hasAce);
    void MainScoreUpdate(int stackId, int score, engine::Vector2 currentPosition, bool show21,
                         int bonusScore);
    void StayScoreUpdate(int stackId, int score, engine::Vector2 currentPosition, bool show21,
                         int bonusScoreStay);
    void DecreseTime(engine::Vector2 currentPosition);
    void ShowStreakBonus();

    // Score effect steps, chained by tween completions. Each chain carries the amount its own
    // popup showed and the streak its report saw, so overlapping chains that share a popup
    // never credit each other's amount or reset each other's streak.
    void Image21Complete(int amount, int streak, engine::Vector2 from);
    void MoveAnimationComplete(int amount, const engine::Ref<engine::Text>& flying);
    void FadeFinished(int amount, const engine::Ref<engine::Text>& flying);
    void HideImage();
    void BonusPopupComplete(int amount, int streak);
    void BonusScoreComplete(int amount, int streak);
    void BonusFadeFinished(int amount);
    void StreakPopupComplete(int k, int amount);
    void StreakScoreComplete(int k, int amount);
    void StreakFadeFinished(int k, int amount);
    void ImageStayComplete(int k, int amount);
    void StayTextComplete(int k, int amount);
    void StayTextFadeFinished(int k, int amount);
    void BonusStayPopupComplete(int k, int amount);
    void BonusStayScoreComplete(int k, int amount);
    void BonusStayFadeFinished(int k, int amount);
    void ImageOopsComplete(engine::Vector2 from);
    void HideOopsImage();
    void DecreaseAnimationComplete(const engine::Ref<engine::Text>& flying);
    void DecreseFadeFinished(const engine::Ref<engine::Text>& flying);

    // The clock text: "{minutes}:{seconds:00}" of the truncated seconds, 0:00 below zero.
    static std::string FormatClock(float seconds);
    // The signed decimal integer a popup shows, if it shows one.
    static std::optional<int> ParseShown(const std::string& shownText);
    // Adds an amount a popup showed to the score and the score display.
    void Credit(int amount);
    // The score display or the clock takes an arriving amount with a short pulse.
    static void Pulse(engine::Text* display);

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    // Each 21 and each bust flies its own copy of ScoreAnimTxt (the scene's hidden original),
    // so overlapping flights never move or rewrite each other's amount; it goes on landing.
    engine::Ref<engine::Text> LaunchFlyingText(engine::Vector2 from, const std::string& shown,
                                               engine::Color color);
    static void LandFlyingText(const engine::Ref<engine::Text>& flying);
    // The first steps of the sequences, started by the board.
    void StartTwentyOne();
    void StartStreak(int k);
    void StartStay(int k, int score, engine::Vector2 currentPosition);
    void StartStayBonus(int k);
    void StartOops(engine::Vector2 currentPosition);
    // The clock as it stands once every flying penalty has landed.
    float TimeAfterPenalties() const;
    void LandFlyingPenalties();

protected:
    void Awake() override;
    // What the table and the records signal or ask reaches the match: connected as it wakes.
    void ConnectBelow();
    void Start() override;
    void Update() override;

private:
    static inline int& _steps = engine::Lifetime::Match().Get<MatchLevel>().steps;
    float _timeAttackTime = 0;
    float _gameTime = 0;
    bool _isVegasModeGame = false;
    bool scoreReported_ = false;
    int pendingClockStarts_ = 0;  // delayed clock starts scheduled and not yet run
    int flyingPenalties_ = 0;     // busts whose 10 s have not reached the clock yet
    engine::Ref<Popup> closeConfirm_;
    engine::Ref<Popup> endConfirm_;  // "End the match?" while it asks
    std::array<int, 3> laneTotalFontSizes_{};  // each lane total's own size, once read
    // The bought background, cut to the shape of the screen it covers when that changes.
    std::shared_ptr<const engine::Texture> boughtBackground_;
    engine::Vector2 backgroundCutFor_{};
    void CutBackgroundToScreen();
};

// The end of a match, recorded once: a win (completion or the end control) with its final score,
// or a loss (the clock ran out), and the match's entries in the trophy lists.
void RecordMatchResult(bool won);
// The time the match took, in seconds, as the player's clock counted it (busts included).
float MatchSecondsPlayed(const Game& game);
