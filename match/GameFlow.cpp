// The match controller's start of a match: creation, the first frame, tutorial screens, the
// deal, the two clocks, the placement count and the mirrored layout.
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "kit/Dev_GameManager.h"
#include "match/Game.h"
#include "match/MatchStart.h"
#include "data/ResourcesGame.h"
#include "kit/RoutinesManager.h"
#include "table/CustomWinnigDeal.h"
#include "data/GameData.h"
#include "data/PreferenceKeys.h"
#include "data/Statistic.h"
#include "platform/SharedRandomSource.h"
#include "kit/Constants.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "kit/Popup.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"

using engine::Log;
using engine::Preferences;

namespace {
bool Showing(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

// The count is static and outlives the controller, so it is stored even when no instance or label
// exists to show it.
void Game::SetSteps(int value) {
    _steps = value;
    if (Instance && Instance->stepsText) Instance->stepsText->text = std::to_string(value);
}

std::string Game::FormatClock(float seconds) {
    // A clock pushed below zero by a late penalty reads 0:00, not a negative time.
    int whole = std::max(0, static_cast<int>(seconds));
    // The seconds are padded to two digits: 65.9 is cut to 65 and gives "1:05", 180 gives "3:00".
    std::string s = std::to_string(whole % 60);
    return std::to_string(whole / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

// The value is stored even while paused; only the label holds still. Both clocks write to the same
// label, and isTimeAttack decides which of them may, so it must be set before either setter is
// called.
void Game::SetTimeAttackTime(float value) {
    _timeAttackTime = value;
    bool paused = devManager && devManager->isPaused;
    if (isTimeAttack && !paused && timeText) timeText->text = FormatClock(value);
}

void Game::SetGameTime(float value) {
    _gameTime = value;
    if (!isTimeAttack && timeText) timeText->text = FormatClock(value);
}

void Game::SetIsLeftHandMode(bool value) {
    _isLeftHandMode = value;
    if (isLeftHandModeText)
        isLeftHandModeText->text = std::string("Left Hand Mode ") + (value ? "On" : "Off");
}

void Game::Awake() {
    if (!ClaimInstance(this)) return;
    BecomeCurrent();
    ConnectBelow();
    if (engine::GameObject* cards = engine::GameObject::Find("Cards")) {
        Card::cardsParent = &cards->rectTransform();
    } else {
        Log::Error("Game: the scene has no object named Cards");
    }
    Show(LoadingScreen, false);
    Show(TutorialScreen, false);
    twentyOnes = 0;
    SetSteps(0);
    TotalCards = 52;
    soundManager = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>();
    devManager = engine::Engine::Current().FindObjectOfType<Dev_GameManager>();
    isGameWon = false;
}

void Game::ConnectBelow() {
    StatisticSave::askMatch.Connect(*this, [this](MatchFacts& facts) {
        facts.known = true;
        facts.drawThree = isDrawThreeGame;
        facts.undo = isUndo;
        facts.vegas = IsVegasModeGame();
        facts.steps = Steps();
        facts.secondsPlayed = MatchSecondsPlayed(*this);
    });
    Card::placedOnLane.Connect(*this, [] { StepDone(); });
    FinalStack::cardsSettled.Connect(*this, [this] { CheckGameStatus(); });
    FinalStack::totalChanged.Connect(
        *this, [this](int id, int total, bool hasAce) { UpdateStackScore(id, total, hasAce); });
    FinalStack::twentyOne.Connect(*this, [this](int id, int score, engine::Vector2 at, bool show21,
                                                int bonus) {
        MainScoreUpdate(id, score, at, show21, bonus);
    });
    FinalStack::stayed.Connect(*this, [this](int id, int score, engine::Vector2 at, bool show21,
                                             int bonus) {
        StayScoreUpdate(id, score, at, show21, bonus);
    });
    FinalStack::busted.Connect(*this, [this](engine::Vector2 at) { DecreseTime(at); });
    // A chosen picture that has come in shows at once.
    ResourcesGame::chosenPictureIn.Connect(*this, [](ResourcesGame::Type kind, int id) {
        if (kind == ResourcesGame::Type::Back) {
            Card::SetCardsBack(id);
        } else {
            SetBackground(id);
        }
    });
    GameLogic::cleared.Connect(*this, [this] {
        SetSteps(0);
        SetGameTime(0);
    });
}

namespace {
// A stored picture index outside its list falls back to the first picture.
std::shared_ptr<const engine::Sprite> Pick(
    const std::vector<std::shared_ptr<const engine::Sprite>>& list, std::string_view key) {
    if (list.empty()) {
        Log::Warning(std::string("No pictures for ") + std::string(key));
        return nullptr;
    }
    int index = Preferences::GetInt(key, 0);
    // The index comes from stored preferences and may not fit the list: with five pictures, 0 to 4
    // are accepted, while 5 or -1 falls back to 0.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        Log::Warning("Stored " + std::string(key) + " " + std::to_string(index) +
                     " is not a picture; using picture 0");
        index = 0;
    }
    return list[static_cast<size_t>(index)];
}
}  // namespace

void Game::Start() {
    // An empty list yields null, and then the picture set in the scene stays.
    if (auto back = Pick(CardBG, PrefKeys::CardBG)) cardSuit = back;
    if (auto wall = Pick(GameBG, PrefKeys::WallBG); wall && GameBgSuit)
        if (auto* image = GameBgSuit->GetComponent<engine::Image>()) image->sprite = wall;
    // The stored settings reach the match before its first deal.
    GameData::LoadGameData();
    // Comes last because, when the tutorial has been seen before, it deals the first match at once
    // and SmoothSpaw puts cardSuit on each card.
    ShowFirstTimeTutorialScreen();
}

void Game::Update() {
    // A second finger ends any drag.
    if (engine::Input::touchCount() >= 2 && currentCard) currentCard->EndDrag();
    if (engine::Input::GetFocusLost()) PauseForFocusLoss();
    if (engine::Input::GetCloseRequested()) AskBeforeClosing();
    // Checked each frame because the window can change shape at any time; it returns early unless
    // the size differs from the last cut.
    CutBackgroundToScreen();
}

// A portrait picture on a landscape screen (or the other way round) is cut, not stretched: the
// middle of it, in the screen's shape, covers the screen.
void Game::CutBackgroundToScreen() {
    if (!boughtBackground_ || !backgroundImage) return;
    const engine::Vector2 box = backgroundImage->rectTransform().size();
    // An element without a size yet is skipped and tried again next frame, which also keeps the
    // divisions below from dividing by zero.
    if (box == backgroundCutFor_ || box.x <= 0 || box.y <= 0) return;
    backgroundCutFor_ = box;
    // Works on its own copy of the sprite, since the rect is changed below. Each cut starts from
    // the full texture, so repeated resizing never trims an already trimmed picture.
    auto sprite = std::make_shared<engine::Sprite>(*engine::Sprite::FromTexture(boughtBackground_));
    const float w = sprite->rect.width, h = sprite->rect.height;
    // Compares the width-to-height ratios; the wider picture loses its sides, the taller one its
    // top and bottom. A 1080x1920 picture on a 1920x1080 screen keeps its width and a height of
    // 1080 * 1080 / 1920 = 607.5, starting at y = (1920 - 607.5) / 2 = 656.25.
    if (w / h > box.x / box.y) {
        sprite->rect.width = h * box.x / box.y;
        sprite->rect.x = (w - sprite->rect.width) / 2;
    } else {
        sprite->rect.height = w * box.y / box.x;
        sprite->rect.y = (h - sprite->rect.height) / 2;
    }
    backgroundImage->sprite = sprite;
}

namespace {
// The finish screen shows once a match has ended, whichever way.
bool FinishShowing() {
    bool showing = false;
    Game::askFinishShowing(showing);
    return showing;
}
}  // namespace

bool Game::MatchUnreported() {
    const Game* game = Instance.get();
    return game && !game->scoreReported_;
}

// The state alone does not tell: CheckForWin puts it back to Game while the win is pending, and
// ExitGame leaves it as it was. The isGameWon and finish screen tests cover those two cases.
bool Game::InPlay() const {
    return deck && !scoreReported_ && !isGameWon && !FinishShowing() &&
           (state == State::Start || state == State::Game);
}

// The visible menu itself holds the clock, because TimeAttackTimer tests whether PauseMenu shows;
// devManager->isPaused is not touched. Hiding the menu in ResumeFromPause lets the time run again.
void Game::PauseForFocusLoss() {
    // Away from the window, the clock must not run on: the pause menu holds it until RESUME.
    if (!InPlay() || Showing(PauseMenu)) return;
    Log::Info("The window lost focus: the match is paused");
    Show(PauseMenu, true);
}

void Game::ResumeFromPause() {
    Show(PauseMenu, false);
    if (soundManager) soundManager->ButtonClickSound();
}

bool Game::TakeBackKey() {
    if (endConfirm_) {
        if (endConfirm_->buttonLeft) endConfirm_->buttonLeft->Click();  // PLAY ON
        return true;
    }
    if (closeConfirm_) {
        if (closeConfirm_->buttonLeft) closeConfirm_->buttonLeft->Click();
        return true;
    }
    if (Showing(PauseMenu)) {
        ResumeFromPause();
        return true;
    }
    if (!Showing(TutorialScreen)) return false;
    if (scrollSnap && scrollSnap->currentPage() > 0) {
        scrollSnap->PreviousScreen();
    } else if (Preferences::GetInt(PrefKeys::FirstTime, 0) != 0) {
        HideTutorial();  // a first run has nothing behind its first page to go back to
    }
    return true;
}

void Game::AskBeforeClosing() {
    // Nothing dealt or already reported: nothing is lost by closing.
    if (!deck || scoreReported_) return;
    // The close is cancelled before the test for an open question, so a second close request while
    // the question shows does not slip through and end the program unreported.
    engine::Input::CancelClose();
    if (closeConfirm_) return;
    Log::Info("Closing the window during a match: asking first");
    // The popup's callback may run later, so it holds a Ref and checks it instead of capturing a
    // bare this pointer.
    engine::Ref<Game> self(this);
    closeConfirm_ = Popup::CreatePopup(
        "Close the game?\nThe match ends now and\nits score is reported.", "PLAY ON", nullptr,
        "CLOSE", [self] {
            if (self) self->EndMatchAndClose();
        },
        0);
}

void Game::EndMatchAndClose() {
    Log::Info("Closing the window: the match ends and its score is reported");
    if (!FinishShowing()) {
        if (state == State::Loss) {
            TimeAttackLoss();
        } else {
            EndMatchNow();
        }
    }
    SubmitScore();
    engine::Engine::Current().Quit();
}

// On a first run nothing is dealt here; the deal waits until the tutorial is dismissed through
// HideFirstTimeTutorialScreen or HideTutorialfromImageClick.
void Game::ShowFirstTimeTutorialScreen() {
    if (Preferences::GetInt(PrefKeys::FirstTime, 0) != 0) {
        Log::Info("No need to Show Tutorial Screen start game directly");
        ShowInGameTutorial();
        NewGame(true);
        return;
    }
    Log::Info("Show Tutorial Screen First Time");
    Show(TutorialScreen, true);
}

void Game::HideFirstTimeTutorialScreen() {
    // The page is reset while the screen is still active, so the next opening begins at the first
    // page.
    if (Showing(TutorialScreen) && scrollSnap) scrollSnap->GoToScreen(0, false);
    Show(TutorialScreen, false);
    Preferences::SetInt(PrefKeys::FirstTime, 1);
    ShowInGameTutorial();
    NewGame(true);
}

void Game::HideTutorialfromImageClick() {
    HideTutorial();
    if (soundManager) soundManager->ButtonClickSound();
    // The same click closes the tutorial during a match and on a first run. Only the first run may
    // go on to NewGame; otherwise closing the help would throw away the match on the table.
    if (Preferences::GetInt(PrefKeys::FirstTime, 0) != 0) {
        Log::Info("Hide tutorial screen NOT first time from image click");
        return;
    }
    Log::Info("Hide tutorial screen first time from image click");
    Preferences::SetInt(PrefKeys::FirstTime, 1);
    ShowInGameTutorial();
    NewGame(true);
}

void Game::HideTutorial() {
    if (Showing(TutorialScreen) && scrollSnap) scrollSnap->GoToScreen(0, false);
    Show(TutorialScreen, false);
    if (devManager) devManager->isPaused = false;
}

void Game::ShowTutorial() {
    Show(PauseMenu, false);
    Show(TutorialScreen, true);
    if (soundManager) soundManager->ButtonClickSound();
}

void Game::ShowInGameTutorial() {
    // Shown once per stored preferences, as the flag is saved as soon as it appears.
    // TimeAttackTimer holds the clock while this object is active.
    if (Preferences::GetInt(PrefKeys::IGT, 0) != 0) return;
    Show(InGameTutorialObj, true);
    Preferences::SetInt(PrefKeys::IGT, 1);
}

bool Game::MayDealAgain() {
    const Game* game = Instance.get();
    return !(matchstart::OneDealOnly() && game && game->deck);
}

namespace {
// Before anything is drawn from the match's stream or shown: a refused deal changes nothing.
bool RefuseDeal() {
    if (Game::MayDealAgain()) return false;
    Log::Warning(std::string(Game::kOneDealReason) + ": the deal stays as it is");
    return true;
}
}  // namespace

void Game::NewGame(bool isTimeAttackGame) {
    if (RefuseDeal()) return;
    if (ScoreValueTxt) ScoreValueTxt->text = "0";
    int seed = platform::Range(0, 2147483647);
    Log::Info("Local seed " + std::to_string(seed));
    if (GameLogic::Instance) GameLogic::Instance->gameSeed = seed;
    StartGame(seed, false, false, isTimeAttackGame);
}

void Game::ReplayGame(bool isTimeAttackGame) {
    int seed = GameLogic::Instance ? GameLogic::Instance->gameSeed : 0;
    StartGame(seed, false, false, isTimeAttackGame);
}

void Game::StartGame(int randomSeed, bool, bool isDailyGame, bool isTimeAttackGame) {
    if (RefuseDeal()) return;
    isUndo = false;
    SetIsVegasModeGame(false);
    isDrawThreeGame = false;
    if (ClosedStack::Instance) ClosedStack::Instance->cardsReturnedCounter = 0;
    isTimeAttack = isTimeAttackGame && !isDailyGame;
    Game::isDailyGame = isDailyGame;
    ++dealsLaid;
    if (!isTimeAttack) dealOffStream = true;
    if (RoutinesManager::Instance) RoutinesManager::Instance->StopAllRoutines();
    state = State::Start;
    GameLogic* logic = GameLogic::Instance.get();
    if (!logic) {
        Log::Error("StartGame: no deal generator in the scene");
        return;
    }
    logic->gameSeed = randomSeed;
    if (ClosedStack* stock = ClosedStack::Instance.get())
        if (auto* image = stock->gameObject().GetComponent<engine::Image>())
            image->sprite = stock->enabledStack;

    // A new deal is a new match: nothing of the previous one carries over.
    Scorev = 0;
    streakCounter = 0;
    twentyOnes = 0;
    TotalCards = 52;
    LocalScore = LocalBonusScore = localStayBonus = localStreakCounter = 0;
    isGameWon = false;
    resultRecorded = false;
    if (ScoreValueTxt) ScoreValueTxt->text = "0";

    if (isDailyGame) {
        // The same deal for the same day on every machine: drawn from the date's seed alone.
        GameLogic::SeededDeal fromTheDate(randomSeed);
        logic->GenerateDeckWinEasy(randomSeed, GameLogic::complexityDaily);
    } else if (isTimeAttack) {
        logic->GenerateDeckWinEasy(randomSeed, GameLogic::complexityTimeAttack);
    } else {
        CustomWinnigDeal::Deal(*logic, randomSeed);
    }
    if (nextDealOverride) {
        deck = std::move(nextDealOverride);
        nextDealOverride.reset();
        Log::Info("Dealing the fixed deck");
    }
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance)
        if (lane) UpdateStackScore(lane->id, 0, false);  // the clear emptied every lane
    if (ClosedStack::Instance) ClosedStack::Instance->UpdateCardCounter(TotalCards);
    if (RoutinesManager::Instance) RoutinesManager::Instance->StartRoutine(SmoothSpaw());
    // Without a time-attack clock no time is left over for a time bonus.
    if (!isTimeAttack) SetTimeAttackTime(0);
    flyingPenalties_ = 0;  // the last deal's busts, if any still fly, are not this one's
    if (isTimeAttack) {
        SetTimeAttackTime(static_cast<float>(Constants::SECONDS_TIME_ATTACK));
        // Only the latest deal's start may start the clocks (see IsTimerAfterCard).
        ++pendingClockStarts_;
        Invoke("IsTimerAfterCard", 2.0f);
    }
}

// Lays out up to 52 cards on the stock in deck order. The index is both the slot in Card::cards
// and idInDeck, so the two must stay equal. The spawning flag stays up until the next frame and is
// cleared on the error paths as well, since they all reach the wait below.
engine::Routine Game::SmoothSpaw() {
    engine::Ref<Game> self(this);
    spawning = true;
    if (!cardTemplate || !deck || !Card::cardsParent || !ClosedStack::Instance) {
        Log::Error("SmoothSpaw: the scene lacks the card template, the deck, Cards or the stock");
    } else {
        engine::GameObject& parent = Card::cardsParent->gameObject();
        for (int id = 0; id < 52 && id < deck->Count(); ++id) {
            engine::GameObject* object = engine::GameObject::Instantiate(*cardTemplate, &parent);
            object->SetActive(true);
            Card* card = object->GetComponent<Card>();
            if (!card) {
                Log::Error("SmoothSpaw: the card template has no Card");
                break;
            }
            card->cardData.number = static_cast<CardData::Number>((*deck)[id].number);
            card->cardData.suit = static_cast<CardData::Suit>((*deck)[id].suit);
            card->cardData.idInDeck = id;
            Card::cards[static_cast<size_t>(id)] = card;
            if (card->image) card->image->sprite = cardSuit;
            card->SetPosition(*ClosedStack::Instance, false, true);
        }
    }
    co_await engine::NextFrame();
    // The controller may be gone after the wait, so the flag is reached through the Ref.
    if (self) self->spawning = false;
}

void Game::IsTimerAfterCard() {
    // Two deals within two seconds leave the count at 2: the first call lowers it to 1 and
    // returns, the second reaches 0 and starts the clocks. Starting on both would make the time
    // run twice as fast.
    if (pendingClockStarts_ > 0) --pendingClockStarts_;
    // A later deal scheduled its own start; the clocks begin with that one, once.
    if (pendingClockStarts_ > 0) return;
    // A daily or ordinary deal made since has no clock to start.
    if (!isTimeAttack) return;
    RoutinesManager* routines = RoutinesManager::Instance.get();
    if (!routines) return;
    routines->timeAttackTimer = routines->StartRoutine(TimeAttackTimer());
    routines->gameTimer = routines->StartRoutine(GameTimer(true));
}

bool Game::TableCovered() const {
    // The finish screen too: an ended match must not time out behind it.
    if (closeConfirm_ || endConfirm_ || FinishShowing()) return true;
    bool covered = false;
    askScreenOverTable(covered);
    return covered;
}

// Takes one frame's time off per pass and, once nothing is left, plays the time-out: one second
// with the table blocked, three with the banner, then TimeAttackLoss. The Ref is tested again
// after each wait because the scene may have been unloaded meanwhile.
engine::Routine Game::TimeAttackTimer() {
    engine::Ref<Game> self(this);
    for (;;) {
        if (!self) co_return;
        if (self->TimeAttackTime() > 0) {
            bool holding = state == State::Win || Showing(self->PauseMenu) ||
                           Showing(self->TutorialScreen) || Showing(self->InGameTutorialObj) ||
                           (self->devManager && self->devManager->isPaused) ||
                           self->TableCovered();
            // While held, the routine keeps looping without subtracting, so the clock resumes from
            // the same value once the screen closes.
            if (!holding) self->SetTimeAttackTime(self->TimeAttackTime() - engine::Time::deltaTime());
            co_await engine::NextFrame();
            continue;
        }
        // Time can run out between the last placement and GameWon, when the state is back to Game;
        // a match already won must not turn into a loss.
        if (self->isGameWon) {
            Log::Info("Already Game won");
            co_return;
        }
        Log::Info("Timesupppp");
        // Set before the banner's waits, so InPlay is already false and closing the window during
        // them ends the match as a time-out.
        state = State::Loss;
        if (self->timeText) self->timeText->text = "0:00";
        Show(self->TouchBlocker, true);
        co_await engine::WaitSeconds(1);
        if (!self) co_return;
        if (self->TimesUpImg) {
            self->TimesUpImg->gameObject().SetActive(true);
            engine::tween::AnchorPosX(*self->TimesUpImg, 0, 1);
        }
        if (MusicManager::Instance) MusicManager::Instance->PlaySFX(MusicManager::Sfx::OnTimesUp);
        co_await engine::WaitSeconds(3);
        if (!self) co_return;
        self->TimeAttackLoss();
        co_return;
    }
}

engine::Routine Game::GameTimer(bool isStartFromZero) {
    engine::Ref<Game> self(this);
    if (isStartFromZero) SetGameTime(static_cast<float>(Constants::SECONDS_TIME_ATTACK));
    for (;;) {
        if (!self || (self->devManager && self->devManager->isPaused)) co_return;
        self->SetGameTime(self->GameTime() - engine::Time::deltaTime());
        co_await engine::NextFrame();
    }
}

void Game::StepDone() { SetSteps(_steps + 1); }

void Game::SwitchHandMode() {
    Log::Info("SWITCH GAME MODE");
    SetIsLeftHandMode(!IsLeftHandMode());
    auto mirror = [](engine::RectTransform& r) { r.anchoredPosition.x = -r.anchoredPosition.x; };
    for (const auto& lane : FinalStack::Instance) {
        if (!lane) continue;
        mirror(lane->Rect());
        // Its score effects and its clear go with it.
        lane->GlobalAnchorPosition.x = -lane->GlobalAnchorPosition.x;
        if (lane->AnimationCardParent) mirror(*lane->AnimationCardParent);
    }
    // The HUD too: each lane's total and Stay button stay by their lane, the stock's count by
    // the stock, and the numbers and END go to the side the stock left.
    handModeSwitched();
    for (const auto& pile : CardsStack::Instance)
        if (pile) mirror(pile->Rect());
    if (OpenedStack::Instance) mirror(OpenedStack::Instance->Rect());
    if (ClosedStack::Instance) mirror(ClosedStack::Instance->Rect());
    for (const auto& card : Card::cards) {
        if (!card || !card->rect) continue;
        mirror(*card->rect);
        // One caught gliding would end where the old side put it.
        if (card->isMoving) Card::RefreshWhenAtRest(card);
    }
}

bool Game::SetBackground(int idBackground) {
    Log::Info("Setting new background");
    const ResourcesGame::MyResource* resource =
        ResourcesGame::Find(ResourcesGame::Type::Background, idBackground);
    if (!resource) {
        Log::Error("SetBackground: no downloaded background " + std::to_string(idBackground));
        return false;
    }
    Log::Info(resource->PathLocal());
    // The picture is loaded before anything on screen changes, so each failure leaves the current
    // background as it was.
    std::shared_ptr<const engine::Texture> picture = ResourcesGame::LoadPicture(*resource);
    if (!picture) return false;  // the shown background stays
    Game* game = Instance.get();
    if (!game || !game->backgroundImage) {
        Log::Error("SetBackground: the scene has no background image");
        return false;
    }
    // The whole texture is kept, because later changes of the window's shape cut it anew.
    game->boughtBackground_ = picture;
    // A zero size matches no real screen size, so the new picture is cut even when the screen has
    // the same shape as at the last cut. If the image has no size yet, Update cuts it later.
    game->backgroundCutFor_ = {};
    game->backgroundImage->color = engine::Color::White();
    game->backgroundImage->gameObject().SetActive(true);
    game->CutBackgroundToScreen();
    return true;
}
