#include "engine/sdl/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/sdl/DrawList.h"

namespace engine::sdl {

namespace {

// Opened at this size; every block sets its own size before measuring and rendering.
constexpr int kOpenSize = 32;

// The first folder holding the file wins, so the order of the list matters; an empty string means
// that none has it.
std::string FindFontFile(const std::vector<std::string>& folders, const std::string& file) {
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::string path = folder + "/" + file;
        // The error_code overload makes a folder that can't be read count as a miss instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::string JoinFolders(const std::vector<std::string>& folders) {
    std::string out;
    for (const std::string& f : folders) out += (out.empty() ? "" : ", ") + f;
    return out;
}

// Zero also stands for a failed measurement, so Layout treats such a line as one that fits.
int LineWidth(TTF_Font* font, const std::string& line) {
    int w = 0, h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Splits at single spaces, so runs of spaces survive inside a line.
std::vector<std::string> Words(const std::string& paragraph) {
    // Two spaces give an empty word: "a  b" becomes "a", "", "b", and joining with single spaces
    // restores it. There is at least one word, even for an empty paragraph, which Layout relies on
    // when it takes the first.
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t space = paragraph.find(' ', start);
        words.push_back(paragraph.substr(start, space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return words;
}

// Colour `colour` (0xAARRGGBB) laid over `pixel` with the coverage `coverage` (0..1): a
// see-through pixel takes the colour, an opaque one mixes.
uint32_t Over(uint32_t pixel, uint32_t colour, float coverage) {
    // Alpha is straight, not premultiplied. White at coverage 0.5 over opaque black gives sa 0.5
    // and a 1, so each channel is 127.5, rounded to 128: 0xFF808080. Returning early at sa 0 also
    // keeps the division by a below from dividing by zero.
    const float sa = static_cast<float>(colour >> 24) / 255 * coverage;
    if (sa <= 0) return pixel;
    const float da = static_cast<float>(pixel >> 24) / 255;
    const float a = sa + da * (1 - sa);
    uint32_t out = static_cast<uint32_t>(std::lround(a * 255)) << 24;
    for (int shift : {16, 8, 0}) {
        const float s = static_cast<float>((colour >> shift) & 0xFF);
        const float d = static_cast<float>((pixel >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround((s * sa + d * da * (1 - sa)) / a)) << shift;
    }
    return out;
}

// The white letters in their colour, over the rim: the letters' shape laid in the rim colour
// eight times round them, `width` pixels out, as a pen would trace it.
SurfacePtr WithRim(const SDL_Surface* letters, float width, int padding, uint32_t fill,
                   uint32_t rim) {
    // The padding must be at least the rounded width, or the shifted copies would write outside
    // this surface. Render passes the width rounded up, which is enough.
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, letters->w + 2 * padding,
                                                  letters->h + 2 * padding, 32, kRenderPixelFormat));
    if (!out) return nullptr;
    SDL_FillRect(out.get(), nullptr, 0);
    // Reads pixels as whole 32-bit words with alpha on top, so both surfaces must be in
    // kRenderPixelFormat, as RenderBlock's are.
    auto at = [](const SDL_Surface* s, int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    auto lay = [&](int dx, int dy, uint32_t colour) {
        for (int y = 0; y < letters->h; ++y)
            for (int x = 0; x < letters->w; ++x) {
                // Only the alpha of the letters counts here; their white is replaced by the colour
                // being laid.
                const float coverage = static_cast<float>(at(letters, x, y) >> 24) / 255;
                uint32_t& p = at(out.get(), x + padding + dx, y + padding + dy);
                p = Over(p, colour, coverage);
            }
    };
    // About the square root of one half, so the diagonal copies lie as far out as the straight
    // ones. At width 3 they move by 2.12, rounded to 2, each way.
    constexpr float kDiagonal = 0.7071f;
    const float offsets[8][2] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1},
                                 {kDiagonal, kDiagonal},   {-kDiagonal, kDiagonal},
                                 {kDiagonal, -kDiagonal},  {-kDiagonal, -kDiagonal}};
    for (const auto& o : offsets)
        lay(static_cast<int>(std::lround(o[0] * width)), static_cast<int>(std::lround(o[1] * width)),
            rim);
    // The fill goes last, so that it covers the rim copies where they overlap the letters.
    lay(0, 0, fill);
    return out;
}

}  // namespace

// A failure is logged and leaves the regular face null; the object stays usable, but its blocks
// come out empty. A missing bold file is not an error, since FontFor can embolden the regular
// face.
TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::vector<std::string>& fontFolders)
    : renderer_(renderer) {
    if (TTF_Init() != 0) {
        Log::Error(std::string("Text can't be drawn: SDL_ttf did not start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    std::string regular = FindFontFile(fontFolders, "DejaVuSans.ttf");
    if (regular.empty()) {
        Log::Error("Text can't be drawn: DejaVuSans.ttf is not in " + JoinFolders(fontFolders) +
                   " (install fonts-dejavu-core)");
        return;
    }
    fonts_->regular = TTF_OpenFont(regular.c_str(), kOpenSize);
    if (!fonts_->regular) {
        Log::Error("Text can't be drawn: " + regular + " did not open: " + TTF_GetError());
        return;
    }
    std::string bold = FindFontFile(fontFolders, "DejaVuSans-Bold.ttf");
    if (!bold.empty()) fonts_->bold = TTF_OpenFont(bold.c_str(), kOpenSize);
}

// The cached textures are destroyed first, while their SDL renderer must still exist, and the
// faces are closed before SDL_ttf shuts down.
TextRenderer::~TextRenderer() {
    lru_.clear();
    {
        // Waits for a rendering under way; one still queued finds the faces closed.
        std::lock_guard<std::mutex> lock(fonts_->mutex);
        if (fonts_->bold) TTF_CloseFont(fonts_->bold);
        if (fonts_->regular) TTF_CloseFont(fonts_->regular);
        fonts_->bold = fonts_->regular = nullptr;
    }
    if (ttfStarted_) TTF_Quit();
}

size_t TextRenderer::KeyHash::operator()(const TextBlockKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    for (int v : {k.pixelSize, k.wrapWidth, static_cast<int>(k.align), k.bold ? 1 : 0,
                  k.outlineEighths, static_cast<int>(k.letters), static_cast<int>(k.rim)})
        h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

// Size and style are state of the shared face, so the caller must hold the fonts' mutex until it
// has finished measuring and rendering.
TTF_Font* TextRenderer::FontFor(Fonts& fonts, const TextBlockKey& key) {
    TTF_Font* font = key.bold && fonts.bold ? fonts.bold : fonts.regular;
    if (!font) return nullptr;
    // Set on each call, because the style left by the previous block would otherwise carry over.
    TTF_SetFontStyle(font, key.bold && !fonts.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    if (TTF_SetFontSize(font, key.pixelSize) != 0) return nullptr;
    return font;
}

// Breaks lines greedily at spaces, after splitting at newlines. A wrap width of zero or less turns
// wrapping off. The result has at least one line, and a trailing newline adds an empty one: "a\n"
// gives "a" and "".
std::vector<std::string> TextRenderer::Layout(TTF_Font* font, const TextBlockKey& key) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t newline = key.text.find('\n', start);
        // On the last paragraph newline is npos, and substr cuts the huge length down to what
        // remains.
        std::string paragraph = key.text.substr(start, newline - start);
        if (key.wrapWidth <= 0 || LineWidth(font, paragraph) <= key.wrapWidth) {
            lines.push_back(paragraph);
        } else {
            std::vector<std::string> words = Words(paragraph);
            std::string line = words.front();
            for (size_t i = 1; i < words.size(); ++i) {
                std::string longer = line + " " + words[i];
                if (LineWidth(font, longer) <= key.wrapWidth) {
                    line = std::move(longer);
                } else {
                    lines.push_back(line);
                    // The space at the break is dropped. A single word wider than the limit is not
                    // split: it gets a line to itself and sticks out.
                    line = words[i];
                }
            }
            lines.push_back(line);
        }
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return lines;
}

int TextRenderer::LinesHeight(TTF_Font* font, size_t lines) {
    return TTF_FontLineSkip(font) * static_cast<int>(lines - 1) + TTF_FontHeight(font);
}

std::optional<int> TextRenderer::BlockHeight(const TextBlockKey& key) {
    if (key.text.empty() || key.pixelSize <= 0) return 0;
    std::lock_guard<std::mutex> lock(fonts_->mutex);
    TTF_Font* font = FontFor(*fonts_, key);
    if (!font) return std::nullopt;
    return LinesHeight(font, Layout(font, key).size());
}

SurfacePtr TextRenderer::RenderBlock(TTF_Font* font, const TextBlockKey& key) {
    std::vector<SurfacePtr> rendered;
    int width = 0;
    for (const std::string& line : Layout(font, key)) {
        // An empty line renders as nothing but still takes its height.
        SurfacePtr s;
        if (!line.empty())
            s.reset(TTF_RenderUTF8_Blended(font, line.c_str(), {255, 255, 255, 255}));
        if (s) width = std::max(width, s->w);
        rendered.push_back(std::move(s));
    }
    const int skip = TTF_FontLineSkip(font);
    const int height = LinesHeight(font, rendered.size());
    if (width <= 0 || height <= 0) return nullptr;
    SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kRenderPixelFormat));
    if (!block) return nullptr;
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    for (size_t i = 0; i < rendered.size(); ++i) {
        if (!rendered[i]) continue;
        SDL_Surface* line = rendered[i].get();
        int free = width - line->w;
        int x = key.align == HorizontalAlign::Left     ? 0
                : key.align == HorizontalAlign::Center ? free / 2
                                                       : free;
        SDL_Rect at{x, skip * static_cast<int>(i), line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, nullptr, block.get(), &at);
    }
    return block;
}

void TextRenderer::EvictToFit(size_t incomingBytes) {
    // Makes room before the new block is added, so that block can't be evicted itself. One larger
    // than the whole byte budget empties the cache and is still kept.
    while (!lru_.empty() && (lru_.size() + 1 > kMaxEntries || bytes_ + incomingBytes > kMaxBytes)) {
        const Entry& oldest = lru_.back();
        bytes_ -= static_cast<size_t>(oldest.width) * static_cast<size_t>(oldest.height) * 4;
        // The index entry goes first, since `oldest` refers to the list node that the next line
        // destroys.
        index_.erase(oldest.key);
        lru_.pop_back();
    }
}

void TextRenderer::Render(Fonts& fonts, const TextBlockKey& key, Rendered& into) {
    std::lock_guard<std::mutex> lock(fonts.mutex);
    TextBlockKey bounded = key;
    // Sizes above the limit are rendered at the limit and enlarged when drawn: twice the limit
    // gives a drawScale of 2.
    bounded.pixelSize = std::min(key.pixelSize, kMaxPixelSize);
    if (TTF_Font* font = FontFor(fonts, bounded)) {
        into.surface = RenderBlock(font, bounded);
        into.drawScale = static_cast<float>(key.pixelSize) / bounded.pixelSize;
        if (into.surface && key.outlineEighths > 0) {
            // The rim is as wide as asked on the screen, which the block is drawn at drawScale.
            const float width = static_cast<float>(key.outlineEighths) / 8 / into.drawScale;
            // An outline of 12 eighths is 1.5 pixels, so the padding is 2; at a drawScale of 2 it
            // is 0.75 here and the padding 1.
            into.padding = static_cast<int>(std::ceil(width));
            into.surface = WithRim(into.surface.get(), width, into.padding, key.letters, key.rim);
        }
    }
    // Set even when nothing was rendered, or Ready would keep waiting. The release pairs with the
    // acquire in Get and Ready, which makes the other fields visible before the flag.
    into.done.store(true, std::memory_order_release);
}

TextBlock TextRenderer::Get(const TextBlockKey& key) {
    if (key.text.empty() || key.pixelSize <= 0) return {};
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing moves the node without invalidating its iterator, so the index needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->block();
    }
    if (blank_.count(key)) return {};
    // What the painter rendered is taken when it is done; else it is rendered here.
    if (auto p = pending_.find(key); p != pending_.end()) {
        std::shared_ptr<Rendered> rendered = std::move(p->second);
        // An unfinished job is abandoned, not cancelled: it still owns its Rendered and writes
        // there harmlessly.
        pending_.erase(p);
        if (rendered->done.load(std::memory_order_acquire)) return Keep(key, *rendered);
    }
    Rendered here;
    Render(*fonts_, key, here);
    return Keep(key, here);
}

// True means there is nothing to wait for: the block is cached, known to be blank, finished, or
// can only be made by Get itself because no painter took the job.
bool TextRenderer::Ready(const TextBlockKey& key) {
    if (key.text.empty() || key.pixelSize <= 0 || !hasFont() || index_.count(key) ||
        blank_.count(key))
        return true;
    if (auto p = pending_.find(key); p != pending_.end())
        return p->second->done.load(std::memory_order_acquire);
    auto rendered = std::make_shared<Rendered>();
    // The job shares the faces and its block, whatever becomes of this renderer.
    if (!Painter::Post([fonts = fonts_, key, rendered] { Render(*fonts, key, *rendered); }))
        return true;
    pending_.emplace(key, std::move(rendered));
    return false;
}

TextBlock TextRenderer::Keep(const TextBlockKey& key, Rendered& rendered) {
    SurfacePtr surface = std::move(rendered.surface);
    if (!surface) {
        // The set of blanks is emptied when full; forgotten keys merely get rendered once more.
        if (blank_.size() >= kMaxEntries) blank_.clear();
        blank_.insert(key);
        return {};
    }
    TexturePtr texture;
    if (renderer_) {
        texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
        // A failed upload is not recorded as blank, so the next Get tries again.
        if (!texture) return {};
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    const int w = surface->w, h = surface->h;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    EvictToFit(bytes);
    const uint64_t id = NewTextureId();
    lru_.push_front({key, std::move(texture), renderer_ ? nullptr : std::move(surface), w, h,
                     rendered.drawScale, id, rendered.padding});
    index_[key] = lru_.begin();
    bytes_ += bytes;
    return lru_.front().block();
}

}  // namespace engine::sdl
