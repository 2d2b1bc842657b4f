#pragma once
// Pictures from files and downloads decoded by SDL_image: PNG and JPEG bytes into engine
// textures; anything else, anything broken and anything too big is refused with a reason.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Pictures.h"

namespace engine::sdl {

// The engine's limits on pictures, as the decoder applies them.
using engine::kMaxImageBytes;
using engine::kMaxImagePixels;
using engine::kMaxImageSide;

// SDL_image's decoding behind engine::DecodeImage (see InstallPainting in SdlPainting.h).
// The texture, or nullptr with the reason in `error`.
std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace engine::sdl
