#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104) of our own: the game seals its tournament
// match records with them on every build it has, the WebAssembly one included, where no system
// crypto library is at hand. Small inputs only (a record is a few kB): nothing is streamed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
// Equal in a time that does not depend on where they first differ.
bool SameDigest(std::string_view a, std::string_view b);
std::string DigestBytes(const Sha256Digest& digest);
std::string HexOf(std::string_view bytes);

}  // namespace engine
