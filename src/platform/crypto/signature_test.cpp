/*
 * Checks the SHA-256 hasher and the Ed25519 verifier against known answers and against inputs that
 * must be refused. The hasher is fed random data in random pieces and compared with the one-call
 * digest of the same data. The verifier first gets a published vector, written as hex and turned
 * into raw bytes, then signatures made by freshly built test keys, each refused case differing
 * from the accepted one in a single argument.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/random_testing.h"
#include "platform/crypto/crypto.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/ed25519_testing.h"
#include "platform/crypto/sha256.h"

namespace tolva::platform::crypto {
namespace {

// Takes two digits at a time, so "d75a" becomes the bytes D7 5A. An odd last digit is dropped, and
// std::stoi throws on a pair that doesn't start with a hex digit.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string toHex(const Sha256Digest& digest) {
    std::string out;
    // The 02 keeps the leading zero, so byte 0x0A gives "0a" and the text stays two digits per
    // byte.
    for (uint8_t b : digest)
        out += fmt::format("{:02x}", b);
    return out;
}

// Data fed in random pieces digests as the whole does.
TEST(Sha256Test, PiecesDigestLikeTheWhole) {
    for (uint64_t seed : tolva::testing::seeds(1, 50)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string data(static_cast<size_t>(rng.below(5000)), '\0');
        for (char& c : data)
            c = static_cast<char>(rng.below(256));
        Sha256 sha;
        for (size_t at = 0; at < data.size();) {
            // The draw is capped at what is left, so the last piece ends exactly at the end of the
            // data. A draw of 0 feeds an empty piece and leaves the position where it was.
            size_t n = std::min<size_t>(data.size() - at, static_cast<size_t>(rng.below(300)));
            ASSERT_TRUE(sha.update(std::string_view(data).substr(at, n)));
            at += n;
        }
        auto digest = sha.finish();
        ASSERT_TRUE(digest);
        EXPECT_EQ(toHex(*digest), sha256Hex(data).value());
        // Finishing starts over.
        EXPECT_EQ(toHex(sha.finish().value()), sha256Hex("").value());
    }
}

// RFC 8032, test 1: the empty message.
TEST(Ed25519Test, KnownVector) {
    const std::string key =
        fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const std::string signature = fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
        "1cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(ed25519Verify(key, "", signature));
    EXPECT_FALSE(ed25519Verify(key, "x", signature));
}

TEST(Ed25519Test, OnlyTheSignersKeyAndExactMessagePass) {
    crypto::testing::Ed25519TestKey signer, other;
    ASSERT_TRUE(signer.valid() && other.valid());
    const std::string message = "the digest of an archive, 32 bytes";
    const std::string signature = signer.sign(message);
    // The cases below rely on this length: one flips byte 40, another cuts the signature to 63
    // bytes, one short.
    ASSERT_EQ(signature.size(), kEd25519SignatureSize);
    EXPECT_TRUE(ed25519Verify(signer.publicKey(), message, signature));

    std::string flippedMessage = message, flippedSignature = signature;
    // Flips a single bit: the space at index 3 (0x20) becomes "!" (0x21), and the length stays the
    // same.
    flippedMessage[3] ^= 1;
    flippedSignature[40] ^= 0x10;
    struct Case {
        const char* what;
        std::string key, message, signature;
    };
    const Case refused[] = {
        {"other key", other.publicKey(), message, signature},
        {"changed message", signer.publicKey(), flippedMessage, signature},
        {"changed signature", signer.publicKey(), message, flippedSignature},
        {"short signature", signer.publicKey(), message, signature.substr(0, 63)},
        {"long key", signer.publicKey() + "x", message, signature},
        {"empty key", "", message, signature},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(ed25519Verify(c.key, c.message, c.signature)) << c.what;
}

}  // namespace
}  // namespace tolva::platform::crypto
