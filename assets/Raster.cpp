/*
 * Implements the mask transforms and the less simple `Canvas` operations. The public transforms
 * leave their input alone and return a new mask; `Blur` and `Grow` pad it first, so callers must
 * shift their drawing position by the added margin. Canvas pixels are packed with straight alpha,
 * and `clearTouched_` records whether some may be clear, which decides if `Finish` has to bleed
 * colour into them before the pixels move into a texture.
 */
#include "assets/Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

namespace {

// One box blur of half-width `k` along every row, in place, clamping at the ends.
void BoxRows(Mask& m, int k) {
    // The sliding sum still subtracts original values after their cells have been overwritten, so
    // it reads from a copy.
    std::vector<float> line(static_cast<size_t>(m.width));
    // The divisor stays 2k + 1 even where the window hangs over an end, so cells outside count as
    // empty. With k = 1 a row of 1, 1, 1 becomes 2/3, 1, 2/3.
    const float scale = 1.0f / static_cast<float>(2 * k + 1);
    for (int y = 0; y < m.height; ++y) {
        float* row = &m.a[static_cast<size_t>(y) * m.width];
        std::copy_n(row, m.width, line.begin());
        float sum = 0;
        for (int i = 0; i <= std::min(k, m.width - 1); ++i) sum += line[static_cast<size_t>(i)];
        for (int x = 0; x < m.width; ++x) {
            row[x] = sum * scale;
            // Slides the window from x to x + 1: one cell enters on the right and one leaves on
            // the left, so the cost doesn't depend on `k`.
            if (x + k + 1 < m.width) sum += line[static_cast<size_t>(x + k + 1)];
            if (x - k >= 0) sum -= line[static_cast<size_t>(x - k)];
        }
    }
}

// The same down every column, a whole row at a time so memory is read in order.
void BoxColumns(Mask& m, int k) {
    const size_t w = static_cast<size_t>(m.width);
    const std::vector<float> source = m.a;
    // One running total per column, all advanced together as the window moves down a row.
    std::vector<float> sum(w, 0.0f);
    const float scale = 1.0f / static_cast<float>(2 * k + 1);
    auto row = [&](int y) { return &source[static_cast<size_t>(y) * w]; };
    for (int y = 0; y <= std::min(k, m.height - 1); ++y)
        for (size_t x = 0; x < w; ++x) sum[x] += row(y)[x];
    for (int y = 0; y < m.height; ++y) {
        float* out = &m.a[static_cast<size_t>(y) * w];
        for (size_t x = 0; x < w; ++x) out[x] = sum[x] * scale;
        if (y + k + 1 < m.height)
            for (size_t x = 0; x < w; ++x) sum[x] += row(y + k + 1)[x];
        if (y - k >= 0)
            for (size_t x = 0; x < w; ++x) sum[x] -= row(y - k)[x];
    }
}

// Squared distance to the nearest zero of `f` along one line (Felzenszwalb and Huttenlocher).
void DistanceLine(const std::vector<float>& f, std::vector<float>& d, std::vector<int>& v,
                  std::vector<float>& z) {
    // Each finite f[q] stands for a parabola (x - q)² + f[q], and the answer is their lower
    // envelope. `v` stacks the positions of the parabolas on it, and v[k] is lowest between z[k]
    // and z[k + 1]. `z` therefore needs one more entry than `f`.
    const int n = static_cast<int>(f.size());
    const float inf = std::numeric_limits<float>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
        // An infinite sample can't be lowest anywhere, and two infinities would make the crossing
        // below not a number.
        if (f[static_cast<size_t>(q)] == inf) continue;
        while (true) {
            const int p = v[static_cast<size_t>(k)];
            if (f[static_cast<size_t>(p)] == inf) {
                // The first parabola was at infinity: replace it.
                v[static_cast<size_t>(k)] = q;
                z[static_cast<size_t>(k)] = -inf;
                z[static_cast<size_t>(k) + 1] = inf;
                break;
            }
            // Where the parabolas of p and q cross. With p = 1, q = 4 and both samples 0 this is
            // (16 - 1) / 6 = 2.5, the midpoint.
            const float s = ((f[static_cast<size_t>(q)] + static_cast<float>(q * q)) -
                             (f[static_cast<size_t>(p)] + static_cast<float>(p * p))) /
                            static_cast<float>(2 * q - 2 * p);
            // The new parabola takes over before the top one's range begins, so the top one is
            // nowhere lowest: drop it and try the one beneath.
            if (s <= z[static_cast<size_t>(k)] && k > 0) {
                --k;
                continue;
            }
            ++k;
            v[static_cast<size_t>(k)] = q;
            z[static_cast<size_t>(k)] = s;
            z[static_cast<size_t>(k) + 1] = inf;
            break;
        }
    }
    // Positions are visited in rising order, so `k` only moves forward, and the infinite last
    // boundary stops it. Samples inf, 0, inf, inf, 0 give 1, 0, 1, 1, 0. A line with no finite
    // sample stays infinite.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int p = v[static_cast<size_t>(k)];
        const float dq = static_cast<float>(q - p);
        d[static_cast<size_t>(q)] = dq * dq + f[static_cast<size_t>(p)];
    }
}

// Euclidean distance from every pixel to the nearest pixel at least half covered.
std::vector<float> DistanceToInk(const Mask& m) {
    const float inf = std::numeric_limits<float>::infinity();
    const int n = std::max(m.width, m.height);
    std::vector<float> grid(m.a.size());
    for (size_t i = 0; i < m.a.size(); ++i) grid[i] = m.a[i] >= 0.5f ? 0 : inf;
    // Scratch space sized for the longer side and reused by both passes. `f` and `d` are resized
    // to each pass's length because `DistanceLine` takes its length from `f`.
    std::vector<float> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(n + 1u);
    std::vector<int> v(static_cast<size_t>(n));
    auto pass = [&](int lines, int length, auto index) {
        f.resize(static_cast<size_t>(length));
        d.resize(static_cast<size_t>(length));
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < length; ++i) f[static_cast<size_t>(i)] = grid[index(l, i)];
            DistanceLine(f, d, v, z);
            for (int i = 0; i < length; ++i) grid[index(l, i)] = d[static_cast<size_t>(i)];
        }
    };
    const size_t w = static_cast<size_t>(m.width);
    // Columns first, then rows over their results. Squared distances add up across the axes: ink 3
    // columns and 4 rows away gives 9 + 16 = 25, so the root is taken only after both passes.
    pass(m.width, m.height, [w](int x, int y) { return static_cast<size_t>(y) * w + x; });
    pass(m.height, m.width, [w](int y, int x) { return static_cast<size_t>(y) * w + x; });
    for (float& g : grid) g = std::sqrt(g);
    return grid;
}

}  // namespace

Mask Padded(const Mask& mask, int margin) {
    Mask out(mask.width + 2 * margin, mask.height + 2 * margin);
    for (int y = 0; y < mask.height; ++y)
        std::copy_n(&mask.a[static_cast<size_t>(y) * mask.width], mask.width,
                    &out.at(margin, y + margin));
    return out;
}

Mask Blur(const Mask& mask, int radius) {
    // Two box passes each way make a tent: smooth enough for shadows and glows.
    Mask out = Padded(mask, radius);
    // Two passes of half-width k spread ink by 2k pixels. A radius of 10 gives k = 5 and a spread
    // of 10, which just fits the padding.
    const int k = std::max(1, radius / 2);
    for (int pass = 0; pass < 2; ++pass) {
        BoxRows(out, k);
        BoxColumns(out, k);
    }
    return out;
}

Mask Grow(const Mask& mask, int radius) {
    // The extra pixel leaves room for the soft edge beyond the radius.
    Mask out = Padded(mask, radius + 1);
    const std::vector<float> distance = DistanceToInk(out);
    // With radius 3, a pixel 2 away from ink is fully covered, one 3 away is half covered and one
    // 4 away is clear. Taking the larger value keeps any original coverage that is higher.
    for (size_t i = 0; i < out.a.size(); ++i)
        out.a[i] = std::max(out.a[i], EdgeCoverage(distance[i] - static_cast<float>(radius)));
    return out;
}

Mask Rotated180(const Mask& mask) {
    Mask out = mask;
    // Reversing the row-major array flips rows and columns at once, which is a half turn.
    std::reverse(out.a.begin(), out.a.end());
    return out;
}

Mask Mirrored(const Mask& mask) {
    Mask out = mask;
    for (int y = 0; y < out.height; ++y) {
        auto row = out.a.begin() + static_cast<ptrdiff_t>(y) * out.width;
        std::reverse(row, row + out.width);
    }
    return out;
}

namespace {

// Each target cell along one axis is the average of the source cells it overlaps, weighted by
// the overlap: exact area resampling, one axis at a time.
struct Span {
    // `last` is inclusive and equals `first` when the target cell lies within a single source
    // cell.
    int first, last;                       // source cells touched
    float firstWeight, lastWeight, scale;  // partial cover at the ends; 1 / cells per target
};

// Going from 5 cells to 2, each target covers 2.5. The first takes cells 0 and 1 whole and half of
// cell 2, with scale 0.4, so the weights add up to 1. Enlarging works too: from 2 to 4, each
// source cell is simply repeated.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const float step = static_cast<float>(from) / to;
    for (int i = 0; i < to; ++i) {
        // The upper limits here and on `last` keep float rounding from reaching past the final
        // source cell.
        const float a = i * step, b = std::min((i + 1) * step, static_cast<float>(from));
        Span& s = spans[static_cast<size_t>(i)];
        s.first = static_cast<int>(a);
        s.last = std::min(static_cast<int>(std::ceil(b)) - 1, from - 1);
        s.firstWeight = std::min(static_cast<float>(s.first + 1), b) - a;
        s.lastWeight = s.last > s.first ? b - static_cast<float>(s.last) : 0;
        s.scale = 1 / (b - a);
    }
    return spans;
}

// `stride` is 1 to read along a row and the mask's width to read down a column. Cells strictly
// between the ends count in full.
float Gather(const float* cells, size_t stride, const Span& s) {
    float sum = cells[static_cast<size_t>(s.first) * stride] * s.firstWeight;
    for (int j = s.first + 1; j < s.last; ++j) sum += cells[static_cast<size_t>(j) * stride];
    if (s.last > s.first) sum += cells[static_cast<size_t>(s.last) * stride] * s.lastWeight;
    return sum * s.scale;
}

}  // namespace

Mask Resized(const Mask& mask, int width, int height) {
    // An empty source has no cells to gather from, so the result is a clear mask of the requested
    // size.
    if (mask.empty()) return Mask(width, height);
    const std::vector<Span> across = Spans(mask.width, width), down = Spans(mask.height, height);
    // Halfway stage with the new width but the old height, which is why the second pass steps by
    // `width`.
    Mask rows(width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < width; ++x)
            rows.at(x, y) = Gather(&mask.a[static_cast<size_t>(y) * mask.width], 1,
                                   across[static_cast<size_t>(x)]);
    Mask out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.at(x, y) = Gather(&rows.a[static_cast<size_t>(x)], static_cast<size_t>(width),
                                  down[static_cast<size_t>(y)]);
    return out;
}

Mask Trimmed(const Mask& mask) {
    // The bounds start inside out so that the first covered pixel sets all four; `x1` still at -1
    // means none was found. Coverage of 0.02 or less doesn't count as ink, but is kept where it
    // falls inside the rectangle.
    int x0 = mask.width, y0 = mask.height, x1 = -1, y1 = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y) > 0.02f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return mask;
    Mask out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(mask.a.begin() + static_cast<ptrdiff_t>(y0 + y) * mask.width + x0, out.width,
                    &out.at(0, y));
    return out;
}

Canvas::Canvas(int width, int height, engine::Color fill) {
    texture_.width = width;
    texture_.height = height;
    texture_.pixels.assign(static_cast<size_t>(width) * height, Pack(fill));
}

void Canvas::Place(const Canvas& picture, int left, int top) {
    // Clips to the overlap, in the picture's own coordinates: a `left` of -3 skips its first three
    // columns.
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min(picture.width(), width() - left);
    const int y1 = std::min(picture.height(), height() - top);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = picture.at(x, y);
            const uint32_t sa = p & 0xFF;
            if (sa == 0) continue;
            uint32_t& out = at(left + x, top + y);
            // Painting over a pixel that isn't opaque can leave it partly clear, so `Finish` must
            // check again.
            if ((out & 0xFF) != 0xFF) clearTouched_ = true;
            out = Over(out, p, sa);
        }
}

void Canvas::Clip(const Mask& mask) {
    // Canvas pixels beyond a smaller mask keep their alpha.
    for (int y = 0; y < std::min(height(), mask.height); ++y)
        for (int x = 0; x < std::min(width(), mask.width); ++x) {
            uint32_t& p = at(x, y);
            const float alpha = static_cast<float>(p & 0xFF) * mask.at(x, y);
            // Only the alpha byte changes, since straight alpha leaves colour independent of
            // coverage. Mask values must stay within 0 to 1 or the result would spill into the
            // blue byte.
            p = (p & 0xFFFFFF00u) | static_cast<uint32_t>(alpha + 0.5f);
        }
    clearTouched_ = true;
}

void Canvas::BleedIntoClear() {
    // Works in place: a clear pixel weighs nothing in its neighbours' averages.
    const int w = width(), h = height();
    // This refers to the very pixels being written. Filled pixels keep alpha 0, so later ones skip
    // them and the colour spreads just one pixel.
    const std::vector<uint32_t>& source = texture_.pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((source[static_cast<size_t>(y) * w + x] & 0xFF) != 0) continue;
            float r = 0, g = 0, b = 0, weight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const uint32_t p = source[static_cast<size_t>(ny) * w + nx];
                    if ((p & 0xFF) == 0) continue;  // most clear pixels only have clear around
                    const engine::Color c = Unpack(p);
                    // Weighting by alpha lets solid neighbours dominate: opaque red beside blue at
                    // a third gives 0.75 red and 0.25 blue.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    weight += c.a;
                }
            // Without a visible neighbour the pixel is left as it was, which also avoids dividing
            // by zero.
            if (weight > 0) at(x, y) = Pack({r / weight, g / weight, b / weight, 0});
        }
    clearTouched_ = false;
}

// Callable only on an expiring canvas because the pixels are moved out. The bleed has to come
// before that move.
std::shared_ptr<const engine::Sprite> Canvas::Finish(std::string name) && {
    if (clearTouched_) BleedIntoClear();
    texture_.name = std::move(name);
    return engine::Sprite::FromTexture(std::make_shared<engine::Texture>(std::move(texture_)));
}

}  // namespace art
