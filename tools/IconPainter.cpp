// cardivo_icon_painter: writes the game's icon (assets/AppIcon) as PNG files, one per size, for
// the desktop's icon theme. Usage: cardivo_icon_painter OUT_FOLDER NAME SIZE...
// Writes OUT_FOLDER/SIZExSIZE/apps/NAME.png.
#include <png.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AppIcon.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: cardivo_icon_painter OUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string text = argv[i];
        int size = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), size);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || size < 16 || size > 1024) {
            std::fprintf(stderr, "cardivo_icon_painter: not a size from 16 to 1024: %s\n",
                         text.c_str());
            return 2;
        }
        const art::Canvas icon = art::PaintAppIcon(size);
        // Canvas pixels pack 0xRRGGBBAA in a word; PNG wants the bytes in that order.
        std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t p = icon.at(x, y);
                png_byte* o = &rgba[(static_cast<size_t>(y) * size + x) * 4];
                o[0] = static_cast<png_byte>(p >> 24);
                o[1] = static_cast<png_byte>(p >> 16);
                o[2] = static_cast<png_byte>(p >> 8);
                o[3] = static_cast<png_byte>(p);
            }
        const std::filesystem::path folder =
            out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string file = (folder / (name + ".png")).string();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size);
        image.height = static_cast<png_uint_32>(size);
        image.format = PNG_FORMAT_RGBA;
        if (ec || !png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
            std::fprintf(stderr, "cardivo_icon_painter: cannot write %s: %s\n", file.c_str(),
                         ec ? ec.message().c_str() : image.message);
            return 1;
        }
    }
    return 0;
}
