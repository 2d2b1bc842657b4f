#pragma once
// Base64 (RFC 4648, with padding): bytes carried inside JSON text.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string EncodeBase64(std::string_view bytes);
// None for anything that is not canonical base64 (a stray character, wrong padding).
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace engine
