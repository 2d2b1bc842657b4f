#pragma once
// Letters for art painted in code (card faces, badges): a font file's text drawn as coverage.
// The engine only names the seam; the window's backend fills it (engine/sdl), and a program that
// never paints letters (the services' replays) leaves it empty.
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Coverage from 0 to 1 a pixel, row by row.
struct Coverage {
    int width = 0, height = 0;
    std::vector<float> a;
};

// One font file opened for lettering.
class LetteringFont {
public:
    virtual ~LetteringFont() = default;
    // `text` at `pixelSize`; empty when it cannot be drawn.
    virtual Coverage Draw(const std::string& text, int pixelSize) = 0;
};

// A started font library; the fonts it opens must go before it does.
class Lettering {
public:
    virtual ~Lettering() = default;
    // Nullptr when the file does not open.
    virtual std::unique_ptr<LetteringFont> Open(const std::string& path) = 0;
};

using LetteringMaker = std::unique_ptr<Lettering> (*)(std::string* error);
// Set once by the program before anything is painted; painting threads read it.
void SetLetteringMaker(LetteringMaker maker);
// A started lettering, or nullptr with the reason.
std::unique_ptr<Lettering> MakeLettering(std::string* error);

// The folders searched for the DejaVu fonts, in order.
std::vector<std::string> DefaultFontFolders();

}  // namespace engine
