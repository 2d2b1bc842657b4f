#pragma once
// Pictures to PNG files, for the file store.
#include <string>

#include "engine/Assets.h"

namespace services {

// The texture as PNG bytes (8-bit RGBA). Throws std::runtime_error when encoding fails.
std::string EncodePng(const engine::Texture& texture);

}  // namespace services
