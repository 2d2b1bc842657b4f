#pragma once
// How tall a block of text lays out at a width, as the window draws it (wrapped at word
// boundaries, one line per '\n'). The engine only names the seam; the backend that draws text
// fills it (engine/sdl), and a program that draws no text leaves it empty. Measured in canvas
// units at the canvas's own scale, so the answer is the same for any window size and a match
// replays the same wherever it is shown.
#include <optional>
#include <string>

namespace engine {

struct TextMeasureAsk {
    std::string text;
    int fontSize = 0;
    bool bold = false;
    float width = 0;  // canvas units; 0 never wraps
    bool operator==(const TextMeasureAsk&) const = default;
};

using TextMeasurer = std::optional<float> (*)(const TextMeasureAsk& ask);
// Set once by the program before anything is laid out.
void SetTextMeasurer(TextMeasurer measurer);
// The block's height in canvas units; nothing when no backend measures or it has no font.
std::optional<float> MeasureTextHeight(const TextMeasureAsk& ask);

}  // namespace engine
