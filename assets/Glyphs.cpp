#include "assets/Glyphs.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/Log.h"

namespace art {

namespace {

constexpr const char* kFiles[] = {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"};

}  // namespace

Fonts::Fonts(const std::vector<std::string>& folders) : folders_(folders) {
    std::string why;
    lettering_ = engine::MakeLettering(&why);
    if (!lettering_) engine::Log::Error("Card letters can't be drawn: " + why);
}

Fonts::~Fonts() = default;

Mask Fonts::Text(const std::string& text, FontFace face, int pixelSize) {
    const size_t i = static_cast<size_t>(face);
    if (!lettering_ || text.empty()) return {};
    if (!tried_[i]) {
        tried_[i] = true;
        for (const std::string& folder : folders_) {
            const std::string path = folder + "/" + kFiles[i];
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            fonts_[i] = lettering_->Open(path);
            if (fonts_[i]) break;
        }
        if (!fonts_[i])
            engine::Log::Warning(std::string("Art is drawn without letters: ") + kFiles[i] +
                                 " is missing (install fonts-dejavu-core)");
    }
    if (!fonts_[i]) return {};
    engine::Coverage drawn = fonts_[i]->Draw(text, pixelSize);
    if (drawn.width <= 0 || drawn.height <= 0) return {};
    Mask m;
    m.width = drawn.width;
    m.height = drawn.height;
    m.a = std::move(drawn.a);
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
