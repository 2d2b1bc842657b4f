#include "services/Tokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace services {
namespace {

std::string Hex(const unsigned char* bytes, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // High half first: byte 0x3f becomes "3f".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string NewToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a token");
    return Hex(bytes, sizeof bytes);
}

std::string TokenHash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Fetched once: EVP_sha256() makes OpenSSL look the implementation up again on every
    // digest, behind a lock that every request thread then queues on.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    if (!sha256 ||
        EVP_Digest(token.data(), token.size(), digest, &length, sha256, nullptr) != 1)
        throw std::runtime_error("cannot hash a token");
    return Hex(digest, length);
}

}  // namespace services
