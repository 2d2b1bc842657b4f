// What the player sees of the score effects and the HUD: amounts that fly to a display land
// under its digits and melt into it, the display pulses when they arrive, the popup an amount
// leaves gets out of its way, and every control is big enough for a finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "screens/hud/FinishPopUp.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"
#include "tests/screens/ScreenProbe.h"

using matchplay::Match;

namespace {

// Roughly where a text's letters are: its box centre, a letter 0.6 of the font size wide and
// 0.8 of it tall, at the text's own scale.
engine::Rect Letters(const engine::Text& t) {
    const engine::Rect box = t.rectTransform().WorldRect();
    const engine::Vector2 scale = t.rectTransform().lossyScale();
    const float w = 0.6f * t.fontSize * static_cast<float>(t.text.size()) * std::abs(scale.x);
    const float h = 0.8f * t.fontSize * std::abs(scale.y);
    return {box.x + box.width / 2 - w / 2, box.y + box.height / 2 - h / 2, w, h};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

engine::Vector2 Centre(const engine::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The amounts in flight: visible texts directly under the match controller.
std::vector<engine::Text*> FlyingAmounts() {
    std::vector<engine::Text*> flying;
    for (const auto& child : Game::Instance->gameObject().children())
        if (child->activeInHierarchy() && !child->isDestroyPending())
            if (auto* t = child->GetComponent<engine::Text>())
                if (!t->text.empty() && (t->text[0] == '+' || t->text[0] == '-' ||
                                         t->text.rfind("\u2212", 0) == 0))  // a minus sign
                    flying.push_back(t);
    return flying;
}

TEST(EffectsLook, AmountsLandUnderTheDigitsThePopupGivesWayAndTheDisplayPulses) {
    struct Case {
        const char* turns;
        const char* lines;
        const char* amount;
        bool toClock;
        std::function<engine::Image*(Game&)> popup;
    };
    const Case cases[] = {
        {"10H AS", "draw\ndrop 0\ndraw\ndrop 0\n", "+400", false,
         [](Game& g) { return g.TwentyOneImg.get(); }},
        {"10H 9S 5C", "draw\ndrop 0\nsettle\ndraw\ndrop 0\nsettle\ndraw\ndrop 0\n", "\u221210 s", true,
         [](Game& g) { return g.OopsImg.get(); }},
        {"10H 8S", "draw\ndrop 0\nsettle\ndraw\ndrop 0\nsettle\nstay 0\n", "+18", false,
         [](Game& g) { return g.StayImg[0].get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Match m(c.turns);
        Game& game = m.game();
        m.Play(c.lines);
        engine::Text& display = c.toClock ? *game.timeText : *game.ScoreValueTxt;
        bool flew = false, pulsed = false;
        std::optional<engine::Vector2> start;
        for (double t = 0; t < 4; t += m.session().frameTime()) {
            m.session().Frame();
            for (engine::Text* flying : FlyingAmounts()) {
                if (flying->text != c.amount) continue;
                flew = true;
                const engine::Rect letters = Letters(*flying);
                if (!start) start = Centre(letters);
                if (flying->color.a >= 0.5f) {
                    EXPECT_FALSE(Overlap(letters, Letters(display)))
                        << "over the digits at " << t << " s";
                    EXPECT_FALSE(Overlap(letters, Letters(*game.ScoreValueTxt)) && c.toClock)
                        << "the penalty crosses the score at " << t << " s";
                }
                // Once the amount is on its way, the popup it came from is out of its way.
                if (std::abs(Centre(letters).y - start->y) > 120) {
                    const engine::Image* popup = c.popup(game);
                    EXPECT_LT(popup->rectTransform().localScale.x, 0.5f)
                        << "the popup still stands at " << t << " s";
                }
            }
            if (display.rectTransform().localScale.x > 1.1f) pulsed = true;
        }
        EXPECT_TRUE(flew);
        EXPECT_TRUE(pulsed) << "the display takes the amount with a pulse";
        EXPECT_FLOAT_EQ(display.rectTransform().localScale.x, 1) << "and settles back";
        EXPECT_TRUE(FlyingAmounts().empty()) << "every flying copy is gone once it landed";
    }
}

// A cleared lane does more than squash: a 21 lifts its cards in a glow with sparks flying out, a
// bust sinks them under a red flash; afterwards the effects are hidden and the lane at rest, and
// the lane's next clear plays them again.
TEST(EffectsLook, EveryClearPlaysItsLightAndSparksAndLeavesTheLaneAtRest) {
    struct Case {
        const char* turns;
        const char* lines;  // one clear; played twice
        const char* glow;
        bool sparks;
    };
    const Case cases[] = {
        {"10H AS 10C AD", "draw\ndrop 0\ndraw\ndrop 0\n", "ClearGlow", true},
        {"10H 9S 5C 10D 9C 6H", "draw\ndrop 0\nsettle\ndraw\ndrop 0\nsettle\ndraw\ndrop 0\n",
         "BustGlow", false},
    };
    for (const Case& c : cases) {
        Match m(c.turns);
        engine::GameObject* found = engine::GameObject::Find("LaneContainer0");
        ASSERT_NE(found, nullptr);
        engine::GameObject& lane = *found;
        const float restY = lane.rectTransform().anchoredPosition.y;
        for (int clear = 1; clear <= 2; ++clear) {
            SCOPED_TRACE(std::string(c.glow) + ", clear " + std::to_string(clear));
            m.Play(c.lines);
            engine::GameObject* glow = lane.FindChild(c.glow);
            engine::GameObject* spark = lane.FindChild("ClearSpark0");
            ASSERT_TRUE(glow && spark) << "the clear keeps its effects";
            bool glowed = false, sparked = false, moved = false;
            for (double t = 0; t < 1.5; t += m.session().frameTime()) {
                m.session().Frame();
                glowed |= glow->activeSelf();
                sparked |= spark->activeSelf() && spark->rectTransform().anchoredPosition.y > 50;
                moved |= std::abs(lane.rectTransform().anchoredPosition.y - restY) > 40;
            }
            EXPECT_TRUE(glowed);
            EXPECT_EQ(sparked, c.sparks);
            EXPECT_TRUE(moved) << "the cards go somewhere, up for a 21, down for a bust";
            m.Play("settle\n");
            EXPECT_FALSE(glow->activeSelf());
            EXPECT_FALSE(spark->activeSelf());
            EXPECT_FLOAT_EQ(lane.rectTransform().localScale.x, 1);
            EXPECT_FLOAT_EQ(lane.rectTransform().anchoredPosition.y, restY);
        }
    }
}

// 48 dp on a 1080-pixel-wide phone is about 120 canvas units: every control of the game scene
// and its screens, whether showing now or not.
TEST(EffectsLook, EveryControlOfTheGameSceneIsAtLeast120UnitsEachWay) {
    Match m;
    std::vector<std::string> small;
    std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& o) {
        if (o.GetComponent<engine::Button>()) {
            const engine::Rect r = o.rectTransform().WorldRect();
            if (r.width < 119.5f || r.height < 119.5f)
                small.push_back(o.name() + " " + std::to_string(static_cast<int>(r.width)) +
                                " x " + std::to_string(static_cast<int>(r.height)));
        }
        for (const auto& child : o.children()) visit(*child);
    };
    for (const auto& root : engine::Engine::Current().activeScene().roots()) visit(*root);
    EXPECT_TRUE(small.empty()) << [&] {
        std::string list;
        for (const auto& s : small) list += s + "; ";
        return list;
    }();
}

TEST(EffectsLook, TheFinishPopupKeepsItsBadgesInsideAndTheTimeUpRibbonGoes) {
    Match m("10H AS");
    m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\nwait 186\n");
    ASSERT_EQ(Game::state, Game::State::Loss);
    EXPECT_FALSE(m.game().TimesUpImg->gameObject().activeInHierarchy())
        << "the ribbon's ends would show round the popup";
    FinishPopUp& popup = screenprobe::Finish();
    const engine::Rect panel = UI::Instance->finishPopUp->FindChild("PopUp")->rectTransform().WorldRect();
    for (const engine::GameObject* badge : {popup.NewTextFinalScore.get(), popup.NewTextBestScore.get()}) {
        ASSERT_TRUE(badge->activeSelf()) << "a first score is a new best";
        const engine::Rect r = badge->rectTransform().WorldRect();
        constexpr float kFrame = 30;  // the panel's rim and inner line
        EXPECT_GE(r.x, panel.x + kFrame) << badge->name();
        EXPECT_LE(r.x + r.width, panel.x + panel.width - kFrame) << badge->name();
    }
}

}  // namespace
