#pragma once
// How tall a block of text lays out at a width, as the window draws it (wrapped at word
// boundaries, one line per '\n'). The engine only names the seam; the backend that draws text
// fills it (engine/sdl), and a program that draws no text leaves it empty. Letters are laid out
// in whole pixels, so a block is measured at the scale it is drawn at: the canvas's scale,
// which a match record keeps with the screen's size.
#include <optional>
#include <string>

namespace engine {

struct TextMeasureAsk {
    std::string text;
    int fontSize = 0;
    bool bold = false;
    float width = 0;  // canvas units; 0 never wraps
    float scale = 1;  // screen pixels a canvas unit
    bool operator==(const TextMeasureAsk&) const = default;
};

using TextMeasurer = std::optional<float> (*)(const TextMeasureAsk& ask);
// Set once by the program before anything is laid out.
void SetTextMeasurer(TextMeasurer measurer);
// The block's height in canvas units; nothing when no backend measures or it has no font.
std::optional<float> MeasureTextHeight(const TextMeasureAsk& ask);

}  // namespace engine
