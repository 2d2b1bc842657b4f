// Our own SHA-256 and HMAC-SHA-256 against the published test vectors (FIPS 180-4 examples,
// RFC 4231) and against OpenSSL on inputs of every length around the block edges.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <string>

#include "engine/Hmac.h"

namespace {

std::string Hex(const engine::Sha256Digest& d) { return engine::HexOf(engine::DigestBytes(d)); }

TEST(Hmac, PublishedVectors) {
    EXPECT_EQ(Hex(engine::Sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(engine::Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(engine::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // RFC 4231 cases 1, 2 and 6 (a key longer than a block).
    EXPECT_EQ(Hex(engine::HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Hex(engine::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Hex(engine::HmacSha256(std::string(131, '\xaa'),
                                     "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(Hmac, AgreesWithOpenSslAcrossBlockEdges) {
    for (size_t keyLength : {0u, 1u, 32u, 64u, 65u, 200u})
        for (size_t length = 0; length < 300; ++length) {
            std::string key(keyLength, '\0'), message(length, '\0');
            for (size_t i = 0; i < keyLength; ++i) key[i] = static_cast<char>(i * 7 + 3);
            for (size_t i = 0; i < length; ++i) message[i] = static_cast<char>(i * 13 + keyLength);
            unsigned char theirs[32];
            unsigned int n = 0;
            HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                 reinterpret_cast<const unsigned char*>(message.data()), message.size(), theirs,
                 &n);
            ASSERT_EQ(engine::DigestBytes(engine::HmacSha256(key, message)),
                      std::string(reinterpret_cast<const char*>(theirs), n))
                << "key " << keyLength << ", message " << length;
        }
}

TEST(Hmac, SameDigestComparesWholeValues) {
    EXPECT_TRUE(engine::SameDigest("abc", "abc"));
    EXPECT_FALSE(engine::SameDigest("abc", "abd"));
    EXPECT_FALSE(engine::SameDigest("abc", "ab"));
}

}  // namespace
