/*
 * Checks the table's pictures by reading their pixels: size, corner alpha, how much is painted,
 * colours at chosen points, and whether two makings agree. Most tests take the sprites the theme
 * hands out, while the repeat test builds new ones with the art functions and compares the two.
 * The chosen points follow the layout of each drawing, so moving a shape in the art can call for
 * new coordinates here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "assets/Badges.h"
#include "assets/CardBacks.h"
#include "assets/TableArt.h"
#include "assets/Theme.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/assets/PixelChecks.h"

using arttest::At;
using arttest::Rgba;

namespace {

// What the four corner pixels must hold: alpha 0 for Clear, 255 for Opaque.
enum class Corners { Clear, Opaque };

// `make` is called inside the test's loop and not while the table is built, so a failure in it is
// reported under the name in `what`.
struct Picture {
    const char* what;
    std::function<theme::SpritePtr()> make;
    int width, height;
    Corners corners;
};

// Average alpha from 0 to 1, taken from the low byte of each packed pixel: half the pixels at 255
// and half at 0 give 0.5. The texture must have pixels, since the sum is divided by their number.
float MeanAlpha(const engine::Texture& t) {
    double sum = 0;
    for (uint32_t p : t.Pixels()) sum += p & 0xFF;
    return static_cast<float>(sum / t.Pixels().size() / 255);
}

}  // namespace

// Every picture the scenes can ask for: the size it is made at, its corners (clear around a
// rounded shape, opaque for full-screen felt) and something painted on it.
TEST(Pictures, EachIsMadeAtItsSizeWithItsShapeAndSomethingPainted) {
    const Picture pictures[] = {
        {"card shadow", theme::CardShadow, 272, 368, Corners::Clear},
        {"highlight frame", theme::HighlightFrame, 288, 384, Corners::Clear},
        {"lane slot", theme::LaneSlot, 240, 336, Corners::Clear},
        {"stock enabled", theme::StockEnabled, 240, 336, Corners::Clear},
        {"stock blocked", theme::StockBlocked, 240, 336, Corners::Clear},
        {"21", theme::TwentyOnePopup, 300, 200, Corners::Clear},
        {"oops", theme::OopsPopup, 300, 200, Corners::Clear},
        {"five cards", theme::FiveCardPopup, 420, 220, Corners::Clear},
        {"three sevens", theme::ThreeSevensPopup, 420, 220, Corners::Clear},
        {"streak", theme::StreakPopup, 360, 160, Corners::Clear},
        {"stay", theme::StayPopup, 240, 120, Corners::Clear},
        {"stay bonus", theme::StayBonusPopup, 300, 180, Corners::Clear},
        {"time's up", theme::TimesUpBanner, 1000, 260, Corners::Clear},
        {"completed", theme::CompletedBanner, 1000, 260, Corners::Clear},
        {"button",
         [] {
             return theme::Button({200, 84});
         },
         200, 84, Corners::Clear},
        {"panel",
         [] {
             return theme::Panel({900, 1100});
         },
         900, 1100, Corners::Clear},
        {"particle dot", theme::ParticleDot, 48, 48, Corners::Clear},
        {"sparkle", theme::Sparkle, 64, 64, Corners::Clear},
        {"glow", theme::Glow, 256, 256, Corners::Clear},
        {"felt", [] { return theme::Backgrounds().front(); }, 270, 480, Corners::Opaque},
        {"thumbnail", [] { return theme::BackgroundThumbnails().front(); }, 135, 240,
         Corners::Opaque},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.what);
        const theme::SpritePtr sprite = p.make();
        // Stops here on a missing sprite or texture, because the lines below dereference both.
        ASSERT_TRUE(sprite && sprite->texture);
        const engine::Texture& t = *sprite->texture;
        ASSERT_EQ(t.width, p.width);
        ASSERT_EQ(t.height, p.height);
        ASSERT_EQ(t.Pixels().size(), static_cast<size_t>(p.width) * p.height);
        // The sprite must span the full width of its texture, not a part of it.
        EXPECT_EQ(sprite->rect.width, p.width);
        const int cornerAlpha = p.corners == Corners::Clear ? 0 : 255;
        for (auto [x, y] :
             {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
            EXPECT_EQ(At(t, x, y).a, cornerAlpha) << x << ", " << y;
        // A low bar that an empty picture fails and a small soft shape passes: the 48 by 48 dot
        // has 2304 pixels, so it needs the alpha of about 70 opaque ones.
        EXPECT_GT(MeanAlpha(t), 0.03f);
    }
}

TEST(Pictures, BacksAreFourOrMoreDifferentPatternsOnTheCardShape) {
    const theme::SpriteList& backs = theme::CardBacks();
    ASSERT_GE(backs.size(), 4u);
    // A set keeps equal pixel lists once, so two backs that look the same leave it smaller than
    // the list of backs.
    std::set<std::vector<uint32_t>> distinct;
    for (const auto& b : backs) {
        SCOPED_TRACE(b->name);
        const engine::Texture& t = *b->texture;
        ASSERT_EQ(t.width, 240);
        ASSERT_EQ(t.height, 336);
        EXPECT_EQ(At(t, 0, 0).a, 0);
        EXPECT_EQ(At(t, 239, 335).a, 0);
        // A white margin round a coloured panel.
        const Rgba margin = At(t, 5, 168), panel = At(t, 40, 120);
        EXPECT_GT(margin.r + margin.g + margin.b, 3 * 220);
        EXPECT_EQ(panel.a, 255);
        // Takes the lowest channel, so that a panel of any hue passes: (200, 40, 40) gives 40,
        // while a pale grey of (220, 220, 220) gives 220 and fails.
        EXPECT_LT(std::min({panel.r, panel.g, panel.b}), 150);
        distinct.insert(t.Pixels());
    }
    EXPECT_EQ(distinct.size(), backs.size());
}

TEST(Pictures, FeltsAreOpaqueDifferentAndTheirThumbnailsMatchThem) {
    const theme::SpriteList& felts = theme::Backgrounds();
    const theme::SpriteList& thumbnails = theme::BackgroundThumbnails();
    ASSERT_GE(felts.size(), 4u);
    // Felts and thumbnails are paired by index below, so the lists must be equally long before the
    // loop starts.
    ASSERT_EQ(thumbnails.size(), felts.size());
    std::set<std::vector<uint32_t>> distinct;
    for (size_t i = 0; i < felts.size(); ++i) {
        SCOPED_TRACE(felts[i]->name);
        const engine::Texture& felt = *felts[i]->texture;
        // Compared without a tolerance: when every pixel has alpha 255, the sum divided by the
        // count and by 255 is exactly 1.
        EXPECT_EQ(MeanAlpha(felt), 1.0f);
        distinct.insert(felt.Pixels());
        // Lighter under the lanes than in the corners, like cloth under a lamp.
        const Rgba middle = At(felt, felt.width / 2, felt.height * 2 / 5);
        // Two pixels in from the edge on both sides; felts are opaque up to their corners, so
        // there is colour to read here.
        const Rgba corner = At(felt, 2, 2);
        // The 60 is spread over three channels, so the middle must be lighter by more than 20 a
        // channel on average.
        EXPECT_GT(middle.r + middle.g + middle.b, corner.r + corner.g + corner.b + 60);
        const engine::Texture& thumb = *thumbnails[i]->texture;
        // The same relative place as `middle`: (135, 192) on a felt of 270 by 480 becomes (67, 96)
        // on a thumbnail of 135 by 240. The tolerance of 24 a channel leaves room for what
        // shrinking does to single pixels.
        const Rgba small = At(thumb, thumb.width / 2, thumb.height * 2 / 5);
        EXPECT_NEAR(small.r, middle.r, 24);
        EXPECT_NEAR(small.g, middle.g, 24);
        EXPECT_NEAR(small.b, middle.b, 24);
    }
    EXPECT_EQ(distinct.size(), felts.size());
}

TEST(Pictures, TheBlockedStockIsDimmerThanTheOneThatCanBeTurned) {
    const engine::Texture& enabled = *theme::StockEnabled()->texture;
    const engine::Texture& blocked = *theme::StockBlocked()->texture;
    EXPECT_NE(enabled.Pixels(), blocked.Pixels());
    // The enabled slot is light on the felt; the blocked one is a dark veil with a faint cross.
    const Rgba open = At(enabled, 120, 50), shut = At(blocked, 120, 50);
    // Both colours are read at (120, 50), on the upright centre line but well above the middle at
    // (120, 168), where the blocked slot has its cross.
    EXPECT_GT(open.r, 200);
    EXPECT_LT(shut.r, 60);
    EXPECT_GT(At(blocked, 120, 168).r, 120);  // the cross
    // Played cards never return to the stock: its empty place promises no recycle, so its
    // middle is as faint as the rest of the slot.
    EXPECT_LT(At(enabled, 120, 168).a, 40);
    // A second point, 30 to the right of the centre and 28 above it, so that a sign drawn around
    // an empty middle can be noticed too.
    EXPECT_LT(At(enabled, 150, 140).a, 40);
}

TEST(Pictures, ControlsAreMadeOncePerSize) {
    // Compares the pointers, not the pixels: asking twice for one size must give the very same
    // sprite, and another size a different one.
    EXPECT_EQ(theme::Button({200, 84}), theme::Button({200, 84}));
    EXPECT_NE(theme::Button({200, 84}), theme::Button({240, 80}));
    EXPECT_EQ(theme::Button({240, 80})->texture->width, 240);
    EXPECT_EQ(theme::Panel({300, 200})->texture->height, 200);
}

TEST(Pictures, AreTheSameOnEveryRun) {
    // Compares two lists picture by picture, by pixel values. The lengths are checked first, since
    // the loop indexes both lists by the length of `a`.
    auto same = [](const std::vector<theme::SpritePtr>& a, const std::vector<theme::SpritePtr>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i]->texture->Pixels() != b[i]->texture->Pixels()) return false;
        return true;
    };
    EXPECT_TRUE(same(art::MakeCardBacks(), theme::CardBacks()));
    // The size has to be the one the theme's felts have, or the pixel lists would differ in length
    // whatever was painted.
    EXPECT_TRUE(same(art::MakeBackgrounds(270, 480), theme::Backgrounds()));
    // Badges carry lettering, so they are made with the default font folders; other fonts could
    // change the pixels. Three of them are compared.
    const art::Badges badges = art::MakeBadges(engine::sdl::DefaultFontFolders());
    EXPECT_TRUE(same({badges.twentyOne, badges.timesUp, badges.stayBonus},
                     {theme::TwentyOnePopup(), theme::TimesUpBanner(), theme::StayBonusPopup()}));
}
