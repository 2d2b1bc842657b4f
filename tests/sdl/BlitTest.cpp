// The software blitter: blends, tints, stretches, mirrors and clips as a picture should, the same
// in its four-pixel path and its one-pixel tail.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <random>

#include "engine/sdl/Blit.h"
#include "engine/sdl/SdlHandles.h"

namespace {

using engine::sdl::SurfacePtr;
namespace blit = engine::sdl::blit;

// The fill is a raw 0xAARRGGBB value: SDL_FillRect writes it unconverted, so it has to match the
// ARGB8888 layout that Channel and At also rely on.
SurfacePtr Make(int w, int h, Uint32 fill) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

// The pitch counts bytes, so the row is found through a byte pointer before the cast to 32-bit
// pixels. It returns a reference, so the tests also write through it, and x and y must lie inside
// the surface because nothing checks them.
Uint32& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// In ARGB8888, shift 24 gives alpha, 16 red, 8 green and 0 blue.
int Channel(Uint32 p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// The blend as SDL defines it, in exact arithmetic.
Uint32 Expected(Uint32 s, Uint32 d, blit::Tint t) {
    // Picture alpha times tint alpha, brought to 0..1: 128 under a tint alpha of 255 gives about
    // 0.502.
    const double a = Channel(s, 24) * t.a / 255.0 / 255.0;
    const int mods[3] = {t.r, t.g, t.b};
    // The target keeps what the source leaves uncovered, so an opaque target stays at 255 whatever
    // a is.
    Uint32 out = static_cast<Uint32>(std::lround((a + Channel(d, 24) / 255.0 * (1 - a)) * 255)) << 24;
    for (int i = 0; i < 3; ++i) {
        // Shifts 16, 8, 0 follow the r, g, b order of mods.
        const int shift = 16 - 8 * i;
        const double c = Channel(s, shift) * mods[i] / 255.0;
        out |= static_cast<Uint32>(std::lround(c * a + Channel(d, shift) * (1 - a))) << shift;
    }
    return out;
}

// Compares channel by channel, since a difference of the packed values would let one channel's
// step swamp another's: 0xFF808080 against 0xFF7F8080 gives 1.
int LargestDifference(Uint32 p, Uint32 q) {
    int most = 0;
    for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(Channel(p, shift) - Channel(q, shift)));
    return most;
}

// The picture's pixel tinted, as a copy leaves it.
Uint32 TintedCopy(Uint32 s, blit::Tint t) {
    // Lowest byte first, so that index i matches shift 8 * i; this is the reverse of the colour
    // order in Expected.
    const int mods[4] = {t.b, t.g, t.r, t.a};
    Uint32 out = 0;
    for (int i = 0; i < 4; ++i)
        out |= static_cast<Uint32>(std::lround(Channel(s, 8 * i) * mods[i] / 255.0)) << (8 * i);
    return out;
}

TEST(Blit, BlendsAndTintsEveryPixelAsTheFormulaSaysInBothPaths) {
    // The seed is fixed, so a failing pixel comes back on the next run.
    std::mt19937 random(7);
    const blit::Tint tints[] = {{}, {255, 219, 89, 240}, {0, 0, 0, 204}, {128, 255, 64, 255}};
    // Width 7 is one group of four and a tail of three; 33 is eight groups and a tail of one.
    for (int width : {1, 3, 4, 7, 33}) {  // the four-pixel path, its tail, and both
        for (const blit::Tint& tint : tints) {
            SurfacePtr picture = Make(width, 3, 0), target = Make(width, 3, 0);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    At(picture.get(), x, y) = random();
                    At(target.get(), x, y) = random() | 0xFF000000u;
                }
            // Random alpha seldom lands on exactly 255 or 0, so both extremes are planted in the
            // first row. The guard keeps the writes inside the picture at width 1.
            if (width > 2) At(picture.get(), 1, 0) |= 0xFF000000u;   // opaque
            if (width > 2) At(picture.get(), 2, 0) &= 0x00FFFFFFu;   // clear
            // The blend overwrites the target, so its old pixels are saved first for Expected. SDL
            // blends this blit by default, yet it copies exactly because each target pixel was
            // made opaque.
            SurfacePtr before = Make(width, 3, 0);
            SDL_BlitSurface(target.get(), nullptr, before.get(), nullptr);
            const SDL_Rect all{0, 0, width, 3};
            blit::Copy(target.get(), picture.get(), all, all, all, tint, true, SDL_FLIP_NONE);
            SurfacePtr copied = Make(width, 3, 0);
            blit::Copy(copied.get(), picture.get(), all, all, all, tint, false, SDL_FLIP_NONE);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    const Uint32 want = Expected(At(picture.get(), x, y), At(before.get(), x, y), tint);
                    // Expected rounds once, at the end; the blend may stray by 2 per channel and
                    // the plain copy below by 1.
                    EXPECT_LE(LargestDifference(At(target.get(), x, y), want), 2)
                        << "width " << width << " pixel " << x << "," << y;
                    EXPECT_LE(LargestDifference(At(copied.get(), x, y),
                                                TintedCopy(At(picture.get(), x, y), tint)), 1)
                        << "copied, width " << width << " pixel " << x << "," << y;
                }
        }
    }
}

TEST(Blit, AStretchKeepsItsCornersMirrorsAndIsCutByTheClipAlone) {
    // Four texels, one per corner, stretched to 10 x 10.
    SurfacePtr picture = Make(2, 2, 0);
    const Uint32 red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    At(picture.get(), 0, 0) = red, At(picture.get(), 1, 0) = green;
    At(picture.get(), 0, 1) = blue, At(picture.get(), 1, 1) = white;
    // The rect covers pixels 5 to 14 both ways, which is why the corners are read at 5 and 14 and
    // the background at 4.
    const SDL_Rect source{0, 0, 2, 2}, rect{5, 5, 10, 10}, screen{0, 0, 20, 20};
    SurfacePtr whole = Make(20, 20, 0xFF000000u), mirrored = Make(20, 20, 0xFF000000u),
               clipped = Make(20, 20, 0xFF000000u);
    blit::Copy(whole.get(), picture.get(), source, rect, screen, {}, true, SDL_FLIP_NONE);
    EXPECT_EQ(At(whole.get(), 5, 5), red);
    EXPECT_EQ(At(whole.get(), 14, 5), green);
    EXPECT_EQ(At(whole.get(), 5, 14), blue);
    EXPECT_EQ(At(whole.get(), 14, 14), white);
    EXPECT_EQ(At(whole.get(), 4, 5), 0xFF000000u) << "nothing outside the target";
    // Pixel 9 is the fifth of ten, beside the seam. Nearest-texel sampling would give pure red
    // here, with green at 0, and fail the check below.
    const Uint32 middle = At(whole.get(), 9, 5);  // between red and green
    EXPECT_GT(Channel(middle, 16), 60);
    EXPECT_GT(Channel(middle, 8), 60);

    blit::Copy(mirrored.get(), picture.get(), source, rect, screen, {}, true,
               static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
    // Mirroring both ways maps the rect onto itself: 5 trades places with 14, since 19 - 5 = 14.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) EXPECT_EQ(At(mirrored.get(), x, y), At(whole.get(), 19 - x, 19 - y));

    // The clip lies wholly inside the rect, so it cuts all four sides. Pixels within it must equal
    // the unclipped stretch, which fails if clipping shifts or rescales the sampling.
    const SDL_Rect clip{8, 7, 4, 5};
    blit::Copy(clipped.get(), picture.get(), source, rect, clip, {}, true, SDL_FLIP_NONE);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 8 && x < 12 && y >= 7 && y < 12;
            EXPECT_EQ(At(clipped.get(), x, y), inside ? At(whole.get(), x, y) : 0xFF000000u)
                << x << "," << y;
        }
}

TEST(Blit, FillsCopiesAndStaysInsideTheTarget) {
    SurfacePtr target = Make(8, 8, 0xFF000000u);
    const SDL_Rect screen{0, 0, 8, 8};
    // Spans -4 to 1 on both axes, so just pixels 0 and 1 land: (1,1) turns red and (2,2) stays
    // black.
    blit::Fill(target.get(), {-4, -4, 6, 6}, screen, {255, 0, 0, 255}, false);
    EXPECT_EQ(At(target.get(), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(target.get(), 2, 2), 0xFF000000u);
    // Spans 4 to 13, cut at 7. White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80.
    blit::Fill(target.get(), {4, 4, 10, 10}, screen, {255, 255, 255, 128}, true);
    EXPECT_LE(LargestDifference(At(target.get(), 7, 7), 0xFF808080u), 1);
    SurfacePtr picture = Make(3, 3, 0x80123456u);
    // Column 8 of this copy falls beyond the 8-pixel target. Blending is off, so the
    // half-transparent alpha must arrive unchanged.
    blit::Copy(target.get(), picture.get(), {0, 0, 3, 3}, {6, 0, 3, 3}, screen, {}, false,
               SDL_FLIP_NONE);
    EXPECT_EQ(At(target.get(), 7, 2), 0x80123456u) << "a copy takes the pixels as they are";
    SurfacePtr stretched(blit::Stretched(picture.get(), {0, 0, 3, 3}, 5, 4));
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ(stretched->w, 5);
    // The last pixel of the 5 x 4 result: an even picture must stay even to its edge, alpha
    // included.
    EXPECT_EQ(At(stretched.get(), 4, 3), 0x80123456u);
}

}  // namespace
