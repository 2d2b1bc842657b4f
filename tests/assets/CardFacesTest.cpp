#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/CardFaces.h"
#include "assets/Theme.h"
#include "engine/Log.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/assets/PixelChecks.h"

using arttest::At;
using arttest::IsBlackInk;
using arttest::IsRedInk;
using arttest::Rgba;

namespace {

const char* const kSuits[4] = {"clubs", "diamonds", "hearts", "spades"};
const char* const kRanks13[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

bool IsRedSuit(size_t face) {
    return face / 13 == 1 || face / 13 == 2;
}

struct InkCount {
    int red = 0, black = 0;
};

InkCount CountInk(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    InkCount n;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba p = At(t, x, y);
            n.red += IsRedInk(p);
            n.black += IsBlackInk(p);
        }
    return n;
}

}  // namespace

TEST(CardFaces, EveryFaceIsACardWithClearCornersAnOpaqueMiddleAndABorder) {
    const theme::SpriteList& faces = theme::CardFaces();
    ASSERT_EQ(faces.size(), 52u);
    for (size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(faces[i]->name);
        const engine::Texture& t = *faces[i]->texture;
        ASSERT_EQ(t.width, 240);
        ASSERT_EQ(t.height, 336);
        ASSERT_EQ(t.Pixels().size(), 240u * 336u);
        for (auto [x, y] : {std::pair{0, 0}, {239, 0}, {0, 335}, {239, 335}, {2, 2}, {237, 333}})
            EXPECT_EQ(At(t, x, y).a, 0) << x << ", " << y;
        for (auto [x, y] : {std::pair{120, 168}, {60, 100}, {180, 240}})
            EXPECT_EQ(At(t, x, y).a, 255) << x << ", " << y;
        // The thin border along the middle of each side: opaque and darker than the paper.
        for (auto [x, y] : {std::pair{0, 168}, {239, 168}, {120, 0}, {120, 335}}) {
            const Rgba edge = At(t, x, y);
            EXPECT_GT(edge.a, 200) << x << ", " << y;
            EXPECT_LT(edge.r + edge.g + edge.b, 3 * 200) << x << ", " << y;
        }
    }
}

TEST(CardFaces, RedSuitsArePrintedInRedAndBlackSuitsInBlack) {
    const theme::SpriteList& faces = theme::CardFaces();
    ASSERT_EQ(faces.size(), 52u);
    for (size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(faces[i]->name);
        const InkCount ink = CountInk(*faces[i]->texture, 0, 0, 240, 336);
        if (IsRedSuit(i)) {
            EXPECT_GT(ink.red, 800);
            EXPECT_EQ(ink.black, 0);
        } else {
            EXPECT_GT(ink.black, 800);
            EXPECT_EQ(ink.red, 0);
        }
    }
}

// The corner index (rank over suit) is printed at the top left and, turned half a turn, at the
// bottom right; a number card carries as many pips as its value.
TEST(CardFaces, IndicesSitInOppositeCornersAndNumberCardsCarryTheirPips) {
    const theme::SpriteList& faces = theme::CardFaces();
    ASSERT_EQ(faces.size(), 52u);
    constexpr int kW = 44, kH = 76;  // the index box in each corner
    for (size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(faces[i]->name);
        const engine::Texture& t = *faces[i]->texture;
        auto inked = [&](int x, int y) {
            const Rgba p = At(t, x, y);
            return IsRedInk(p) || IsBlackInk(p);
        };
        int topLeft = 0, mismatched = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                topLeft += inked(x, y);
                mismatched += inked(x, y) != inked(239 - x, 335 - y);
            }
        EXPECT_GT(topLeft, 150);
        EXPECT_LT(mismatched, topLeft / 10);
    }
    // Pips are counted as separate blobs of ink in the middle column band of the card.
    for (size_t suit = 0; suit < 4; ++suit)
        for (int value = 2; value <= 10; ++value) {
            const engine::Texture& t = *faces[suit * 13 + static_cast<size_t>(value) - 1]->texture;
            SCOPED_TRACE(std::to_string(value) + " of " + kSuits[suit]);
            std::vector<int> label(240 * 336, 0);
            int blobs = 0;
            for (int y = 40; y < 296; ++y)
                for (int x = 46; x < 194; ++x) {
                    const Rgba p = At(t, x, y);
                    if (!(IsRedInk(p) || IsBlackInk(p)) || label[y * 240 + x]) continue;
                    ++blobs;
                    std::vector<std::pair<int, int>> stack{{x, y}};
                    label[y * 240 + x] = blobs;
                    while (!stack.empty()) {
                        auto [cx, cy] = stack.back();
                        stack.pop_back();
                        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                            const int nx = cx + dx, ny = cy + dy;
                            if (nx < 46 || nx >= 194 || ny < 40 || ny >= 296) continue;
                            const Rgba q = At(t, nx, ny);
                            if (label[ny * 240 + nx] || !(IsRedInk(q) || IsBlackInk(q))) continue;
                            label[ny * 240 + nx] = blobs;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            EXPECT_EQ(blobs, value);
        }
}

// A court card's suit is printed as large as a number card's pips are together: the lower part
// of its plate is mostly suit, and a King of clubs and a King of spades differ there plainly.
TEST(CardFaces, CourtCardsShowTheirSuitLargeOnThePlate) {
    const theme::SpriteList& faces = theme::CardFaces();
    ASSERT_EQ(faces.size(), 52u);
    auto inked = [](const engine::Texture& t, int x, int y) {
        const Rgba p = At(t, x, y);
        return IsRedInk(p) || IsBlackInk(p);
    };
    constexpr int x0 = 80, x1 = 160, y0 = 205, y1 = 280;  // the plate under the letter
    for (size_t rank = 10; rank < 13; ++rank) {
        for (size_t suit = 0; suit < 4; ++suit) {
            const engine::Texture& t = *faces[suit * 13 + rank]->texture;
            SCOPED_TRACE(faces[suit * 13 + rank]->name);
            int ink = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ink += inked(t, x, y);
            EXPECT_GT(ink, 1200);
        }
        const engine::Texture& clubs = *faces[rank]->texture;
        const engine::Texture& spades = *faces[3 * 13 + rank]->texture;
        int differ = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) differ += inked(clubs, x, y) != inked(spades, x, y);
        EXPECT_GT(differ, 400) << kRanks13[rank];
    }
}

TEST(CardFaces, AreAllDifferentAndTheSameOnEveryRun) {
    const theme::SpriteList& faces = theme::CardFaces();
    std::set<std::vector<uint32_t>> distinct;
    for (const auto& f : faces) distinct.insert(f->texture->Pixels());
    EXPECT_EQ(distinct.size(), 52u);

    const auto again = art::MakeCardFaces(engine::sdl::DefaultFontFolders());
    ASSERT_EQ(again.size(), faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(again[i]->texture->Pixels(), faces[i]->texture->Pixels()) << faces[i]->name;
}

// A machine without the DejaVu fonts still gets a deck it can play with: every face is made,
// the suits and pips still tell the cards apart, and the log says what is missing.
TEST(CardFaces, WithoutFontsTheFacesAreMadeWithoutLettersAndTheLogSaysSo) {
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    const auto faces = art::MakeCardFaces({"/nonexistent/fonts"});
    ASSERT_EQ(faces.size(), 52u);
    faces.front()->texture->Pixels();  // faces are painted when first used
    EXPECT_TRUE(engine::Log::Contains(
        "Art is drawn without letters: DejaVuSerif-Bold.ttf is missing (install fonts-dejavu-core)",
        engine::LogLevel::Warning));
    engine::Log::StopCapture();
    ASSERT_EQ(faces.size(), 52u);
    std::set<std::vector<uint32_t>> distinct;
    for (const auto& f : faces) {
        ASSERT_EQ(f->texture->Pixels().size(), 240u * 336u);
        EXPECT_EQ(At(*f->texture, 0, 0).a, 0);
        EXPECT_EQ(At(*f->texture, 120, 168).a, 255);
        distinct.insert(f->texture->Pixels());
    }
    EXPECT_EQ(distinct.size(), 52u);
}
