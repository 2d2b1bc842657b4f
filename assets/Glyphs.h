#pragma once
// Letters for the art, rasterised from the DejaVu faces through SDL_ttf into coverage masks.
// A missing font is logged once per batch and leaves the letters out; the art around them is
// still made, so a broken font install never stops the game from starting.
#include <SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

#include "assets/Raster.h"
#include "engine/sdl/TextRenderer.h"

namespace art {

enum class FontFace { SansBold, SerifBold };

class Fonts {
public:
    explicit Fonts(const std::vector<std::string>& folders = engine::sdl::DefaultFontFolders());
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The ink of `text`, drawn `pixelSize` pixels to the em, trimmed; empty without the font.
    Mask Text(const std::string& text, FontFace face, int pixelSize);
    // As `Text`, scaled so its ink is exactly `capHeight` pixels tall.
    Mask TextOfHeight(const std::string& text, FontFace face, int capHeight);

private:
    std::vector<std::string> folders_;
    bool started_ = false;
    std::array<TTF_Font*, 2> fonts_{};
    std::array<bool, 2> tried_{};
};

}  // namespace art
