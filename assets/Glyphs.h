#pragma once
// Letters for the art, rasterised from the DejaVu faces through the program's lettering
// (engine/Lettering.h) into coverage masks. A missing font is logged once per batch and leaves
// the letters out; the art around them is still made, so a broken font install never stops the
// game from starting.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assets/Raster.h"
#include "engine/Lettering.h"

namespace art {

enum class FontFace { SansBold, SerifBold };

class Fonts {
public:
    explicit Fonts(const std::vector<std::string>& folders = engine::DefaultFontFolders());
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The text's coverage, trimmed to its ink; empty when it cannot be drawn.
    Mask Text(const std::string& text, FontFace face, int pixelSize);
    // The same scaled so that its height is `capHeight` pixels.
    Mask TextOfHeight(const std::string& text, FontFace face, int capHeight);

private:
    std::vector<std::string> folders_;
    // Declared before the fonts: they close before the library stops.
    std::unique_ptr<engine::Lettering> lettering_;
    std::array<std::unique_ptr<engine::LetteringFont>, 2> fonts_{};
    std::array<bool, 2> tried_{};
};

}  // namespace art
