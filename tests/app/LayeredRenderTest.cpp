// The renderer leaves out what cannot show and keeps what did not change in a layer; the frames
// must be those of drawing every picture in order, through a whole busy stretch of a match.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/sdl/DrawList.h"
#include "engine/sdl/Offscreen.h"
#include "match/Game.h"
#include "table/ClosedStack.h"
#include "tests/app/PlayedTable.h"
#include "tests/harness/Harness.h"

namespace {

using engine::sdl::DrawCommand;
using engine::sdl::DrawList;
using engine::sdl::SceneRendererOptions;

// Plays a table to a chosen moment, renders it with two differently configured renderers and
// compares the surfaces pixel by pixel. The fixture holds the session for one orientation. Its
// tests render the same engine state with both renderers before time moves on, so a difference can
// only come from the renderer options. The last test needs no session: it builds draw lists by
// hand and checks which commands culling marks hidden.
struct Difference {
    long pixels = 0;
    int largest = 0;  // the largest difference of one channel
    SDL_Rect box{};   // around every differing pixel
};

// Needs two surfaces of the same size with 4 bytes a pixel. Only the first three bytes of a pixel
// count, so a row that differs in the fourth alone adds nothing.
Difference Compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    // The box starts inside out, so the first differing pixel sets all four edges. One at (5, 7)
    // alone gives left = right = 5 and top = bottom = 7, a box of 1 x 1.
    int left = a->w, top = a->h, right = -1, bottom = -1;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        // Equal rows are skipped whole, which keeps comparing 150 pairs of frames quick.
        if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
        for (int x = 0; x < a->w; ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(ra[x * 4 + c] - rb[x * 4 + c]));
            if (most == 0) continue;
            ++d.pixels;
            d.largest = std::max(d.largest, most);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // With no difference the box stays all zero, instead of the inside-out starting edges.
    if (d.pixels > 0) d.box = {left, top, right - left + 1, bottom - top + 1};
    return d;
}

class LayeredRender : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is the orientation, true for landscape. The script has run to its end on
    // return, so a test renders from that moment on.
    void Play(const std::string& script) {
        session = apptest::PlayTable(folder.path(), GetParam(), script);
    }
    // Declared before the session, so it is destroyed after it: the session works in this folder
    // to its end.
    harness::TempFolder folder;
    std::unique_ptr<app::HeadlessSession> session;
};

// Two 21s in a row and a bust, then the seconds of effects after them, frame by frame.
TEST_P(LayeredRender, EveryFrameOfABusyStretchIsTheFrameDrawnInFull) {
    // The lanes go 10 + ace = 21, again 10 + ace = 21, then 10 + 9 + 5 = 24, the bust. No settle
    // follows the last tap, so the effects are still running when the first frame is rendered.
    Play("turns 10H 10C 10D AS AD 9S 5C 7H\n"
         "draw\ndrop 0\ndraw\ndrop 1\ndraw\ndrop 2\nsettle\n"
         "draw\ndrop 0\ndraw\ndrop 1\ndraw\ntap 2\ndraw\ntap 2\n");
    engine::sdl::OffscreenRenderer fast;
    SceneRendererOptions full;
    // Culling keeps its default in both renderers, which the sum of the drawing counts below
    // relies on.
    full.staticLayer = full.prescale = false;
    engine::sdl::OffscreenRenderer plain(engine::Color::Black(), full);
    long layeredFrames = 0, compositions = 0, inPart = 0;
    for (int frame = 0; frame < 150; ++frame) {
        // Queued before Advance, so the press is there for this frame's input, and the release
        // comes one frame later.
        if (frame == 100) session->engine().input().QueuePointerDown({10, 10});  // a stray tap
        if (frame == 101) session->engine().input().QueuePointerUp({10, 10});
        // The same step as the frame time PlayTable sets. 150 of them cover about 2.3 s.
        session->Advance(1.0 / 64);
        std::string error;
        const SDL_Surface* a = fast.Render(session->engine(), &error);
        ASSERT_NE(a, nullptr) << error;
        const SDL_Surface* b = plain.Render(session->engine(), &error);
        ASSERT_NE(b, nullptr) << error;
        const Difference d = Compare(a, b);
        // An ASSERT, so the run stops at the first frame that differs and names it, before later
        // frames repeat the same fault.
        ASSERT_EQ(d.pixels, 0) << "frame " << frame << ": " << d.pixels << " pixels differ, by "
                               << d.largest << " at most, within " << d.box.x << "," << d.box.y
                               << " " << d.box.w << " x " << d.box.h;
        const auto& stats = fast.scene()->stats();
        if (stats.layered > 0) ++layeredFrames;
        // These two are overwritten, not added up, so the checks after the loop see the counters
        // as the last frame left them.
        compositions = stats.compositions;
        inPart = stats.inPart;
        // What the layer held and what was drawn singly must add up to the plain renderer's count:
        // no picture is lost or drawn twice.
        EXPECT_EQ(stats.layered + stats.drawn, plain.scene()->stats().drawn);
    }
    EXPECT_GT(layeredFrames, 140) << "the layer serves nearly every frame";
    EXPECT_LT(compositions, 40) << "and is composed again only when the table changes under it";
    EXPECT_GT(inPart, 0) << "mostly only where it changed";
}

// The stock holds its whole deck at one spot; only the top card is drawn. What that changes is
// the faint build-up of the cards below along the top card's soft edge.
TEST_P(LayeredRender, APileDrawsItsTopCardAndOnlyItsSoftEdgeChanges) {
    Play("turns 10H AS\nsettle\n");
    engine::sdl::OffscreenRenderer culled;
    SceneRendererOptions all;
    // The layer and prescaling go off together with culling, so this renderer draws each picture
    // in order by itself.
    all.cullHidden = all.staticLayer = all.prescale = false;
    engine::sdl::OffscreenRenderer everything(engine::Color::Black(), all);
    std::string error;
    const SDL_Surface* a = culled.Render(session->engine(), &error);
    ASSERT_NE(a, nullptr) << error;
    const SDL_Surface* b = everything.Render(session->engine(), &error);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_GE(everything.scene()->stats().drawn, culled.scene()->stats().drawn + 40)
        << "the deck's hidden cards and whatever the felt covers are left out";
    const Difference d = Compare(a, b);
    EXPECT_LT(d.pixels, 400) << "a few soft corner pixels";
    // Every changed pixel lies on the stock's card.
    const engine::Vector2 stock = session->ScreenPointOf(ClosedStack::Instance->gameObject());
    // Screen points count y upwards and surface rows count downwards, so y is flipped: a point 200
    // up a 960 high frame lies on row 760.
    const int cx = static_cast<int>(stock.x), cy = a->h - static_cast<int>(stock.y);
    const float scale = session->engine().canvas().scaleFactor();
    const engine::Rect card = ClosedStack::Instance->rectTransform().WorldRect();
    // The card's size is in canvas units and the box in pixels, hence the scale. The 2 pixels
    // allow for edges that fall between pixels.
    EXPECT_LE(d.box.w, card.width * scale + 2);
    EXPECT_LE(d.box.h, card.height * scale + 2);
    EXPECT_LE(std::abs(d.box.x + d.box.w / 2 - cx), 2);
    EXPECT_LE(std::abs(d.box.y + d.box.h / 2 - cy), 2);
}

INSTANTIATE_TEST_SUITE_P(Orientation, LayeredRender, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Landscape" : "Portrait";
                         });

// Builds a command with just the fields culling may look at. Each has its own texture id, so a
// card is never hidden merely for showing the same picture as another. Blending is off only for an
// opaque picture at full alpha.
DrawCommand Copy(SDL_FRect target, uint64_t mask, bool opaque, Uint8 alpha) {
    DrawCommand c;
    static uint64_t id = 0;
    c.textureId = ++id;
    c.maskId = mask;
    c.opaque = opaque;
    c.target = target;
    c.hasSource = true;
    c.source = {0, 0, 24, 34};
    c.a = alpha;
    c.blend = opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    return c;
}

TEST(DrawListCulling, HidesOnlyWhatALaterDrawingCovers) {
    const SDL_FRect card{10, 10, 24, 34}, whole{0, 0, 100, 200}, past{-0.5f, -0.5f, 101, 201};
    struct Case {
        const char* what;
        std::vector<DrawCommand> list;
        // One flag for each command, in list order.
        std::vector<bool> hidden;
        bool clearHidden;
    };
    // The screen is 100 x 200. The picture reaching past it spans -0.5 to 100.5 across and still
    // covers it, while the 99.5 wide one leaves part of the last column open. Mask 0 stands for an
    // unknown shape, so two such cards are not taken to match.
    const Case cases[] = {
        {"an opaque full-screen picture hides all before it and the clear",
         {Copy(card, 7, false, 255), Copy(whole, 1, true, 255), Copy(card, 7, false, 255)},
         {true, false, false}, true},
        {"one reaching past the screen does too",
         {Copy(card, 7, false, 255), Copy(past, 1, true, 255)}, {true, false}, true},
        {"a faded one does not", {Copy(card, 7, false, 255), Copy(whole, 1, true, 200)},
         {false, false}, false},
        {"nor one a pixel short", {Copy(card, 7, false, 255), Copy({0, 0, 99.5f, 200}, 1, true, 255)},
         {false, false}, false},
        {"a card under one of the same shape at the same place is hidden",
         {Copy(card, 7, false, 255), Copy(card, 7, false, 255), Copy(card, 7, false, 255)},
         {true, true, false}, false},
        {"not under another shape", {Copy(card, 7, false, 255), Copy(card, 8, false, 255)},
         {false, false}, false},
        {"not under a fading card", {Copy(card, 7, false, 255), Copy(card, 7, false, 128)},
         {false, false}, false},
        {"not half a pixel aside",
         {Copy(card, 7, false, 255), Copy({10.5f, 10, 24, 34}, 7, false, 255)}, {false, false},
         false},
        {"not with an unknown shape", {Copy(card, 0, false, 255), Copy(card, 0, false, 255)},
         {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.Clear({0, 0, 100, 200});
        for (const DrawCommand& d : c.list) list.Add(d);
        // Runs after the last Add, since what hides a command comes later in the list.
        list.CullHidden();
        EXPECT_EQ(list.hidden(), c.hidden);
        EXPECT_EQ(list.clearHidden(), c.clearHidden);
    }
}

}  // namespace
