// What the player sees at key moments, rendered off-screen and checked by its pixels: the dealt
// table, a lane at 21 while its effect plays, and the finish popup, in both orientations.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/sdl/Offscreen.h"
#include "engine/widgets/Button.h"
#include "match/Game.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "tests/app/PlayedTable.h"
#include "tests/harness/Harness.h"

namespace {

struct Mean {
    double r = 0, g = 0, b = 0;
    double Distance(const Mean& o) const {
        return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b);
    }
};

// Calls f(r, g, b) for each screen pixel of a square around a point (origin bottom-left, as the
// engine counts).
template <class F>
void ForEachPixelAround(const SDL_Surface* s, engine::Vector2 centre, int half, F f) {
    int cx = static_cast<int>(centre.x), cy = s->h - static_cast<int>(centre.y);
    for (int y = std::max(0, cy - half); y < std::min(s->h, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x < std::min(s->w, cx + half); ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
            f(r, g, b);
        }
    }
}

// The mean colour of a square of screen pixels around a point.
Mean MeanAround(const SDL_Surface* s, engine::Vector2 centre, int half) {
    Mean m;
    int n = 0;
    ForEachPixelAround(s, centre, half, [&](Uint8 r, Uint8 g, Uint8 b) {
        m.r += r;
        m.g += g;
        m.b += b;
        ++n;
    });
    if (n > 0) m = {m.r / n, m.g / n, m.b / n};
    return m;
}

// The share of the pixels in a square around a point that are brighter than `than` by `by`.
double BrighterShare(const SDL_Surface* s, engine::Vector2 centre, int half, const Mean& than,
                     double by) {
    auto luma = [](double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; };
    const double floor = luma(than.r, than.g, than.b) + by;
    int n = 0, bright = 0;
    ForEachPixelAround(s, centre, half, [&](Uint8 r, Uint8 g, Uint8 b) {
        bright += luma(r, g, b) > floor;
        ++n;
    });
    return n > 0 ? static_cast<double>(bright) / n : 0;
}

class KeyFrames : public ::testing::TestWithParam<bool> {
protected:
    void Play(const std::string& script) {
        session = apptest::PlayTable(folder.path(), GetParam(), script);
    }
    const SDL_Surface* Render() {
        std::string error;
        const SDL_Surface* s = renderer.Render(session->engine(), &error);
        EXPECT_NE(s, nullptr) << error;
        return s;
    }
    engine::Vector2 At(const engine::GameObject& o) { return session->ScreenPointOf(o); }

    harness::TempFolder folder;
    std::unique_ptr<app::HeadlessSession> session;
    engine::sdl::OffscreenRenderer renderer;
};

TEST_P(KeyFrames, TheDealtTableShowsTheStockWhereTheLayoutPutsIt) {
    Play("turns 10H AS\nsettle\n");
    const SDL_Surface* frame = Render();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, GetParam() ? 1920 : 1080);
    EXPECT_EQ(frame->h, GetParam() ? 1080 : 1920);
    Mean stock = MeanAround(frame, At(ClosedStack::Instance->gameObject()), 40);
    Mean emptyLane = MeanAround(frame, At(FinalStack::Instance[1]->gameObject()), 40);
    Mean felt = MeanAround(frame, {frame->w / 2.0f, frame->h * 0.45f}, 20);
    EXPECT_GT(stock.Distance(felt), 60) << "the face-down stock stands out from the felt";
    EXPECT_LT(emptyLane.Distance(felt), 60) << "an empty lane is a faint slot on the felt";
    EXPECT_GT(felt.g, felt.r) << "green felt";
}

TEST_P(KeyFrames, ALaneAt21ShowsItsPopupRisingWhileTheEffectPlays) {
    Play("turns 10H AS\ndraw\ndrop 0\ndraw\ndrop 0\nwait 0.6\n");
    engine::GameObject& popup = Game::Instance->TwentyOneImg->gameObject();
    const SDL_Surface* before = Render();
    ASSERT_NE(before, nullptr);
    Mean quiet = MeanAround(before, At(popup), 30);
    session->Advance(0.9);  // the report came; the 21 has grown and rises
    ASSERT_GT(popup.rectTransform().localScale.x, 0.5f);
    const SDL_Surface* during = Render();
    Mean shown = MeanAround(during, At(popup), 30);
    EXPECT_GT(shown.Distance(quiet), 60);
    EXPECT_GT(shown.r, shown.b) << "the gold 21 badge";
}

TEST_P(KeyFrames, TheFinishPopupCoversTheTableWithItsPanel) {
    Play("turns 10H AS\ndraw\ndrop 0\ndraw\ndrop 0\nsettle\nend\nbutton END\nwait 1\n");
    const SDL_Surface* frame = Render();
    ASSERT_NE(frame, nullptr);
    Mean panel = MeanAround(frame, {frame->w / 2.0f, frame->h / 2.0f + 200}, 20);
    EXPECT_GT(panel.b, panel.g) << "the navy panel, not the green felt";
}

// The end control is dark on every cloth, the red one too, and the flying penalty is no red on
// red: both stand out from the felt around them.
TEST_P(KeyFrames, TheEndControlAndThePenaltyStandOutOnEveryCloth) {
    for (int cloth = 0; cloth < 5; ++cloth) {
        SCOPED_TRACE("cloth " + std::to_string(cloth));
        session.reset();
        harness::TempFolder data;
        {
            std::ofstream prefs(data.path() + "/preferences.txt");
            prefs << "i\tWallBG\t" << cloth << "\n";
        }
        session = apptest::PlayTable(data.path(), GetParam(),
                                     "turns 10H 9S 5C\ndraw\ndrop 0\nsettle\ndraw\ndrop 0\n"
                                     "settle\ndraw\ndrop 0\nwait 1.95\n");
        const SDL_Surface* frame = Render();
        ASSERT_NE(frame, nullptr);
        const engine::GameObject& end = *engine::GameObject::Find("EndMatch");
        const float unit = session->engine().canvas().scaleFactor();
        // In the button's body beside its label (side +1 right, -1 left), and on the cloth
        // left of the button (clear of its shadow) or above it.
        auto body = [&](const engine::GameObject& o, float side) {
            const float half = o.rectTransform().WorldRect().width / 2;
            return MeanAround(frame, {At(o).x + side * 0.78f * half * unit, At(o).y},
                              static_cast<int>(10 * unit));
        };
        auto above = [&](const engine::GameObject& o) {
            const float half = o.rectTransform().WorldRect().height / 2;
            return MeanAround(frame, {At(o).x, At(o).y + (half + 60) * unit},
                              static_cast<int>(10 * unit));
        };
        // The cloth beside END, towards the middle of the screen: left of it upright; in
        // landscape, where the right lane stands left of END, between the middle and the right
        // lanes at END's height.
        auto clothBeside = [&](const engine::GameObject& o) {
            const float half = o.rectTransform().WorldRect().width / 2;
            engine::Vector2 at{At(o).x - (half + 170) * unit, At(o).y};
            if (GetParam())
                at.x = (At(*engine::GameObject::Find("FinalStack1")).x +
                        At(*engine::GameObject::Find("FinalStack2")).x) /
                       2;
            return MeanAround(frame, at, static_cast<int>(10 * unit));
        };
        const Mean felt = clothBeside(end);
        EXPECT_GT(body(end, 1).Distance(felt), 90) << "the end control blends into the cloth";
        // A STAY that cannot be pressed yet (lane 2 is empty) still stands out from the cloth;
        // its key hint sits on its right.
        const engine::GameObject& stay = *engine::GameObject::Find("Stay1");
        ASSERT_FALSE(stay.GetComponent<engine::Button>()->interactable());
        EXPECT_GT(body(stay, -1).Distance(above(stay)), 90)
            << "the disabled STAY blends into the cloth";

        // The "−10 s" on its way to the clock: its letters are light against the cloth.
        const engine::GameObject* penalty = nullptr;
        for (const auto& child : Game::Instance->gameObject().children())
            if (auto* t = child->GetComponent<engine::Text>(); t && t->text == "\u221210 s" &&
                                                             child->activeInHierarchy())
                penalty = child.get();
        ASSERT_NE(penalty, nullptr) << "the penalty is in flight";
        const engine::Vector2 p = At(*penalty);
        Mean around = MeanAround(frame, {p.x + 260 * unit, p.y}, static_cast<int>(14 * unit));
        EXPECT_GT(BrighterShare(frame, p, static_cast<int>(30 * unit), around, 30), 0.15)
            << "the penalty's letters are no darker than the cloth";
        session.reset();  // before its data folder goes
    }
}

INSTANTIATE_TEST_SUITE_P(Orientation, KeyFrames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Landscape" : "Portrait"; });

}  // namespace
