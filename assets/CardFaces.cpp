#include "assets/CardFaces.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include "assets/CardBlank.h"
#include "assets/Glyphs.h"
#include "assets/Shapes.h"

namespace art {

namespace {

constexpr engine::Color kPaperTop{1, 1, 1, 1};
constexpr engine::Color kPaperBottom{0.955f, 0.945f, 0.915f, 1};
constexpr engine::Color kEdge{0.6f, 0.6f, 0.64f, 1};
constexpr engine::Color kPlateTop{0.995f, 0.955f, 0.85f, 1};
constexpr engine::Color kPlateBottom{0.96f, 0.87f, 0.66f, 1};
constexpr engine::Color kGoldLine{0.78f, 0.6f, 0.2f, 1};
constexpr engine::Color kGoldLight{1.0f, 0.89f, 0.45f, 1};
constexpr engine::Color kGoldDeep{0.84f, 0.58f, 0.12f, 1};
constexpr engine::Color kGoldDark{0.42f, 0.29f, 0.04f, 1};

const char* const kRanks[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// Card geometry, in card pixels.
constexpr float kIndexX = 23;         // centre line of the corner index
constexpr int kIndexRankHeight = 30;  // ink height of the corner rank
constexpr int kIndexRankWidth = 34;   // widest a corner rank may be ("10" is narrowed to fit)
constexpr float kIndexRankY = 29;     // centre of the corner rank
constexpr int kIndexSuitHeight = 23;
constexpr float kIndexSuitY = 61;
constexpr int kPipHeight = 42;
constexpr int kAceHeight = 118;
// A court card's suit is printed large under its letter, so that a King of clubs never passes
// for a King of spades at a glance.
constexpr int kCourtLetterHeight = 74;
constexpr float kCourtLetterY = 166;
constexpr int kCourtPipHeight = 62;
constexpr float kCourtPipY = 242;
constexpr float kCrownY = 92;
constexpr float kMid = kCardHeight * 0.5f;

struct Pip {
    float x, y;
};

// The classic layouts: two columns and a centre line; pips below the middle are printed
// upside down, as on a real card.
std::vector<Pip> PipLayout(int value) {
    constexpr float L = 72, C = 120, R = 168;
    constexpr float top = 66, bottom = 270;
    constexpr float third = (bottom - top) / 3;
    const float quarterUp = (top + kMid) / 2, quarterDown = (bottom + kMid) / 2;
    auto columns = [](std::initializer_list<float> ys) {
        std::vector<Pip> pips;
        for (float y : ys) pips.insert(pips.end(), {{L, y}, {R, y}});
        return pips;
    };
    std::vector<Pip> pips;
    switch (value) {
        case 2:
            return {{C, top}, {C, bottom}};
        case 3:
            return {{C, top}, {C, kMid}, {C, bottom}};
        case 4:
            return columns({top, bottom});
        case 5:
            pips = columns({top, bottom});
            pips.push_back({C, kMid});
            return pips;
        case 6:
            return columns({top, kMid, bottom});
        case 7:
            pips = columns({top, kMid, bottom});
            pips.push_back({C, quarterUp});
            return pips;
        case 8:
            pips = columns({top, kMid, bottom});
            pips.insert(pips.end(), {{C, quarterUp}, {C, quarterDown}});
            return pips;
        case 9:
            pips = columns({top, top + third, bottom - third, bottom});
            pips.push_back({C, kMid});
            return pips;
        case 10:
            pips = columns({top, top + third, bottom - third, bottom});
            pips.insert(pips.end(), {{C, top + third / 2}, {C, bottom - third / 2}});
            return pips;
        default:
            return {};
    }
}

// Everything printed on the faces, made once and shared by all 52.
struct Type {
    std::array<Mask, 13> ranks, ranksDown;
    std::array<Mask, 3> letters;  // J, Q, K for the court plates
    std::array<Mask, 4> indexSuits, indexSuitsDown, pips, pipsDown, aces, courtPips;
    std::array<Mask, 3> crowns, crownRims, jewels;
    Mask aceRing, aceGap, plate, plateRim, plateLine;

    explicit Type(const std::vector<std::string>& fontFolders) {
        Fonts fonts(fontFolders);
        for (size_t r = 0; r < 13; ++r) {
            Mask m = fonts.TextOfHeight(kRanks[r], FontFace::SerifBold, kIndexRankHeight);
            if (m.width > kIndexRankWidth) m = Resized(m, kIndexRankWidth, m.height);
            ranksDown[r] = Rotated180(m);
            ranks[r] = std::move(m);
        }
        for (size_t c = 0; c < 3; ++c)
            letters[c] = fonts.TextOfHeight(kRanks[10 + c], FontFace::SerifBold, kCourtLetterHeight);
        for (size_t s = 0; s < 4; ++s) {
            const Suit suit = static_cast<Suit>(s);
            indexSuits[s] = SuitMask(suit, kIndexSuitHeight);
            indexSuitsDown[s] = Rotated180(indexSuits[s]);
            pips[s] = SuitMask(suit, kPipHeight);
            pipsDown[s] = Rotated180(pips[s]);
            aces[s] = SuitMask(suit, kAceHeight);
            courtPips[s] = SuitMask(suit, kCourtPipHeight);
        }
        for (size_t c = 0; c < 3; ++c) {
            const Crown crown = static_cast<Crown>(c);
            crowns[c] =
                UnitShape(92, 60, [crown](float x, float y) { return InsideCrown(crown, x, y); });
            crownRims[c] = Grow(crowns[c], 2);
            jewels[c] = UnitShape(
                92, 60, [crown](float x, float y) { return InsideCrownJewels(crown, x, y); });
        }
        // The ace of spades wears a thin ring, as the ace of spades traditionally does.
        aceRing = Grow(aces[3], 8);
        aceGap = Grow(aces[3], 5);
        constexpr int plateW = 140, plateH = 234;
        plate = RoundedBoxMask(plateW, plateH, 10);
        plateRim = RoundedBoxOutline(plateW, plateH, 10, 2.5f);
        plateLine = RoundedBoxOutline(plateW, plateH, 6, 1.2f, 6);
    }
};

void DrawIndex(Canvas& card, const Type& type, size_t rank, size_t suit, engine::Color ink) {
    // The same index turned half a turn in the opposite corner, placed pixel for pixel.
    auto both = [&](const Mask& upright, const Mask& turned, float cy) {
        const int left = static_cast<int>(std::lround(kIndexX - upright.width * 0.5f));
        const int top = static_cast<int>(std::lround(cy - upright.height * 0.5f));
        card.Draw(upright, left, top, Solid{ink});
        card.Draw(turned, kCardWidth - left - turned.width, kCardHeight - top - turned.height,
                  Solid{ink});
    };
    both(type.ranks[rank], type.ranksDown[rank], kIndexRankY);
    both(type.indexSuits[suit], type.indexSuitsDown[suit], kIndexSuitY);
}

void DrawPips(Canvas& card, const Type& type, int value, size_t suit, engine::Color ink) {
    for (const Pip& p : PipLayout(value))
        DrawCentred(card, p.y > kMid ? type.pipsDown[suit] : type.pips[suit], p.x, p.y, Solid{ink});
}

void DrawAce(Canvas& card, const Type& type, size_t suit, engine::Color ink) {
    if (suit == static_cast<size_t>(Suit::Spades)) {
        DrawCentred(card, type.aceRing, kCardWidth * 0.5f, kMid, Solid{ink});
        DrawCentred(card, type.aceGap, kCardWidth * 0.5f, kMid,
                    VerticalGradient{kPaperTop, kPaperBottom, 0, kCardHeight});
    }
    DrawCentred(card, type.aces[suit], kCardWidth * 0.5f, kMid, Solid{ink});
}

// Everything on a court card but its suit.
void DrawCourtPlate(Canvas& card, const Type& type, size_t court, engine::Color ink) {
    const float cx = kCardWidth * 0.5f;
    const float plateTop = kMid - type.plate.height * 0.5f;
    DrawCentred(card, type.plate, cx, kMid,
                VerticalGradient{kPlateTop, kPlateBottom, plateTop, plateTop + type.plate.height});
    DrawCentred(card, type.plateRim, cx, kMid, Solid{ink});
    DrawCentred(card, type.plateLine, cx, kMid, Solid{kGoldLine});

    const float crownTop = kCrownY - type.crowns[court].height * 0.5f;
    DrawCentred(card, type.crownRims[court], cx, kCrownY, Solid{kGoldDark});
    DrawCentred(
        card, type.crowns[court], cx, kCrownY,
        VerticalGradient{kGoldLight, kGoldDeep, crownTop, crownTop + type.crowns[court].height});
    DrawCentred(card, type.jewels[court], cx, kCrownY, Solid{ink});

    DrawCentred(card, type.letters[court], cx, kCourtLetterY, Solid{ink});
}

// One face, as it is painted: the blank, a court's plate, the corner indices, then the pips,
// the ace's suit or the court's suit.
std::vector<uint32_t> PaintFace(const Type& type, const Canvas& blank, size_t rank, size_t suit,
                                engine::Color ink, const std::string& name) {
    Canvas card = blank;
    if (rank >= 10) DrawCourtPlate(card, type, rank - 10, ink);
    DrawIndex(card, type, rank, suit, ink);
    if (rank == 0)
        DrawAce(card, type, suit, ink);
    else if (rank < 10)
        DrawPips(card, type, static_cast<int>(rank) + 1, suit, ink);
    else
        DrawCentred(card, type.courtPips[suit], kCardWidth * 0.5f, kCourtPipY, Solid{ink});
    return std::move(card).Finish(name)->texture->Pixels();
}

}  // namespace

std::vector<std::shared_ptr<const engine::Sprite>> MakeCardFaces(
    const std::vector<std::string>& fontFolders, const SuitInks& inks) {
    // Each face is painted when it is first drawn: a run shows a few of them (headless, none).
    // What the faces share is made with the first and goes with the last.
    struct Shared {
        std::vector<std::string> fontFolders;
        std::optional<Type> type;
        std::optional<Canvas> blank;
    };
    auto shared = std::make_shared<Shared>();
    shared->fontFolders = fontFolders;
    std::vector<std::shared_ptr<const engine::Sprite>> faces;
    faces.reserve(52);
    const char* const suitNames[4] = {"clubs", "diamonds", "hearts", "spades"};
    for (size_t suit = 0; suit < 4; ++suit) {
        for (size_t rank = 0; rank < 13; ++rank) {
            // Each set of inks has faces of its own names, so no picture passes for another.
            std::string name = std::string(kRanks[rank]) + " of " + suitNames[suit] +
                               (inks == kTwoColourInks ? "" : " (own colour)");
            const engine::Color ink = inks[suit];
            auto paint = [shared, rank, suit, ink, name] {
                if (!shared->type) {
                    shared->type.emplace(shared->fontFolders);
                    shared->blank = BlankCard(kPaperTop, kPaperBottom, kEdge);
                }
                return PaintFace(*shared->type, *shared->blank, rank, suit, ink, name);
            };
            faces.push_back(engine::Sprite::FromTexture(engine::Texture::OnFirstUse(
                std::move(name), kCardWidth, kCardHeight, std::move(paint))));
        }
    }
    return faces;
}

}  // namespace art
