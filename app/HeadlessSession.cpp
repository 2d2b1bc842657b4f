#include "app/HeadlessSession.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "app/CardNotation.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "kit/RoutinesManager.h"
#include "screens/daily/Daily.h"
#include "screens/bonus/DailyBonus.h"
#include "data/Network.h"
#include "data/DailyRecord.h"
#include "data/GameData.h"
#include "data/PreferenceKeys.h"
#include "tournament/ServicesTournament.h"
#include "platform/TournamentPlatform.h"
#include "screens/hud/FinishPopUp.h"
#include "kit/Technical.h"
#include "replay/Verify.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"

namespace app {

namespace {
// The centre of the pile's top card, or of the pile itself when it is empty (canvas units).
nlohmann::json TopPosition(const CardsStack& pile) {
    const Card* top = pile.GetLastCard();
    const engine::Rect r = top ? top->rectTransform().WorldRect() : pile.Rect().WorldRect();
    return {{"x", r.x + r.width / 2}, {"y", r.y + r.height / 2}};
}

// The finish popup's final score as it shows: a number, or the text when it is not one.
nlohmann::json ShownNumber(const std::string& text) {
    // The whole text must be consumed to count as a number: "120" becomes 120, while "120 pts"
    // stays text.
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size()) return value;
    return text;
}

// Empty references are skipped, so the list can be shorter than the pile.
nlohmann::json CardsOf(const CardsStack& pile) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : pile.cards)
        if (c) list.push_back(CardName(c->cardData.number, c->cardData.suit));
    return list;
}
}  // namespace

HeadlessSession::HeadlessSession(const Options& options, const std::string& dataFolder)
    : backend_(options.landscape ? engine::Vector2{1920, 1080} : engine::Vector2{1080, 1920}),
      // A daily match is an online match: its result goes to the services, our own unless
      // others are given.
      runtime_(backend_, options, dataFolder, false,
               options.kind == DealKind::Daily && !options.dealOnly),
      engine_(&runtime_.engine()),
      frameTime_(options.frameTime),
      wallStart_(std::chrono::steady_clock::now()) {
    if (options.firstRun) {
        // A first-time player meets the tutorial screen and the first-play hand.
        engine::Preferences::DeleteKey(PrefKeys::FirstTime);
        engine::Preferences::DeleteKey(PrefKeys::IGT);
        engine::Preferences::DeleteKey(PrefKeys::NameAsked);
    } else {
        // Bots and scripts play as returning players: the first frame deals at once.
        engine::Preferences::SetInt(PrefKeys::FirstTime, 1);
        engine::Preferences::SetInt(PrefKeys::IGT, 1);
        engine::Preferences::SetInt(PrefKeys::NameAsked, 1);
    }
    runtime_.BootMenu();
}

HeadlessSession::~HeadlessSession() = default;

const std::vector<int32_t>& HeadlessSession::reported() const { return runtime_.reported(); }

// nextFrameTime_, when set, supplies the length of each step. The waiting loops still count
// frameTime_ per frame, whatever length it returns.
void HeadlessSession::Frame() {
    engine_->Step(nextFrameTime_ ? nextFrameTime_() : static_cast<float>(frameTime_));
}

void HeadlessSession::Advance(double seconds) {
    // The cast below is undefined for NaN and huge values; callers check, this makes sure.
    if (!(std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxGameSeconds))
        throw std::invalid_argument("not a time to advance by: " + std::to_string(seconds));
    // Rounds up to whole frames: 0.25 seconds at 0.1 a frame takes 3. The small subtraction keeps
    // floating-point noise from adding one, so a quotient of 3.0000000000000004 gives 3 frames and
    // not 4. Zero seconds runs none.
    int frames = static_cast<int>(std::ceil(seconds / frameTime_ - 1e-9));
    for (int i = 0; i < frames; ++i) Frame();
}

// Returns at once when there is no current platform or it is not busy. Running out of time is not
// reported; the caller has to look at the result itself, as StartMatch does by polling for the
// deal.
void HeadlessSession::WaitForPlatform(double maxWallSeconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(maxWallSeconds));
    // The services answer in real time, however fast the frames run: a frame a millisecond.
    while (platform::TournamentPlatform::HasCurrent() &&
           platform::TournamentPlatform::Current().Busy() &&
           std::chrono::steady_clock::now() < end) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool HeadlessSession::StartMatch(bool noTournament) {
    if (noTournament) {
        Daily::playWanted.Emit();
    } else {
        PressNamed("PlayButton");
        // Asked for a name, a headless run plays under the one made up for it.
        if (engine::GameObject* skip = engine::GameObject::Find("NameSkip");
            skip && skip->activeInHierarchy())
            PressNamed("NameSkip");
    }
    WaitForPlatform();
    // A refused entry offers a practice match: a headless run takes it, as a player would.
    if (engine::GameObject* practice = engine::GameObject::Find("PracticeChoice");
        practice && practice->activeInHierarchy())
        PressNamed("PracticeChoice");
    for (double waited = 0; waited < 5; waited += frameTime_) {
        NoteMatchStart();
        if (started_) return true;
        Frame();
    }
    return false;
}

// Needs a loaded scene that has both Daily and Game. Success means that after settling the current
// match is a daily one and has a deck.
bool HeadlessSession::PlayDaily(DateTime date) {
    if (!Daily::Instance || !Game::Instance) {
        engine::Log::Error("PlayDaily: the scene has no daily challenge or no match");
        return false;
    }
    // Remembered for later: it makes BeforeReport wait for a win's record and Summary add the
    // "daily" entry.
    dailyDate_ = date;
    Daily::Instance->PlayDaily(date);
    Settle(5);
    return Game::isDailyGame && Game::Instance && Game::Instance->deck.has_value();
}

bool HeadlessSession::WaitForDailyRecord(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!(dailyRecorded_ = dailyrecord::Acknowledged())) {
        if (std::chrono::steady_clock::now() > until) return false;
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HeadlessSession::BeforeReport() {
    // The report leaves the scene, and a daily win's record with it: it reaches the services
    // first.
    if (dailyDate_ && Game::Instance && Game::Instance->isGameWon)
        WaitForDailyRecord(std::chrono::seconds(10));
    Capture();
}

bool HeadlessSession::MatchStarted() const {
    Game* game = Game::Instance.get();
    // Behind the tutorial the deal waits for the player to close it.
    return (game && Game::state == Game::State::Start && !game->spawning && game->deck) ||
           TutorialShowing();
}

// Acts once per session: later calls leave dealTime_ as it is, so "gameSeconds" in Summary counts
// from the first start seen.
void HeadlessSession::NoteMatchStart() {
    if (started_ || !MatchStarted()) return;
    started_ = true;
    dealTime_ = engine_->time();
}

bool HeadlessSession::TutorialShowing() const {
    Game* game = Game::Instance.get();
    return game && game->TutorialScreen && game->TutorialScreen->activeInHierarchy();
}

// True when nothing a player would wait for is going on: no dealing, moving card, collapsing lane
// or tween, and no routine beyond the background ones. Without a match there is nothing to wait
// for, so that counts as quiet too.
bool HeadlessSession::Quiet() const {
    Game* game = Game::Instance.get();
    if (!game) return true;
    if (game->spawning) return false;
    for (const auto& c : Card::cards)
        if (c && c->isMoving) return false;
    for (const auto& lane : FinalStack::Instance)
        if (lane && lane->isCollapsing()) return false;
    if (engine_->tweens().ActiveCount() > 0) return false;
    const engine::RoutineScheduler& routines = engine_->routines();
    // The clocks run all match long, and the services' traffic (downloads, the player's
    // identifier, the day's bonus and calendar) goes on unseen: a person does not wait for them.
    size_t background = 0;
    if (RoutinesManager* rm = RoutinesManager::Instance.get()) {
        if (routines.IsRunning(rm->timeAttackTimer)) ++background;
        if (routines.IsRunning(rm->gameTimer)) ++background;
    }
    if (Network* network = Network::Instance.get())
        background += routines.RunningCountOf(network->handle());
    if (DailyBonus* bonus = DailyBonus::Instance.get())
        background += routines.RunningCountOf(bonus->handle());
    if (Daily* daily = Daily::Instance.get()) background += routines.RunningCountOf(daily->handle());
    // Compares counts, not identities. With both timers and one Network routine running,
    // background is 3, so 3 running routines are quiet and a fourth is not. A new routine that
    // runs all match long must be added to the background count, or Settle will use up its whole
    // limit each time.
    return routines.RunningCount() <= background;
}

// Tests before stepping, so a table already at rest costs no frame. Once the limit is used up, the
// last test tells whether the final frame brought rest.
bool HeadlessSession::Settle(double maxSeconds) {
    for (double waited = 0; waited < maxSeconds; waited += frameTime_) {
        if (Quiet()) return true;
        Frame();
    }
    return Quiet();
}

// Layout is in canvas units and pointer input in screen units; the object's centre is converted
// here for the gestures.
engine::Vector2 HeadlessSession::ScreenPointOf(const engine::GameObject& object) const {
    engine::Rect r = object.rectTransform().WorldRect();
    return engine_->canvas().WorldToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

// Press and release go into separate frames so that the game sees the pointer held down in
// between.
void HeadlessSession::Tap(engine::Vector2 screen) {
    engine_->input().QueuePointerDown(screen);
    Frame();
    engine_->input().QueuePointerUp(screen);
    Frame();
}

void HeadlessSession::Drag(engine::Vector2 from, engine::Vector2 to, int steps) {
    engine_->input().QueuePointerDown(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
        // The cast makes this a float division; with integers each step but the last would stay at
        // the start. With 6 steps the pointer moves a sixth of the way per frame, and the whole
        // drag takes 8 frames with press and release.
        engine_->input().QueuePointerMove(from + (to - from) * (static_cast<float>(i) / steps));
        Frame();
    }
    engine_->input().QueuePointerUp(to);
    Frame();
}

// Gives nothing when the lane is outside 0 to 2 or missing, or when the opened stack has no card
// to drop.
std::optional<engine::Vector2> HeadlessSession::DropPointFor(int lane) const {
    if (lane < 0 || lane > 2 || !FinalStack::Instance[static_cast<size_t>(lane)]) return std::nullopt;
    const FinalStack& target = *FinalStack::Instance[static_cast<size_t>(lane)];
    const Card* card = OpenedStack::Instance ? OpenedStack::Instance->GetLastCard() : nullptr;
    if (!card) return std::nullopt;
    // Over the lane's top card (its slot when empty), where it lies now: a lane that is still
    // tightening its cards is aimed at all the same.
    const Card* top = target.GetLastCard();
    const engine::Rect over = top ? top->rectTransform().WorldRect() : target.Rect().WorldRect();
    return engine_->canvas().WorldToScreen({over.x + over.width / 2, over.y + over.height / 2});
}

void HeadlessSession::WaitWhileMoving(const Card* card) {
    // A person waits for a card to come to rest before touching it.
    engine::Ref<Card> ref(const_cast<Card*>(card));
    // The reference is tested again after every frame because the card may go away while frames
    // run. One game second is the most it waits, so a card that keeps moving cannot hang the
    // session.
    for (double waited = 0; ref && ref->isMoving && waited < 1; waited += frameTime_) Frame();
}

void HeadlessSession::Draw() {
    ClosedStack* stock = ClosedStack::Instance.get();
    if (!stock) return;
    Card* top = stock->GetLastCard();
    WaitWhileMoving(top);
    // The point is measured after the wait, where the card came to rest. An empty stock is tapped
    // on the pile itself.
    Tap(ScreenPointOf(top ? top->gameObject() : stock->gameObject()));
}

void HeadlessSession::Drop(int lane) {
    OpenedStack* waste = OpenedStack::Instance.get();
    if (!waste) return;
    Card* card = waste->GetLastCard();
    WaitWhileMoving(card);
    // Measured after the wait, as the drag has to start where the card now lies.
    engine::Vector2 from = ScreenPointOf(card ? card->gameObject() : waste->gameObject());
    std::optional<engine::Vector2> to = DropPointFor(lane);
    // With nothing to drop the gesture still happens; the game ignores it.
    Drag(from, to.value_or(from + engine::Vector2{0, 600}), 6);
}

void HeadlessSession::TapLane(int lane) {
    if (lane < 0 || lane > 2) return;
    if (FinalStack* target = FinalStack::Instance[static_cast<size_t>(lane)].get())
        Tap(ScreenPointOf(target->gameObject()));
}

// Lane 1 presses the object named "Stay1". There is no range check: a name that is not found just
// costs PressNamed one frame.
void HeadlessSession::Stay(int lane) { PressNamed(("Stay" + std::to_string(lane)).c_str()); }

void HeadlessSession::PressNamed(const char* objectName) {
    // This comes before the lookup because BeforeReport may run many frames, and the control
    // should be found in the scene as it is after them.
    if (std::string_view(objectName) == "Submit") BeforeReport();
    engine::GameObject* control = engine::GameObject::Find(objectName);
    if (!control || !control->activeInHierarchy()) {
        Frame();  // a control that is not showing cannot be pressed
        return;
    }
    Tap(ScreenPointOf(*control));
}

namespace {
// Makes labels comparable: upper case, each run of whitespace as one space, none at either end. "
// Got \n it " becomes "GOT IT". Both the wanted label and the shown text pass through it.
std::string Folded(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The whole folded text must equal the label; containing it is not enough. A hidden object hides
// its children as well, but a disabled text only rules out itself, and the search goes on below
// it.
bool ShowsLabel(const engine::GameObject& o, const std::string& label) {
    if (!o.activeSelf()) return false;
    if (auto* text = o.GetComponent<engine::Text>(); text && text->enabled() &&
                                                      Folded(text->text) == label)
        return true;
    for (const auto& child : o.children())
        if (ShowsLabel(*child, label)) return true;
    return false;
}

// The last (topmost) showing, enabled button whose own texts include `label`.
void FindLabelled(engine::GameObject& o, const std::string& label, engine::GameObject*& found) {
    if (!o.activeSelf()) return;
    if (auto* button = o.GetComponent<engine::Button>();
        button && button->enabled() && ShowsLabel(o, label))
        found = &o;
    // Children are visited after their parent and overwrite an earlier match, so a button inside
    // another wins over the outer one, and a later sibling wins over an earlier one.
    for (const auto& child : o.children()) FindLabelled(*child, label, found);
}
}  // namespace

// Finds a button by what the player reads on it, whereas PressNamed goes by object name. False
// means no such button was showing; a frame has passed all the same, so a caller that keeps
// retrying still moves the game on.
bool HeadlessSession::PressLabelled(std::string_view label) {
    engine::GameObject* found = nullptr;
    std::string wanted = Folded(label);
    for (const auto& root : engine_->activeScene().roots()) FindLabelled(*root, wanted, found);
    if (!found) {
        Frame();  // a control that is not showing cannot be pressed
        return false;
    }
    // Checked by object name, so the capture before a report happens whatever the button's label
    // says.
    if (found->name() == "Submit") BeforeReport();
    Tap(ScreenPointOf(*found));
    return true;
}

void HeadlessSession::Back() {
    engine_->input().QueueBack();
    Frame();
}

// Takes canvas units, unlike Tap and Drag, which expect screen points. One event per frame lets a
// caller build a gesture piece by piece.
void HeadlessSession::Finger(engine::Input::EventKind kind, engine::Vector2 canvasPoint) {
    const engine::Vector2 screen = engine_->canvas().WorldToScreen(canvasPoint);
    engine::Input& input = engine_->input();
    switch (kind) {
        case engine::Input::EventKind::Down: input.QueuePointerDown(screen); break;
        case engine::Input::EventKind::Up: input.QueuePointerUp(screen); break;
        default: input.QueuePointerMove(screen); break;
    }
    Frame();
}

namespace {
std::string Upper(std::string_view text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}
}  // namespace

// Escape is the back key of a phone, as the window has it.
bool HeadlessSession::IsKeyName(std::string_view name) {
    const std::string key = Upper(name);
    return key == "ESCAPE" || key == "BACK" || engine::KeyFromName(key).has_value();
}

std::string HeadlessSession::KeyNames() {
    std::string names = "Escape, Back";
    for (const engine::KeyName& k : engine::kKeyNames) names += ", " + std::string(k.name);
    return names;
}

void HeadlessSession::Wheel(int steps) {
    engine_->input().QueueWheel(steps);
    Frame();
}

void HeadlessSession::Type(const std::string& text) {
    engine_->input().QueueText(text);
    Frame();
}

void HeadlessSession::PressKey(std::string_view name) {
    const std::string upper = Upper(name);
    std::optional<engine::Key> key = engine::KeyFromName(upper);
    // The back key is not among the engine's named keys, so it is queued separately. An unknown
    // name queues nothing but still takes a frame.
    if (!key) {
        if (IsKeyName(upper)) engine_->input().QueueBack();
        Frame();
        return;
    }
    // A player waits for the drawn card to land before turning the next one.
    if (*key == engine::Key::Space)
        if (ClosedStack* stock = ClosedStack::Instance.get()) WaitWhileMoving(stock->GetLastCard());
    engine_->input().QueueKeyDown(*key);
    // The key is read, its tap goes down, then comes up.
    for (int i = 0; i < 3; ++i) Frame();
}

// Replaces lastState_ only when there is a match to describe.
void HeadlessSession::Capture() {
    Game* game = Game::Instance.get();
    if (!game) return;
    nlohmann::json s;
    s["state"] = replay::StateName(static_cast<int32_t>(Game::state));
    s["scorev"] = game->Scorev;
    s["finalScore"] = game->FinalScore;
    s["steps"] = Game::Steps();
    s["totalCards"] = game->TotalCards;
    s["timeAttackTime"] = game->TimeAttackTime();
    s["twentyOnes"] = game->twentyOnes;
    s["streakCounter"] = game->streakCounter;
    nlohmann::json lanes = nlohmann::json::array();
    for (const auto& lane : FinalStack::Instance) {
        // Missing lanes are left out, so an entry's index equals its lane number only when all
        // lanes before it exist.
        if (!lane) continue;
        lanes.push_back({{"total", lane->stackScore}, {"hasAce", lane->hasAce},
                         {"cards", CardsOf(*lane)}, {"top", TopPosition(*lane)}});
    }
    s["lanes"] = lanes;
    s["waste"] = OpenedStack::Instance ? CardsOf(*OpenedStack::Instance) : nlohmann::json::array();
    s["wastePosition"] =
        OpenedStack::Instance ? TopPosition(*OpenedStack::Instance) : nlohmann::json();
    // Kept in a member of its own, outside the snapshot, so a later capture with the popup hidden
    // does not lose the score it showed.
    if (FinishPopUp* popup = FinishPopUp::Instance.get();
        popup && popup->FinalScoreText && popup->gameObject().activeInHierarchy())
        popupFinalScore_ = ShownNumber(popup->FinalScoreText->text);
    s["stockCount"] = ClosedStack::Instance ? ClosedStack::Instance->CardCount() : 0;
    if (game->deck) s["deck"] = DeckNames(*game->deck);  // the deal, as --deal-only prints it
    lastState_ = s;
}

// Tries a fresh capture first. If the match has gone, the table part comes from the last capture,
// or is absent if there was none, while the values added below are read now.
nlohmann::json HeadlessSession::Summary() {
    Capture();
    nlohmann::json s = lastState_.is_null() ? nlohmann::json::object() : lastState_;
    s["reported"] = runtime_.reported();
    s["popupFinalScore"] = popupFinalScore_;
    s["bestScore"] = engine::Preferences::GetInt(PrefKeys::HighScorePP);
    if (GameData::playerId) s["playerId"] = *GameData::playerId;
    s["coins"] = GameData::Coins();
    if (dailyDate_) {
        s["daily"] = {{"date", Technical::ConvertDateTimeToDateString(*dailyDate_)},
                      {"seed", Daily::DailySeed(*dailyDate_)},
                      {"recorded", dailyRecorded_}};
    }
    if (platform::ServicesTournament* t = runtime_.servicesTournament()) s["tournament"] = t->Summary();
    // Measured from the noted deal, which NoteMatchStart sets.
    s["gameSeconds"] = engine_->time() - dealTime_;
    s["frames"] = engine_->frameCount();
    s["wallSeconds"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    return s;
}

}  // namespace app
