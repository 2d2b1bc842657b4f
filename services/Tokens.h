#pragma once
// Player tokens: 32 random bytes in hex, handed to the player once. The services keep only a
// SHA-256 of each, so a copy of the database gives nobody a working token.
#include <string>

namespace services {

std::string NewToken();
std::string TokenHash(const std::string& token);

}  // namespace services
