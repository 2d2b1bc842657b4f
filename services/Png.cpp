/*
 * Encodes a texture as PNG in memory through libpng's simplified API. The pixels are unpacked into
 * bytes, one call measures the output and a second one writes it.
 */
#include "services/Png.h"

#include <png.h>

#include <stdexcept>
#include <vector>

namespace services {

std::string EncodePng(const engine::Texture& t) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(t.width);
    image.height = static_cast<png_uint_32>(t.height);
    image.format = PNG_FORMAT_RGBA;
    // Textures pack 0xRRGGBBAA in a word; PNG wants the bytes in that order.
    const std::vector<uint32_t>& pixels = t.Pixels();  // painted now if painted on first use
    // libpng reads width * height * 4 bytes from this buffer, so the texture must hold exactly
    // that many pixels. The word 0x11223344 becomes the bytes 11 22 33 44 on any byte order.
    std::vector<png_byte> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        rgba[4 * i] = static_cast<png_byte>(p >> 24);
        rgba[4 * i + 1] = static_cast<png_byte>(p >> 16);
        rgba[4 * i + 2] = static_cast<png_byte>(p >> 8);
        rgba[4 * i + 3] = static_cast<png_byte>(p);
    }
    png_alloc_size_t size = 0;
    // With no output buffer this call only sets size. The row stride of 0 means tightly packed
    // rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG: ") + image.message);
    // size now holds the bytes really written, so any surplus is cut off.
    bytes.resize(size);
    return bytes;
}

}  // namespace services
