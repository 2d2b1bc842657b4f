#pragma once
// Pictures from files and downloads: PNG and JPEG bytes decoded into engine textures. The bytes
// may come from anywhere, so anything else, anything broken and anything too big to be a card
// back or a background is refused with a reason.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"

namespace engine::sdl {

// Larger pictures are refused before they are decoded.
constexpr int kMaxImageSide = 8192;

// The texture, or nullptr with the reason in `error`.
std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace engine::sdl
