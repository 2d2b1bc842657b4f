#include "assets/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "assets/Shapes.h"

namespace art {

namespace {
constexpr engine::Color kFeltTop{0.13f, 0.47f, 0.27f, 1};
constexpr engine::Color kFeltBottom{0.05f, 0.30f, 0.16f, 1};
constexpr engine::Color kBackRed{0.72f, 0.10f, 0.14f, 1};
constexpr engine::Color kBackDark{0.50f, 0.05f, 0.09f, 1};
constexpr engine::Color kPaper{0.99f, 0.98f, 0.95f, 1};
constexpr engine::Color kHeart{0.85f, 0.09f, 0.15f, 1};
constexpr engine::Color kShadow{0, 0, 0, 0.35f};

// One card, `w` x `h`, at (left, top): a soft shadow, then the card.
void Card(Canvas& icon, int left, int top, int w, int h, bool back) {
    const float radius = std::max(1.0f, w * 0.12f);
    const int blur = std::max(1, w / 16);
    icon.Draw(Blur(RoundedBoxMask(w, h, radius), blur), left - blur + blur / 2,
              top - blur + blur, Solid{kShadow});
    icon.Draw(RoundedBoxMask(w, h, radius), left, top, Solid{kPaper});
    if (back) {
        // The printed panel: diagonal stripes of two reds inside a white margin.
        const int inset = std::max(1, w / 10);
        const int pw = w - 2 * inset, ph = h - 2 * inset;
        if (pw < 2 || ph < 2) return;
        const float stripe = std::max(2.0f, w / 7.0f);
        Canvas panel(pw, ph);
        panel.Shade([&](int x, int y) {
            const float d = std::fmod(static_cast<float>(x + y), stripe * 2);
            return d < stripe ? kBackRed : kBackDark;
        });
        panel.Clip(RoundedBoxMask(pw, ph, std::max(1.0f, radius - inset)));
        icon.Place(panel, left + inset, top + inset);
    } else {
        const Mask heart = SuitMask(Suit::Hearts, std::max(3, h * 11 / 20));
        DrawCentred(icon, heart, left + w * 0.5f, top + h * 0.5f, Solid{kHeart});
    }
}
}  // namespace

Canvas PaintAppIcon(int size) {
    size = std::clamp(size, 16, 1024);
    Canvas icon(size, size);
    // The felt: a rounded square with a small clear margin, as desktop icons are drawn.
    const int margin = std::max(1, size / 32);
    const int felt = size - 2 * margin;
    icon.Draw(RoundedBoxMask(felt, felt, felt * 0.18f), margin, margin,
              VerticalGradient{kFeltTop, kFeltBottom, static_cast<float>(margin),
                               static_cast<float>(margin + felt)});
    // Two upright cards, the back behind and up to the left, the ace in front.
    const int h = felt * 62 / 100, w = h * 5 / 7;
    Card(icon, margin + felt * 14 / 100, margin + felt * 12 / 100, w, h, true);
    Card(icon, size - margin - felt * 14 / 100 - w, size - margin - felt * 12 / 100 - h, w, h,
         false);
    return icon;
}

}  // namespace art
