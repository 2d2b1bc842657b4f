/*
 * Checks the image decoder with pictures encoded in memory by SDL_image, so no picture files are
 * needed. Good PNG and JPEG data must come back with the right pixels. Damaged copies must return
 * null together with a reason, and the wording of that reason shows which stage refused them: the
 * format check, the declared size or the decoder itself.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/sdl/ImageCodec.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TextureCache.h"
#include "tests/sdl/SdlTestSupport.h"

using engine::sdl::DecodeImage;

namespace {

// Encodes a texture in memory through SDL_image (into a buffer ample for these small pictures).
std::vector<uint8_t> Encode(const engine::Texture& texture, bool jpeg) {
    // The surface must outlive the save call below, which reads its pixels.
    engine::sdl::SurfacePtr surface = engine::sdl::SurfaceFromTexture(texture);
    EXPECT_NE(surface, nullptr);
    std::vector<uint8_t> buffer(1 << 20);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 after the stream tells SDL_image not to close it, because the position is still needed
    // afterwards. 95 is the JPEG quality, high enough to keep flat colours close.
    int rc =
        jpeg ? IMG_SaveJPG_RW(surface.get(), out, 0, 95) : IMG_SavePNG_RW(surface.get(), out, 0);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    // The stream position after saving is the encoded length. It has to be read before the stream
    // is closed, and the buffer is cut to it so that no padding follows the picture.
    buffer.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    return buffer;
}

TEST(SdlImage, PngRoundTripKeepsEveryPixelAndItsAlpha) {
    // Pixels are 0xRRGGBBAA, so these two colours have alpha 0x44 and 0x80. Partial alpha would
    // expose a decoder that drops it or multiplies it into the colour.
    auto source = sdltest::TwoTone(6, 4, 0x11223344, 0xFFEE0080);
    source->pixels[0] = 0x00000000;  // fully transparent corner
    std::string error;
    auto decoded = DecodeImage(Encode(*source, false), &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->pixels, source->pixels);
}

TEST(SdlImage, JpegDecodesToNearlyTheSameColours) {
    auto source = sdltest::TwoTone(32, 16, 0xC02020FF, 0x2040E0FF);
    std::string error;
    auto decoded = DecodeImage(Encode(*source, true), &error);
    ASSERT_NE(decoded, nullptr) << error;
    ASSERT_EQ(decoded->width, 32);
    // JPEG is lossy, so each channel may be off by up to 12 of 255. The channels are compared one
    // by one, since a difference of whole pixel values would let a small change in red outweigh
    // everything else.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {24, 16, 8, 0})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 12)
                return false;
        return true;
    };
    // Row 8 at columns 4 and 28 of 32 lies well inside each half, away from the middle edge where
    // JPEG smears the colours.
    EXPECT_TRUE(near(decoded->pixels[8 * 32 + 4], 0xC02020FF));
    EXPECT_TRUE(near(decoded->pixels[8 * 32 + 28], 0x2040E0FF));
}

TEST(SdlImage, BadBytesAreRefusedWithAReason) {
    const std::vector<uint8_t> png =
        Encode(*sdltest::TwoTone(64, 64, 0xFF0000FF, 0x00FF00FF), false);
    // The first half still holds the signature and the size, so the failure has to come from the
    // decoder.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> huge = png;  // a header that claims 100000 x 100000 pixels
    // A PNG stores its width at byte 16 and its height at byte 20, each as four bytes with the
    // highest first: 0x000186A0 is 100000.
    for (size_t at : {16u, 20u}) {
        huge[at] = 0x00, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;
    }
    std::vector<uint8_t> corrupt = png;  // image data scrambled after a good header
    // The header chunk ends at byte 33 and the closing chunk takes the last 12 bytes, so both stay
    // intact. XOR with a nonzero value changes every byte in between.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;
    const std::vector<uint8_t> jpegStart{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF};
    const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    for (const Case& c : {Case{"empty", {}, "not a PNG or JPEG"},
                          Case{"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
                          Case{"gif", gif, "not a PNG or JPEG"},
                          Case{"truncated png", truncated, "could not be decoded"},
                          Case{"corrupt png", corrupt, "could not be decoded"},
                          Case{"huge png", huge, "100000 x 100000"},
                          Case{"jpeg with no frame", jpegStart, "not a PNG or JPEG"}}) {
        std::string error;
        EXPECT_EQ(DecodeImage(c.bytes, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// What a header declares is checked before anything is decoded; a picture within the bounds
// goes on to the decoder (which here finds the patched header wrong).
TEST(SdlImage, PicturesAreBoundedByTheirSidesPixelsAndBytesBeforeDecoding) {
    const std::vector<uint8_t> png =
        Encode(*sdltest::TwoTone(16, 16, 0xFF0000FF, 0x00FF00FF), false);
    // Overwrites only the declared size and leaves the header's checksum as it was. A size that is
    // accepted therefore still fails, but later and with the decoder's reason, which is how the
    // cases below tell the two apart.
    auto declaring = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
            b[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        return b;
    };
    struct Case {
        uint32_t width, height;
        const char* reason;
    };
    // The limits are tested separately: 4097 x 1 breaks only the side limit, while 4096 x 2048 has
    // allowed sides but exceeds the 3840 * 2160 = 8294400 pixels. The limit is on the product, so
    // 2160 x 3840 passes just as 3840 x 2160 does.
    const Case cases[] = {
        {8192, 8192, "8192 x 8192 is not accepted (at most 4096 a side and 8294400 pixels)"},
        {4097, 1, "4097 x 1 is not accepted"},
        {1, 4097, "1 x 4097 is not accepted"},
        {4096, 2048, "4096 x 2048 is not accepted"},  // 8388608 pixels
        {0, 16, "0 x 16 is not accepted"},
        {3840, 2160, "could not be decoded"},  // the 4K bound itself passes
        {2160, 3840, "could not be decoded"},
        {1080, 1920, "could not be decoded"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeImage(declaring(c.width, c.height), &error), nullptr) << c.width;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.width << " x " << c.height
                                                          << ": " << error;
    }
    std::vector<uint8_t> bulky = png;
    // The added zeros come after a complete 16 x 16 picture, so nothing but the byte count can
    // refuse it. The limit is 32 * 1024 * 1024 = 33554432 bytes, and this is one more.
    bulky.resize(engine::sdl::kMaxImageBytes + 1);
    std::string error;
    EXPECT_EQ(DecodeImage(bulky, &error), nullptr);
    EXPECT_EQ(error, "the picture's 33554433 bytes are more than 33554432");
}

}  // namespace
