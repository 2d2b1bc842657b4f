#include "services/Png.h"

#include <png.h>

#include <bit>
#include <stdexcept>
#include <vector>

namespace services {

std::string EncodePng(const engine::Texture& t) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(t.width);
    image.height = static_cast<png_uint_32>(t.height);
    // Textures pack 0xRRGGBBAA in a word: in memory A, B, G, R on a little-endian machine.
    // libpng reads them in place, with no copy of a picture that may fill a screen.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_ABGR : PNG_FORMAT_RGBA;
    const std::vector<uint32_t>& pixels = t.Pixels();  // painted now if painted on first use
    if (pixels.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height))
        throw std::runtime_error("cannot encode a PNG: the picture's pixels are not its size");
    const void* data = pixels.data();
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, data, 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, data, 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    bytes.resize(size);
    return bytes;
}

}  // namespace services
