/*
 * Turns text into coverage masks with SDL_ttf, opening each face on its first use and keeping it
 * open until the destructor. TextOfHeight calls Text once or twice and resamples what is left
 * over. Failures give an empty mask, so callers can draw on without letters.
 */
#include "assets/Glyphs.h"

#include <cmath>
#include <filesystem>

#include "engine/Log.h"
#include "engine/sdl/SdlHandles.h"

namespace art {

namespace {

// Indexed by the numeric value of FontFace, so the order here must follow that enum.
constexpr const char* kFiles[] = {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"};
constexpr int kOpenSize = 64;

}  // namespace

Fonts::Fonts(const std::vector<std::string>& folders) : folders_(folders) {
    // SDL_ttf counts its starts, so this lives alongside the game's own text renderer.
    started_ = TTF_Init() == 0;
    if (!started_)
        engine::Log::Error(std::string("Card letters can't be drawn: SDL_ttf did not start: ") +
                           TTF_GetError());
}

// Fonts are closed before TTF_Quit, and only a successful TTF_Init is paired with a quit.
Fonts::~Fonts() {
    for (TTF_Font* f : fonts_)
        if (f) TTF_CloseFont(f);
    if (started_) TTF_Quit();
}

Mask Fonts::Text(const std::string& text, FontFace face, int pixelSize) {
    const size_t i = static_cast<size_t>(face);
    if (!started_ || text.empty()) return {};
    // Marked before the search, so a missing face costs one search and one warning, not one per
    // call.
    if (!tried_[i]) {
        tried_[i] = true;
        for (const std::string& folder : folders_) {
            const std::string path = folder + "/" + kFiles[i];
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            fonts_[i] = TTF_OpenFont(path.c_str(), kOpenSize);
            if (fonts_[i]) break;
        }
        if (!fonts_[i])
            engine::Log::Warning(std::string("Art is drawn without letters: ") + kFiles[i] +
                                 " is missing (install fonts-dejavu-core)");
    }
    TTF_Font* font = fonts_[i];
    // The open font is shared between calls, so its size is set each time and kOpenSize never
    // shows.
    if (!font || TTF_SetFontSize(font, pixelSize) != 0) return {};
    engine::sdl::SurfacePtr surface(
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) return {};
    engine::sdl::SurfacePtr argb(
        SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return {};
    Mask m(argb->w, argb->h);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch in bytes, since a surface may pad them beyond its width.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) m.at(x, y) = static_cast<float>(row[x] >> 24) / 255.0f;
    }
    return Trimmed(m);
}

Mask Fonts::TextOfHeight(const std::string& text, FontFace face, int capHeight) {
    // Drawn once to measure, then at the size that gives the height asked for; what rounding
    // leaves over is taken up by resampling.
    const Mask first = Text(text, face, capHeight * 4 / 3);
    if (first.empty()) return first;
    // For capHeight 30 the first size is 40; if that measures 29 high, 3600 / 3 / 29 gives 41.
    const int size = std::max(1, capHeight * capHeight * 4 / 3 / first.height);
    Mask m = size == capHeight * 4 / 3 ? first : Text(text, face, size);
    if (m.empty() || m.height == capHeight) return m;
    const float scale = static_cast<float>(capHeight) / m.height;
    return Resized(m, std::max(1, static_cast<int>(std::lround(m.width * scale))), capHeight);
}

}  // namespace art
