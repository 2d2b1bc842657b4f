// The score board: lane labels, and the reports of 21s, stays and busts that start the score
// effect sequences.
#include <charconv>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "match/Game.h"
#include "sound/MusicManager.h"

using engine::Log;

namespace {
void Play(MusicManager::Sfx sfx) {
    if (MusicManager::Instance) MusicManager::Instance->PlaySFX(sfx);
}
}  // namespace

void Game::UpdateStackScore(int id, int score, bool hasAce) {
    engine::Ref<engine::Text>* label = id == 0 ? &Stack1Txt : id == 1 ? &Stack2Txt
                                     : id == 2 ? &Stack3Txt : nullptr;
    if (!label || !*label) return;
    engine::Text& text = **label;
    // A soft total ("10/20") is drawn smaller, so that it stays clear of the lane's key label
    // beside it; every soft total alike, a hard one at the label's own size.
    int& regular = laneTotalFontSizes_[static_cast<size_t>(id)];
    if (regular == 0) regular = text.fontSize;
    text.fontSize = hasAce ? regular * 2 / 3 : regular;
    text.text = hasAce ? std::to_string(score - 10) + "/" + std::to_string(score)
                       : std::to_string(score);
}

// Parks the report in shared fields, which StartTwentyOne and HideImage copy when they start. A
// non-zero bonus takes the place of the plain 21: the bonus is credited and score is not. Without
// show21 the fields are stored and nothing is animated.
void Game::MainScoreUpdate(int stackIdArg, int score, engine::Vector2 currentPosition, bool show21,
                           int bonusScore) {
    localStreakCounter = streakCounter;
    LocalScore = score;
    currentPositionTemp = currentPosition;
    LocalBonusScore = bonusScore;
    stackId = stackIdArg;
    Log::Info("streak counter - " + std::to_string(streakCounter));
    Log::Info("Local streak counter - " + std::to_string(localStreakCounter));
    if (!show21) return;
    if (LocalBonusScore != 0) {
        Log::Info("Directly show bonus");
        HideImage();
        return;
    }
    Log::Info("No-Bonus will show 21 Image");
    StartTwentyOne();
}

// Works on localStreakCounter, which callers set just before, and zeroes it on the way out. A
// streak of 2 gives slot 0 and 250, 3 gives slot 1 and 500, and 6 or more stays at slot 4 and
// 1250.
void Game::ShowStreakBonus() {
    Log::Info("Try to check streak ");
    if (TwentyOneImg) TwentyOneImg->rectTransform().localScale = {0, 0, 0};
    int n = localStreakCounter;
    if (n < 2) {
        Log::Info("reset local streak else 21 score");
    } else {
        Log::Info("index " + std::to_string(n - 2));
        int k = std::min(n - 2, 4);
        streakScore = 250 * (k + 1);
        Play(MusicManager::Sfx::OnRoll);
        StartStreak(k);
    }
    localStreakCounter = 0;
}

void Game::StayScoreUpdate(int stackIdArg, int score, engine::Vector2 currentPosition, bool,
                           int bonusScoreStay) {
    localStayBonus = bonusScoreStay;
    Log::Info("stck id " + std::to_string(stackIdArg));
    // The lane id indexes the popup arrays further on, so others stop here.
    if (stackIdArg < 0 || stackIdArg > 2) return;
    if (localStayBonus > 0) {
        Play(MusicManager::Sfx::Score21);
        StartStayBonus(stackIdArg);
        return;
    }
    // Zero means an ordinary stay; a negative bonus shows and credits nothing.
    if (localStayBonus < 0) return;
    StartStay(stackIdArg, score, currentPosition);
}

// Only starts the popup; the seconds come off the clock when its last step runs.
void Game::DecreseTime(engine::Vector2 currentPosition) {
    currentPositionTemp = currentPosition;
    StartOops(currentPosition);
}

// The plus is stripped because from_chars does not accept one. "+500" gives 500, while "", "+",
// "5a" and a number too big for int give nullopt.
std::optional<int> Game::ParseShown(const std::string& shownText) {
    std::string_view s = shownText;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int amount = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), amount);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        Log::Error("Score popup shows no whole number: \"" + shownText + "\"; nothing credited");
        return std::nullopt;
    }
    return amount;
}

// The total grows even when the display is missing; Pulse accepts null as well.
void Game::Credit(int amount) {
    Scorev += amount;
    if (ScoreValueTxt) ScoreValueTxt->text = std::to_string(Scorev);
    Pulse(ScoreValueTxt.get());
}

void Game::Pulse(engine::Text* display) {
    if (!display) return;
    // Grows and settles back: the amount has arrived. A pulse over a pulse ends at rest too.
    engine::RectTransform& r = display->rectTransform();
    engine::tween::NewSequence()
        .Append(engine::tween::Scale(r, {1.25f, 1.25f, 1}, 0.1f))
        .Append(engine::tween::Scale(r, {1, 1, 1}, 0.2f));
}
