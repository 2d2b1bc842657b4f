// The score effect sequences: a popup grows (and rises) above the lane, its amount flies to the
// score display (a bust's "-10" to the clock) and fades, and the last step credits the amount.
#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "match/Game.h"
#include "match/MatchStart.h"
#include "sound/MusicManager.h"

using engine::Log;
namespace tween = engine::tween;

namespace {
constexpr engine::Color kGreen{0, 1, 0, 1};
// A light red, so that the penalty stays readable on the red cloth too.
constexpr engine::Color kRed{1, 0.32f, 0.3f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
// Popups that rise start at the lower height and climb 80 units to the upper one.
constexpr float kRiseFrom = 520;
constexpr float kRiseTo = 600;
// Places of the amounts relative to their popup, put back by Settle once the text is its child
// again.
const engine::Vector2 kStayTextRest{0, -100};
const engine::Vector2 kStreakTextRest{0, -150};
const engine::Vector2 kBonusTextRest{0, -180};
// Indexed by lane, 0 to 2.
constexpr float kStayBonusX[3] = {-320, 0, 320};
// A flying amount shrinks as it nears the display it flies to (the scene puts the targets just
// under the digits) and melts up into it while it fades, so it never sits over the digits.
constexpr float kLandingScale = 0.6f;
constexpr float kMeltedScale = 0.1f;
constexpr float kMeltRise = 50;
// A popup its amount has left pops away this fast.
constexpr float kShrinkAway = 0.15f;

void Play(MusicManager::Sfx sfx) {
    if (MusicManager::Instance) MusicManager::Instance->PlaySFX(sfx);
}

void SetShown(engine::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

void ShowFirstChild(engine::Image* image, bool shown) {
    if (image && image->gameObject().childCount() > 0) image->gameObject().GetChild(0)->SetActive(shown);
}

void SetScale(engine::Component* c, float s) {
    if (c) c->rectTransform().localScale = {s, s, s};
}

void Paint(engine::Text* text, engine::Color color) {
    if (text) text->color = color;
}
}  // namespace

// The building blocks. Each calls `next` when it is done; a popup that is missing from the scene
// skips its animation but its chain still ends, so no credit is lost.
namespace {
// Grows the popup at the lower height first, then lifts it. The scale is not reset here, so growth
// starts from what the last run left; that is why the sequences bring their popups back to scale
// 0.
void Rise(engine::Image* image, float x, float duration, std::function<void()> next) {
    if (!image) return next();
    engine::RectTransform& r = image->rectTransform();
    r.anchoredPosition = {x, kRiseFrom};
    tween::NewSequence()
        .Append(tween::Scale(r, {1, 1, 1}, duration))
        .Append(tween::AnchorPosY(r, kRiseTo, duration))
        .AppendCallback(std::move(next));
}

void Grow(engine::Image* image, float duration, std::function<void()> next) {
    if (!image) return next();
    tween::Scale(image->rectTransform(), {1, 1, 1}, duration).OnComplete(std::move(next));
}

// Shrinking and moving share one duration, and only the move carries next, so the chain goes on
// once. The target is the anchor's anchoredPosition, so text and anchor need a common frame of
// reference.
void Fly(engine::Text* text, engine::RectTransform* anchor, float duration,
         std::function<void()> next) {
    if (!text || !anchor) return next();
    tween::Scale(text->rectTransform(), {kLandingScale, kLandingScale, 1}, duration);
    tween::AnchorPos(text->rectTransform(), anchor->anchoredPosition, duration)
        .OnComplete(std::move(next));
}

// The end height is measured from where the text stands now, so this must start after the flight
// has ended. Of the three tweens only the fade carries next.
void Fade(engine::Text* text, float duration, std::function<void()> next) {
    if (!text) return next();
    engine::RectTransform& r = text->rectTransform();
    tween::Scale(r, {kMeltedScale, kMeltedScale, 1}, duration);
    tween::AnchorPosY(r, r.anchoredPosition.y + kMeltRise, duration);
    tween::Fade(*text, 0, duration).OnComplete(std::move(next));
}

// The time penalty stays as large as it landed while it fades, so that it reads at the clock;
// it takes as long as Fade, so the clock loses its seconds at the same moment.
void FadeInPlace(engine::Text* text, float duration, std::function<void()> next) {
    if (!text) return next();
    tween::Fade(*text, 0, duration).OnComplete(std::move(next));
}

// A popup that its amount leaves pops away at once, so the amount never crosses it.
void ShrinkAway(engine::Image* image) {
    if (image) tween::Scale(image->rectTransform(), {0, 0, 0}, kShrinkAway);
}

// Undoes what a run did to a reused text and popup, so that the next run starts from the same
// state. The parent is set before scale and position because both are relative to it.
void Settle(engine::Text* text, engine::Image* image, engine::Vector2 rest, float textScale) {
    if (text) {
        text->gameObject().SetActive(false);
        text->color = kWhite;
        if (image) text->gameObject().SetParent(&image->gameObject(), false);
        text->rectTransform().localScale = {textScale, textScale, textScale};
        text->rectTransform().anchoredPosition = rest;
    }
    SetScale(image, 0);
}
}  // namespace

// Moves a flying text under the match controller, keeping its place on screen.
static void Lift(engine::Text* text, engine::GameObject& controller) {
    // Once out of the popup's hierarchy, the text is no longer hidden or shrunk along with it.
    if (text) text->gameObject().SetParent(&controller, true);
}

// Wraps a member call as a callback that may run many frames later. Arguments are captured by
// copy, reference parameters included, so later reports cannot change them. If the Game is gone by
// then, the step does nothing and the chain stops.
#define STEP(call)                \
    [=, self = engine::Ref<Game>(this)] { \
        if (self) self->call;     \
    }

// The 21.

void Game::StartTwentyOne() {
    // Copies the shared fields now, because another report can overwrite them while this popup is
    // still growing.
    int amount = LocalScore;
    int streak = localStreakCounter;
    engine::Vector2 from = currentPositionTemp;
    Rise(TwentyOneImg.get(), from.x, LTAnimTime, STEP(Image21Complete(amount, streak, from)));
    ShowFirstChild(TwentyOneImg.get(), true);
    Play(MusicManager::Sfx::Score21);
}

// Clones the template text under the same parent, so 21s or busts that overlap each have an amount
// of their own. With no template the result is empty; Fly and Fade then pass straight on and the
// last step still runs.
engine::Ref<engine::Text> Game::LaunchFlyingText(engine::Vector2 from, const std::string& shown,
                                                 engine::Color color) {
    engine::Text* original = ScoreAnimTxt.get();
    if (!original) return {};
    engine::GameObject* copy =
        engine::GameObject::Instantiate(original->gameObject(), original->gameObject().parent());
    engine::Text* t = copy->GetComponent<engine::Text>();
    t->rectTransform().anchoredPosition = from;
    t->rectTransform().localScale = {1, 1, 1};
    t->color = color;
    t->text = shown;
    SetShown(t, true);
    return engine::Ref<engine::Text>(t);
}

void Game::LandFlyingText(const engine::Ref<engine::Text>& text) {
    if (text) engine::GameObject::Destroy(&text->gameObject());
}

// The amount's flight and the streak bonus run side by side and are credited separately. With
// amount 21 and streak 3, "+21" takes off while the 500 popup grows, and the score ends 521
// higher.
void Game::Image21Complete(int amount, int streak, engine::Vector2 from) {
    ShowFirstChild(TwentyOneImg.get(), false);
    engine::Ref<engine::Text> flying = LaunchFlyingText(from, "+" + std::to_string(amount), kGreen);
    Fly(flying.get(), scoreTargetAnchor.get(), LTAnimTime,
        STEP(MoveAnimationComplete(amount, flying)));
    // A later 21 reported meanwhile has overwritten (or reset) the shared counter.
    localStreakCounter = streak;
    ShowStreakBonus();
}

void Game::MoveAnimationComplete(int amount, const engine::Ref<engine::Text>& flying) {
    Fade(flying.get(), LTAnimTime, STEP(FadeFinished(amount, flying)));
}

// The amount travels as an argument, so it is credited even if the flying text was never created.
void Game::FadeFinished(int amount, const engine::Ref<engine::Text>& flying) {
    LandFlyingText(flying);
    Credit(amount);
}

// The special-hand bonus.

void Game::HideImage() {
    // Puts the 21 popup away and, for a positive bonus, starts the bonus popup in its place. A
    // negative bonus ends here with no credit.
    SetScale(TwentyOneImg.get(), 0);
    if (LocalBonusScore <= 0) return;
    int amount = LocalBonusScore;
    int streak = localStreakCounter;
    Log::Info("Showing bonus - " + std::to_string(amount));
    // Amounts other than 1000 and 600 keep whichever sprite the image already has.
    if (engine::Image* image = BonusImageSrc.get()) {
        if (amount == 1000) image->sprite = FivecardsTwentyOne;
        if (amount == 600) image->sprite = TrippleSeven;
    }
    if (BonusText) BonusText->text = "+" + std::to_string(amount);
    SetShown(BonusImageSrc.get(), true);
    SetShown(BonusText.get(), true);
    Play(MusicManager::Sfx::Score21);
    Rise(BonusImageSrc.get(), currentPositionTemp.x, LTAnimTime, STEP(BonusPopupComplete(amount, streak)));
}

// Unlike the 21, this sends the popup's own text on the flight, so it has to be lifted out first
// and settled back at the end.
void Game::BonusPopupComplete(int amount, int streak) {
    Lift(BonusText.get(), gameObject());
    SetShown(BonusText.get(), true);
    Paint(BonusText.get(), kGreen);
    Fly(BonusText.get(), scoreTargetAnchor.get(), LTAnimTime, STEP(BonusScoreComplete(amount, streak)));
}

// The streak bonus waits here until the bonus amount has reached the score display, whereas after
// a plain 21 it starts as the amount takes off.
void Game::BonusScoreComplete(int amount, int streak) {
    SetShown(BonusImageSrc.get(), false);
    Fade(BonusText.get(), LTAnimTime, STEP(BonusFadeFinished(amount)));
    localStreakCounter = streak;
    ShowStreakBonus();
}

void Game::BonusFadeFinished(int amount) {
    Settle(BonusText.get(), BonusImageSrc.get(), kBonusTextRest, 1);
    Credit(amount);
    LocalBonusScore = 0;
}

// The streak bonus, popup slot k.

void Game::StartStreak(int k) {
    // Copied because a later streak overwrites streakScore before this one is credited. The slot k
    // must be 0 to 4, which ShowStreakBonus ensures by its cap.
    int amount = streakScore;
    engine::Text* text = StreakText[static_cast<size_t>(k)].get();
    engine::Image* image = StreakImageSrc[static_cast<size_t>(k)].get();
    if (text) text->text = "+" + std::to_string(amount);
    SetShown(image, true);
    SetShown(text, true);
    // The last run settled this text at scale 0, so it would be invisible without this.
    SetScale(text, 1);
    Play(MusicManager::Sfx::OnRoll);
    Grow(image, LTAnimTimeMore, STEP(StreakPopupComplete(k, amount)));
}

void Game::StreakPopupComplete(int k, int amount) {
    engine::Text* text = StreakText[static_cast<size_t>(k)].get();
    engine::Image* image = StreakImageSrc[static_cast<size_t>(k)].get();
    if (text) {
        Lift(text, gameObject());
        // Replaces the place Lift has just kept: the flight starts from this fixed offset under
        // the controller.
        text->rectTransform().anchoredPosition = kStreakTextRest;
        SetScale(text, 1);
        Paint(text, kGreen);
    }
    Fly(text, scoreTargetAnchor.get(), LTAnimTime, STEP(StreakScoreComplete(k, amount)));
    // The popup can go at once because its text has already left it.
    SetShown(image, false);
    SetScale(image, 0);
}

void Game::StreakScoreComplete(int k, int amount) {
    Fade(StreakText[static_cast<size_t>(k)].get(), LTAnimTime, STEP(StreakFadeFinished(k, amount)));
}

// Settles the text at scale 0, unlike the other popups; StartStreak brings it back to 1.
void Game::StreakFadeFinished(int k, int amount) {
    Settle(StreakText[static_cast<size_t>(k)].get(), StreakImageSrc[static_cast<size_t>(k)].get(),
           kStreakTextRest, 0);
    Credit(amount);
}

// The stay of lane k.

void Game::StartStay(int k, int score, engine::Vector2 currentPosition) {
    // The popup takes only its x from the lane and grows in place without rising. Its text is
    // white while it sits on the popup and turns green for the flight.
    engine::Image* image = StayImg[static_cast<size_t>(k)].get();
    engine::Text* text = StayText[static_cast<size_t>(k)].get();
    if (image) image->rectTransform().anchoredPosition = {currentPosition.x, 0};
    if (text) {
        text->text = "+" + std::to_string(score);
        text->color = kWhite;
        SetShown(text, true);
    }
    Play(MusicManager::Sfx::OnStay);
    Grow(image, LTAnimTime, STEP(ImageStayComplete(k, score)));
}

void Game::ImageStayComplete(int k, int amount) {
    engine::Text* text = StayText[static_cast<size_t>(k)].get();
    Lift(text, gameObject());
    Paint(text, kGreen);
    // At once: the amount rises from under the badge, and would cross it while it shrank.
    SetScale(StayImg[static_cast<size_t>(k)].get(), 0);
    Fly(text, scoreTargetAnchor.get(), LTAnimTimeMore, STEP(StayTextComplete(k, amount)));
}

void Game::StayTextComplete(int k, int amount) {
    Fade(StayText[static_cast<size_t>(k)].get(), LTAnimTime, STEP(StayTextFadeFinished(k, amount)));
}

// Credits the score given to StartStay, however many other reports arrived in between.
void Game::StayTextFadeFinished(int k, int amount) {
    Settle(StayText[static_cast<size_t>(k)].get(), StayImg[static_cast<size_t>(k)].get(),
           kStayTextRest, 1);
    Credit(amount);
}

// The five-card stay bonus of lane k: the popup's own text says what it is worth.

void Game::StartStayBonus(int k) {
    engine::Image* image = StayBonusImageSrc[static_cast<size_t>(k)].get();
    engine::Text* text = StayBonusText[static_cast<size_t>(k)].get();
    // The popup's text decides the credit, and localStayBonus counts only when there is no text: a
    // popup showing "+500" credits 500 even if the report said 300. Text that does not parse gives
    // 0, so the popup still plays but the score stays put. No step rewrites this text, so the next
    // run reads the same amount.
    std::optional<int> shown = text ? ParseShown(text->text) : std::optional<int>(localStayBonus);
    int amount = shown.value_or(0);
    SetShown(image, true);
    SetShown(text, true);
    Rise(image, kStayBonusX[k], LTAnimTime, STEP(BonusStayPopupComplete(k, amount)));
}

void Game::BonusStayPopupComplete(int k, int amount) {
    engine::Text* text = StayBonusText[static_cast<size_t>(k)].get();
    Lift(text, gameObject());
    SetScale(text, 1);
    SetShown(text, true);
    Paint(text, kGreen);
    Fly(text, scoreTargetAnchor.get(), LTAnimTime, STEP(BonusStayScoreComplete(k, amount)));
}

// The popup stays up during the flight and is hidden when the amount lands.
void Game::BonusStayScoreComplete(int k, int amount) {
    SetShown(StayBonusImageSrc[static_cast<size_t>(k)].get(), false);
    Fade(StayBonusText[static_cast<size_t>(k)].get(), LTAnimTime,
         STEP(BonusStayFadeFinished(k, amount)));
}

// The credit uses the amount carried along the chain, not localStayBonus, which is cleared
// afterwards.
void Game::BonusStayFadeFinished(int k, int amount) {
    Settle(StayBonusText[static_cast<size_t>(k)].get(),
           StayBonusImageSrc[static_cast<size_t>(k)].get(), kBonusTextRest, 1);
    Credit(amount);
    localStayBonus = 0;
}

// The bust.

constexpr int kPenaltyFontSize = 120;

void Game::StartOops(engine::Vector2 currentPosition) {
    ++flyingPenalties_;
    Rise(OopsImg.get(), currentPosition.x, LTAnimTime, STEP(ImageOopsComplete(currentPosition)));
    ShowFirstChild(OopsImg.get(), true);
    Play(MusicManager::Sfx::OopsOnRoll);
}

void Game::ImageOopsComplete(engine::Vector2 from) {
    ShowFirstChild(OopsImg.get(), false);
    LocalBonusScore = 0;
    // Seconds, not points, and large: it lands on the clock, whose digits are larger than a
    // lane's amount. Nothing is read back from this text (the clock loses 10 s either way).
    engine::Ref<engine::Text> flying = LaunchFlyingText(from, "\u221210 s", kRed);
    if (flying) flying->fontSize = kPenaltyFontSize;
    ShrinkAway(OopsImg.get());
    Fly(flying.get(), timeTargetAnchor.get(), LTAnimTime, STEP(DecreaseAnimationComplete(flying)));
    tween::DelayedCall(LTAnimTime, STEP(HideOopsImage()));
}

void Game::HideOopsImage() { SetScale(OopsImg.get(), 0); }

void Game::DecreaseAnimationComplete(const engine::Ref<engine::Text>& flying) {
    FadeInPlace(flying.get(), LTAnimTime, STEP(DecreseFadeFinished(flying)));
}

void Game::DecreseFadeFinished(const engine::Ref<engine::Text>& flying) {
    LandFlyingText(flying);
    Pulse(timeText.get());
    // Already taken when the match ended while it flew.
    if (matchstart::Rules() >= matchstart::kRulesThird && flyingPenalties_ == 0) return;
    flyingPenalties_ = std::max(0, flyingPenalties_ - 1);
    // The clock shows the new time on its next step (and times out there at 0 or below).
    _timeAttackTime -= 10;
}

float Game::TimeAfterPenalties() const {
    if (matchstart::Rules() < matchstart::kRulesThird) return _timeAttackTime;
    return _timeAttackTime - 10.0f * static_cast<float>(flyingPenalties_);
}

void Game::LandFlyingPenalties() {
    if (matchstart::Rules() < matchstart::kRulesThird || !isTimeAttack) return;
    _timeAttackTime = TimeAfterPenalties();
    flyingPenalties_ = 0;
}

#undef STEP
