/*
 * Blends, copies and fills rows of 32-bit pixels. Copy clips the target rectangle with Within,
 * asks SampleOf which texels a column or row falls between, mixes two texel rows with LerpRows,
 * then the columns with LerpRow, and hands the finished row to BlendRow or CopyRow, which tint it
 * on the way; Fill goes straight to the last step. With SSE2 the row loops take four pixels at a
 * time and leave the remainder to the scalar helpers, so both must round alike. Scratch rows are
 * thread_local and keep their memory between calls.
 */
#include "engine/sdl/Blit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine::sdl::blit {

namespace {

// x / 255, rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
    // The sum reaches at most 65025 + 128 + 254 = 65407, which is why Div255x8 can do the same in
    // unsigned 16-bit lanes. For 255 * 128 = 32640 it gives 32896 >> 8 = 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// p + (q - p) * w / 256 on all four channels, two at a time.
inline uint32_t Lerp(uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t iw = 256 - w;
    // A channel's sum is at most 255 * 256 = 65280, so it fits the 16 bits up to the next channel
    // and nothing carries over.
    const uint32_t rb = (((p & 0xFF00FFu) * iw + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    // Alpha and green are shifted down before the multiplication, so their results already end up
    // in the right bytes and need only the mask.
    const uint32_t ag = (((p >> 8) & 0xFF00FFu) * iw + ((q >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t Tinted(uint32_t s, Tint t) {
    const uint32_t a = Div255((s >> 24) * t.a), r = Div255(((s >> 16) & 0xFF) * t.r);
    const uint32_t g = Div255(((s >> 8) & 0xFF) * t.g), b = Div255((s & 0xFF) * t.b);
    return a << 24 | r << 16 | g << 8 | b;
}

// s over d: the colour by s's alpha, the alpha added.
inline uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    const uint32_t ia = 255 - sa;
    // Div255 on red and blue at once: 0x800080 is its 128 for both, and the sums stay within 16
    // bits because sa + ia is 255.
    uint32_t rb = (s & 0xFF00FFu) * sa + (d & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    const uint32_t g = Div255(((s >> 8) & 0xFF) * sa + ((d >> 8) & 0xFF) * ia);
    // Alpha 128 over an opaque pixel gives 128 + 127 = 255, so an opaque target stays opaque.
    const uint32_t a = sa + Div255((d >> 24) * ia);
    return a << 24 | rb | g << 8;
}

#ifdef __SSE2__
// Four channels of two pixels in 16-bit lanes.
inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in all four of its lanes.
inline __m128i AlphaOf(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}

// Two pixels (16-bit lanes) tinted and blended over two others.
inline __m128i OverX2(__m128i s, __m128i d, __m128i tint, bool tinted) {
    if (tinted) s = Div255x8(_mm_mullo_epi16(s, tint));
    // Read after the tint, which may lower alpha, and before the alpha lane is overwritten with
    // 255 below.
    const __m128i a = AlphaOf(s);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The alpha lane blends 255 by a, which gives a + d * (1 - a).
    s = _mm_or_si128(s, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
#endif

template <bool kTinted>
void BlendRow(uint32_t* out, const uint32_t* in, int n, Tint t) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i lo = OverX2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), tint, kTinted);
        const __m128i hi = OverX2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), tint, kTinted);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        uint32_t s = in[i];
        if (kTinted) s = Tinted(s, t);
        out[i] = Over(s, out[i]);
    }
}

// Replaces the target's pixels, alpha included, without reading them.
void CopyRow(uint32_t* out, const uint32_t* in, int n, Tint t) {
    if (t.none()) {
        std::copy(in, in + n, out);
        return;
    }
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint));
        const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = Tinted(in[i], t);
}

uint32_t* Row(SDL_Surface* s, int y) {
    // pitch counts bytes and may exceed w * 4, so the step is made on a byte pointer before the
    // cast.
    return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

const uint32_t* Row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
}

// Where a target pixel samples its picture along one axis: the first texel and the weight
// (out of 256) of the next one.
struct Sample {
    // Both at and next stay between 0 and size - 1, so the row loops can read them without a
    // check.
    int at = 0;
    int next = 0;  // the texel after, or the same one at the edge
    uint32_t weight = 0;
};

// Pixel `i` of `length` target pixels drawn from `size` texels, reversed when mirrored.
Sample SampleOf(int i, int length, int size, bool mirrored) {
    if (mirrored) i = length - 1 - i;
    if (length == size) return {i, i, 0};
    // Matches pixel centres with texel centres. For 2 texels over 4 pixels, pixel 0 falls at -0.25
    // and takes texel 0, pixel 1 at 0.25 mixes texels 0 and 1 with weight 64, and pixel 3 at 1.25
    // takes texel 1.
    float f = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(length) - 0.5f;
    if (f <= 0) return {0, 0, 0};
    const int at = static_cast<int>(f);
    if (at >= size - 1) return {size - 1, size - 1, 0};
    // Rounding can bring the weight to 256, which is the next texel alone; the lerps allow for
    // that.
    return {at, at + 1, static_cast<uint32_t>((f - static_cast<float>(at)) * 256 + 0.5f)};
}

void LerpRow(uint32_t* out, const uint32_t* texels, const Sample* samples, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    auto lerp2 = [&](const Sample& a, const Sample& b) {
        const __m128i p = _mm_unpacklo_epi8(
            _mm_set_epi32(0, 0, static_cast<int>(texels[b.at]), static_cast<int>(texels[a.at])), zero);
        const __m128i q = _mm_unpacklo_epi8(
            _mm_set_epi32(0, 0, static_cast<int>(texels[b.next]), static_cast<int>(texels[a.next])), zero);
        const __m128i w = _mm_set_epi16(b.weight, b.weight, b.weight, b.weight, a.weight, a.weight,
                                        a.weight, a.weight);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(full, w)), _mm_mullo_epi16(q, w));
        return _mm_srli_epi16(sum, 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i lo = lerp2(samples[x], samples[x + 1]);
        const __m128i hi = lerp2(samples[x + 2], samples[x + 3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x)
        out[x] = Lerp(texels[samples[x].at], texels[samples[x].next], samples[x].weight);
}

// out[i] between a[i] and b[i] by `weight` (out of 256), for i in [from, to).
void LerpRows(uint32_t* out, const uint32_t* a, const uint32_t* b, int from, int to,
              uint32_t weight) {
    // Leaves out untouched outside [from, to), so a caller may read back only that span.
    int i = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i iw = _mm_set1_epi16(static_cast<short>(256 - weight));
    auto lerp2 = [&](__m128i p, __m128i q) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, iw), _mm_mullo_epi16(q, w)), 8);
    };
    for (; i + 4 <= to; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = lerp2(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
        const __m128i hi = lerp2(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < to; ++i) out[i] = Lerp(a[i], b[i], weight);
}

bool Within(const SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect& clip,
            SDL_Rect& area) {
    const SDL_Rect whole{0, 0, target->w, target->h};
    SDL_Rect inside{};
    // False when nothing is left to draw, also for an empty rect, so Copy can divide by the sizes
    // of rect afterwards.
    return SDL_IntersectRect(&rect, &clip, &inside) && SDL_IntersectRect(&inside, &whole, &area);
}

}  // namespace

void Fill(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect& clip, Tint colour,
          bool blend) {
    SDL_Rect area{};
    if (!Within(target, rect, clip, area)) return;
    const uint32_t pixel = uint32_t{colour.a} << 24 | uint32_t{colour.r} << 16 |
                           uint32_t{colour.g} << 8 | colour.b;
    // A blended fill is a blend of a row of its colour: a dimmed screen is a full-screen one.
    thread_local std::vector<uint32_t> colourRow;
    // Refilled on each blended call, since the row still holds the colour and width of the one
    // before.
    if (blend) colourRow.assign(static_cast<size_t>(area.w), pixel);
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* out = Row(target, y) + area.x;
        if (!blend)
            std::fill(out, out + area.w, pixel);
        else
            BlendRow<false>(out, colourRow.data(), area.w, {});
    }
}

void Copy(SDL_Surface* target, const SDL_Surface* picture, const SDL_Rect& source,
          const SDL_Rect& rect, const SDL_Rect& clip, Tint tint, bool blend,
          SDL_RendererFlip flip) {
    SDL_Rect area{};
    // Only the target side is clipped; source has to lie within picture, because its texels are
    // read as given.
    if (source.w <= 0 || source.h <= 0 || !Within(target, rect, clip, area)) return;
    const bool mirrorX = flip & SDL_FLIP_HORIZONTAL, mirrorY = flip & SDL_FLIP_VERTICAL;
    const bool direct = source.w == rect.w && !mirrorX;  // rows read as they stand

    // Reused between calls: a frame draws hundreds of pictures.
    thread_local std::vector<Sample> columns;
    thread_local std::vector<uint32_t> between, sampled;
    int first = source.w, last = -1;  // the texel columns the area needs
    if (!direct) {
        columns.resize(static_cast<size_t>(area.w));
        for (int x = 0; x < area.w; ++x) {
            // Counted from rect's edge and not from area's, so a clipped picture shows the same
            // texels as a whole one.
            columns[x] = SampleOf(area.x - rect.x + x, rect.w, source.w, mirrorX);
            first = std::min(first, columns[x].at);
            last = std::max(last, columns[x].next);
        }
        sampled.resize(static_cast<size_t>(area.w));
    } else {
        // With rect.x 10 and area covering 30 to 34, texel columns 20 to 24 are needed.
        first = area.x - rect.x;
        last = first + area.w - 1;
    }
    // Indexed by texel column like the source row, hence the full width although only first to
    // last is filled.
    between.resize(static_cast<size_t>(source.w));

    const bool tinted = !tint.none();
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Sample row = SampleOf(y - rect.y, rect.h, source.h, mirrorY);
        const uint32_t* texels = Row(picture, source.y + row.at) + source.x;
        if (row.weight > 0) {
            // A weight above 0 means SampleOf found a next texel, so this row is still inside
            // source.
            const uint32_t* below = Row(picture, source.y + row.at + 1) + source.x;
            LerpRows(between.data(), texels, below, first, last + 1, row.weight);
            texels = between.data();
        }
        const uint32_t* in = texels + first;
        if (!direct) {
            // The columns count from the left edge of source, so this takes texels and not in.
            LerpRow(sampled.data(), texels, columns.data(), area.w);
            in = sampled.data();
        }
        uint32_t* out = Row(target, y) + area.x;
        if (!blend)
            CopyRow(out, in, area.w, tint);
        else if (tinted)
            BlendRow<true>(out, in, area.w, tint);
        else
            BlendRow<false>(out, in, area.w, tint);
    }
}

SDL_Surface* Stretched(const SDL_Surface* picture, const SDL_Rect& source, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const SDL_Rect whole{0, 0, w, h};
    // The new surface is the caller's to free. Blending is off so that the picture's alpha arrives
    // as it is and is not mixed with the blank surface.
    Copy(s, picture, source, whole, whole, {}, false, SDL_FLIP_NONE);
    return s;
}

}  // namespace engine::sdl::blit
