#include "engine/sdl/SdlPainting.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "engine/Lettering.h"
#include "engine/Pictures.h"
#include "engine/TextMeasure.h"
#include "engine/sdl/ImageCodec.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

namespace {

constexpr int kOpenSize = 64;

class TtfFont final : public LetteringFont {
public:
    explicit TtfFont(TTF_Font* font) : font_(font) {}
    ~TtfFont() override { TTF_CloseFont(font_); }
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    Coverage Draw(const std::string& text, int pixelSize) override {
        if (TTF_SetFontSize(font_, pixelSize) != 0) return {};
        SurfacePtr surface(
            TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255}));
        if (!surface) return {};
        SurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) return {};
        Coverage c;
        c.width = argb->w;
        c.height = argb->h;
        c.a.assign(static_cast<size_t>(c.width) * c.height, 0.0f);
        for (int y = 0; y < argb->h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                  static_cast<ptrdiff_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; ++x)
                c.a[static_cast<size_t>(y) * c.width + x] =
                    static_cast<float>(row[x] >> 24) / 255.0f;
        }
        return c;
    }

private:
    TTF_Font* font_;
};

// SDL_ttf counts its starts, so this lives alongside the game's own text renderer.
class TtfLettering final : public Lettering {
public:
    TtfLettering() = default;
    ~TtfLettering() override { TTF_Quit(); }
    TtfLettering(const TtfLettering&) = delete;
    TtfLettering& operator=(const TtfLettering&) = delete;

    std::unique_ptr<LetteringFont> Open(const std::string& path) override {
        TTF_Font* font = TTF_OpenFont(path.c_str(), kOpenSize);
        return font ? std::make_unique<TtfFont>(font) : nullptr;
    }
};

std::unique_ptr<Lettering> StartTtf(std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf did not start: ") + TTF_GetError();
        return nullptr;
    }
    return std::make_unique<TtfLettering>();
}

// Laid out by a renderer of its own (no window, nothing cached), with the fonts the window draws
// with, from the key the scene renderer draws the text with; a size past what it renders is
// laid out smaller and stretched, as it is drawn.
// Its faces open when the painting is installed, before any painter thread draws: FreeType's
// library must not open a face while another thread draws with one.
TextRenderer& Measurer() {
    static TextRenderer measurer(nullptr, DefaultFontFolders());
    return measurer;
}
std::mutex measuring;

std::optional<float> MeasureWithTtf(const TextMeasureAsk& ask) {
    if (!(ask.scale > 0) || !std::isfinite(ask.scale)) return std::nullopt;
    std::lock_guard<std::mutex> lock(measuring);
    TextRenderer& measurer = Measurer();
    const int pixelSize = static_cast<int>(std::lround(ask.fontSize * ask.scale));
    if (pixelSize <= 0) return 0.0f;
    const int laidOut = std::min(pixelSize, TextRenderer::kMaxPixelSize);
    TextBlockKey key{ask.text, laidOut, ask.bold,
                     static_cast<int>(std::lround(std::max(ask.width, 0.0f) * ask.scale))};
    std::optional<int> pixels = measurer.BlockHeight(key);
    if (!pixels) return std::nullopt;
    return static_cast<float>(*pixels) * pixelSize / laidOut / ask.scale;
}

}  // namespace

void InstallPainting() {
    engine::SetImageDecoder(&DecodeImage);
    engine::SetLetteringMaker(&StartTtf);
    {
        std::lock_guard<std::mutex> lock(measuring);
        Measurer();
    }
    engine::SetTextMeasurer(&MeasureWithTtf);
}

}  // namespace engine::sdl
