// Pictures painted ahead on the painter thread are the pictures a first draw would have painted,
// each painted once, one painting at a time; a draw that comes first paints (or waits for) its
// own, and a run with no painter paints everything on first use as before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "assets/CardBacks.h"
#include "assets/CardFaces.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/widgets/Image.h"
#include "tests/harness/Harness.h"
#include "tests/sdl/SdlTestSupport.h"

namespace {

using engine::Painter;
using engine::Texture;
using TexturePtr = std::shared_ptr<const Texture>;

// Makes a 2 by 2 texture whose four pixels all hold `value`, and adds one to `made` each time its
// paint function runs. The counter is atomic because the painter's thread may paint while the test
// thread reads it. The paint function keeps a raw pointer, so the counter must outlive any
// painting still to come.
TexturePtr Counting(const char* name, uint32_t value, std::atomic<int>* made) {
    return Texture::OnFirstUse(name, 2, 2, [value, made] {
        ++*made;
        return std::vector<uint32_t>(4, value);
    });
}

// Polls with sleeps of a millisecond and has no time limit, so a painter that stays busy hangs the
// test here.
void WaitForThePainter() {
    while (!Painter::Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(PaintAhead, WithNoPainterNothingIsPaintedBeforeItIsAskedFor) {
    std::atomic<int> made{0};
    TexturePtr t = Counting("alone", 7, &made);
    // No Painter object is alive here, so the call must leave the texture unpainted and the
    // counter at 0.
    Texture::PaintAhead({t});
    EXPECT_FALSE(t->made());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(t->Pixels(), std::vector<uint32_t>(4, 7));
    EXPECT_TRUE(t->made());
    EXPECT_EQ(made, 1);
}

TEST(PaintAhead, EachTextureIsPaintedOnceWhoeverAsksFirst) {
    std::atomic<int> madeA{0}, madeB{0}, madeC{0};
    TexturePtr a = Counting("a", 1, &madeA), b = Counting("b", 2, &madeB),
               c = Counting("c", 3, &madeC);
    const std::vector<uint32_t>& before = c->Pixels();  // painted before: left as it is
    engine::Runtime painter(engine::Runtime::kPainter);
    Texture::PaintAhead({a, b, c, nullptr});
    Texture::PaintAhead({a, b});  // handed over already: not queued twice
    EXPECT_EQ(b->Pixels(), std::vector<uint32_t>(4, 2));  // painted here, or waited for
    WaitForThePainter();
    EXPECT_TRUE(a->made());
    EXPECT_EQ(a->Pixels(), std::vector<uint32_t>(4, 1));
    EXPECT_EQ(&c->Pixels(), &before);
    EXPECT_EQ(madeA, 1);
    EXPECT_EQ(madeB, 1);
    EXPECT_EQ(madeC, 1);
}

TEST(PaintAhead, PaintingsNeverRunAtTheSameTime) {
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> workerIn{false};
    auto paint = [&](bool onWorker) {
        return [&, onWorker] {
            most = std::max(most.load(), ++running);
            if (onWorker) {
                workerIn = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            most = std::max(most.load(), running.load());
            --running;
            return std::vector<uint32_t>(1, 9);
        };
    };
    TexturePtr slow = Texture::OnFirstUse("slow", 1, 1, paint(true));
    TexturePtr here = Texture::OnFirstUse("here", 1, 1, paint(false));
    engine::Runtime painter(engine::Runtime::kPainter);
    Texture::PaintAhead({slow});
    while (!workerIn) std::this_thread::yield();
    EXPECT_EQ(here->Pixels().front(), 9u);  // waits for the painting under way
    WaitForThePainter();
    EXPECT_EQ(most, 1);
}

TEST(PaintAhead, APaintingAloneNeverWaitsForThePaintersOtherWork) {
    std::atomic<bool> workerIn{false}, aloneDone{false}, sawIt{false};
    TexturePtr shared = Texture::OnFirstUse("lettered", 1, 1, [&] {
        workerIn = true;
        // Holds the painting lock until the painting alone is done (or a long while passed).
        for (int i = 0; i < 2000 && !aloneDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawIt = aloneDone.load();
        return std::vector<uint32_t>(1, 1);
    });
    TexturePtr alone = Texture::OnFirstUse(
        "shape", 1, 1, [] { return std::vector<uint32_t>(1, 2); }, true);
    engine::Runtime painter(engine::Runtime::kPainter);
    Texture::PaintAhead({shared});
    while (!workerIn) std::this_thread::yield();
    EXPECT_EQ(alone->Pixels().front(), 2u);
    aloneDone = true;
    WaitForThePainter();
    EXPECT_TRUE(sawIt) << "painted while the painter held the lock";
}

TEST(PaintAhead, APaintingMayReadAnotherTextureAndGoneOnesArePassedOver) {
    std::atomic<int> madeSource{0}, madeGone{0};
    TexturePtr source = Counting("source", 0x10203040, &madeSource);
    TexturePtr copy = Texture::OnFirstUse("copy", 2, 2, [source] {
        std::vector<uint32_t> p = source->Pixels();
        for (uint32_t& v : p) v |= 0xFF;
        return p;
    });
    TexturePtr gone = Counting("gone", 5, &madeGone);
    engine::Runtime painter(engine::Runtime::kPainter);
    Texture::PaintAhead({copy, gone});
    gone.reset();
    WaitForThePainter();
    EXPECT_TRUE(copy->made());
    EXPECT_TRUE(source->made());
    EXPECT_EQ(copy->Pixels(), std::vector<uint32_t>(4, 0x102030FF));
    EXPECT_EQ(madeSource, 1);
    EXPECT_LE(madeGone, 1);  // gone before or after its turn; nothing breaks either way
}

TEST(PaintAhead, WhatIsQueuedWhenThePainterStopsIsPaintedOnFirstUse) {
    std::atomic<bool> workerIn{false};
    std::atomic<int> madeLater{0};
    TexturePtr first = Texture::OnFirstUse("first", 1, 1, [&] {
        workerIn = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<uint32_t>(1, 1);
    });
    TexturePtr later = Counting("later", 4, &madeLater);
    {
        engine::Runtime painter(engine::Runtime::kPainter);
        Texture::PaintAhead({first, later});
        while (!workerIn) std::this_thread::yield();
    }  // waits for `first`, drops `later`
    EXPECT_TRUE(first->made());
    EXPECT_FALSE(later->made());
    EXPECT_EQ(later->Pixels(), std::vector<uint32_t>(4, 4));
    EXPECT_EQ(madeLater, 1);
    engine::Runtime again(engine::Runtime::kPainter);  // dropped ones can be handed over again
    TexturePtr next = Counting("next", 6, &madeLater);
    Texture::PaintAhead({next});
    WaitForThePainter();
    EXPECT_TRUE(next->made());
}

TEST(PaintAhead, CardArtPaintedOnThePainterIsTheArtPaintedOnFirstDraw) {
    // Faces letter their corners with the fonts, on the painter's thread here.
    const auto ahead = art::MakeCardFaces(engine::sdl::DefaultFontFolders());
    const auto drawn = art::MakeCardFaces(engine::sdl::DefaultFontFolders());
    std::vector<TexturePtr> handed;
    for (size_t i : {0, 12, 25, 51}) handed.push_back(ahead[i]->texture);
    {
        engine::Runtime painter(engine::Runtime::kPainter);
        Texture::PaintAhead(handed);
        WaitForThePainter();
    }
    for (size_t i : {0, 12, 25, 51}) {
        SCOPED_TRACE(ahead[i]->name);
        EXPECT_TRUE(ahead[i]->texture->made());
        EXPECT_TRUE(ahead[i]->texture->Pixels() == drawn[i]->texture->Pixels());
    }
    for (size_t i = 0; i < art::kCardBackCount; ++i)
        EXPECT_TRUE(art::MakeCardBack(i)->texture->Pixels() ==
                    art::MakeCardBacks()[i]->texture->Pixels());
}

TEST(PaintAhead, AFrameHandsTheHiddenPicturesOfItsSceneToThePainter) {
    harness::Headless h(harness::Options{.screen = {540, 960}});
    std::atomic<int> shownMade{0}, hiddenMade{0};
    TexturePtr shown = Counting("shown", 0xFF0000FF, &shownMade);
    TexturePtr hidden = Counting("hidden", 0x00FF00FF, &hiddenMade);
    engine::Image* onTable = sdltest::AddBox("Shown", {100, 100, 200, 200}, engine::Color::White());
    onTable->sprite = engine::Sprite::FromTexture(shown);
    engine::Image* inPopup =
        sdltest::AddBox("Popup", {300, 300, 200, 200}, engine::Color::White());
    inPopup->sprite = engine::Sprite::FromTexture(hidden);
    inPopup->gameObject().SetActive(false);
    engine::Runtime painter(engine::Runtime::kPainter);
    engine::sdl::OffscreenRenderer renderer;
    std::string error;
    ASSERT_NE(renderer.Render(h.engine(), &error), nullptr) << error;
    EXPECT_TRUE(shown->made());  // drawn, so painted by the frame itself
    WaitForThePainter();
    EXPECT_TRUE(hidden->made());
    EXPECT_EQ(hiddenMade, 1);
    inPopup->gameObject().SetActive(true);
    ASSERT_NE(renderer.Render(h.engine(), &error), nullptr) << error;
    EXPECT_EQ(hiddenMade, 1);
}

}  // namespace
