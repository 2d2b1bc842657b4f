#pragma once
// Pictures from files and downloads: PNG and JPEG bytes decoded into engine textures. The bytes
// may come from anywhere, so anything else, anything broken and anything too big to be a card
// back or a background is refused with a reason. The decoding itself is the window's backend's
// (engine/sdl); a program without one refuses every picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"

namespace engine {

// Larger pictures are refused before they are decoded: the largest the game shows is a
// 1080 x 1920 background, and a 4K picture (3840 x 2160) is as far as we go. Without a bound a
// small file that declares 8192 x 8192 would cost close to a gigabyte to decode.
constexpr int kMaxImageSide = 4096;
constexpr int64_t kMaxImagePixels = 3840 * 2160;
constexpr size_t kMaxImageBytes = 32u << 20;

using ImageDecoder = std::shared_ptr<Texture> (*)(const std::vector<uint8_t>& bytes,
                                                  std::string* error);
// Set once by the program; downloads are checked on worker threads, which read it.
void SetImageDecoder(ImageDecoder decoder);
// The texture, or nullptr with the reason in `error`.
std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace engine
