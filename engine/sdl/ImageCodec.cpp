/*
 * Turns the bytes of a PNG or JPEG into a Texture, or returns null with a reason. DecodeImage
 * first reads the declared size from the raw header bytes, through PngSize and then JpegSize, and
 * compares it with the limits; only then does SDL_image decode, so an oversized picture is turned
 * away before memory is spent on its pixels. The decoded surface is converted to one pixel format
 * and copied out row by row.
 */
#include "engine/sdl/ImageCodec.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlLibraries.h"

namespace engine::sdl {

namespace {

struct Size {
    int width = 0, height = 0;
};

// The caller makes sure that at + bytes lies within b; four bytes are the most v can hold.
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The size a PNG declares in its header chunk.
std::optional<Size> PngSize(const std::vector<uint8_t>& b) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kHeader[] = {'I', 'H', 'D', 'R'};
    // Signature of 8 bytes, chunk length of 4, chunk name at 12, width at 16 and height at 20 make
    // 24; the size is tested first so that the comparisons stay inside b.
    if (b.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()) ||
        !std::equal(std::begin(kHeader), std::end(kHeader), b.begin() + 12))
        return std::nullopt;
    // A value above INT32_MAX is capped, as the cast could otherwise turn it negative.
    return Size{static_cast<int>(std::min<uint32_t>(BigEndian(b, 16, 4), INT32_MAX)),
                static_cast<int>(std::min<uint32_t>(BigEndian(b, 20, 4), INT32_MAX))};
}

// The size in a JPEG's first start-of-frame segment, walking the segments before it.
std::optional<Size> JpegSize(const std::vector<uint8_t>& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const size_t length = BigEndian(b, at + 2, 2);
        // Start-of-frame markers, leaving out the tables (C4, CC) and the reserved C8.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After the marker and length comes one byte of precision, then height at 5 and width
            // at 7, nine bytes in all.
            if (at + 9 > b.size()) return std::nullopt;
            return Size{static_cast<int>(BigEndian(b, at + 7, 2)),
                        static_cast<int>(BigEndian(b, at + 5, 2))};
        }
        if (length < 2) return std::nullopt;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

std::shared_ptr<Texture> Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.size() > kMaxImageBytes)
        return Refuse(error, "the picture's " + std::to_string(bytes.size()) +
                                 " bytes are more than " + std::to_string(kMaxImageBytes));
    std::optional<Size> declared = PngSize(bytes);
    if (!declared) declared = JpegSize(bytes);
    if (!declared) return Refuse(error, "not a PNG or JPEG picture");
    if (declared->width <= 0 || declared->height <= 0 || declared->width > kMaxImageSide ||
        declared->height > kMaxImageSide ||
        int64_t{declared->width} * declared->height > kMaxImagePixels)
        return Refuse(error, "the picture's size " + std::to_string(declared->width) + " x " +
                                 std::to_string(declared->height) + " is not accepted (at most " +
                                 std::to_string(kMaxImageSide) + " a side and " +
                                 std::to_string(kMaxImagePixels) + " pixels)");

    std::string missing;
    const SdlImageLibrary* image = SdlImageLibrary::Get(&missing);
    if (!image) return Refuse(error, "the picture could not be decoded: " + missing);
    // The stream reads bytes in place, and the 1 makes IMG_Load_RW close it even when decoding
    // fails.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr decoded(stream ? image->IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded)
        return Refuse(error, std::string("the picture could not be decoded: ") + IMG_GetError());
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), kEnginePixelFormat, 0));
    if (!rgba)
        return Refuse(error, std::string("the picture could not be converted: ") + SDL_GetError());

    auto texture = std::make_shared<Texture>();
    texture->width = rgba->w;
    texture->height = rgba->h;
    texture->pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        // Surface rows may be padded to pitch, while the texture's follow one another without a
        // gap.
        std::memcpy(texture->pixels.data() + static_cast<size_t>(y) * rgba->w, row,
                    static_cast<size_t>(rgba->w) * 4);
    }
    return texture;
}

}  // namespace engine::sdl
