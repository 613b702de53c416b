/*
 * Wraps OpenSSL's one-shot digest and random generator, turning their failure codes into error
 * results. Random names are built in layers: tempSibling asks randomText for base32 characters,
 * and randomText draws bytes in blocks of 64. No state is kept between calls.
 */
#include "platform/crypto/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace tolva::platform::crypto {

Result<std::string> sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        return fail("SHA-256 is not available");
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so the byte 0xba becomes "ba".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// Bytes at or above the largest multiple of the alphabet's size are drawn
// again, so every character is equally likely.
Result<std::string> randomText(size_t length, std::string_view alphabet) {
    // An empty alphabet would divide by zero below, and one byte cannot index more than 256
    // characters.
    if (alphabet.empty() || alphabet.size() > 256) return fail("bad alphabet for random text");
    // For 36 characters, 256 % 36 is 4, so bytes from 252 up are dropped; for 32, none are.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    std::string out;
    out.reserve(length);
    std::array<unsigned char, 64> pool{};
    while (out.size() < length) {
        if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1)
            return fail("the system's random generator failed");
        for (unsigned char b : pool) {
            if (out.size() == length) break;
            if (b < limit) out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

// Only makes the name and creates no file. Staying in the target's folder normally keeps the later
// rename within one filesystem.
Result<std::filesystem::path> tempSibling(const std::filesystem::path& target) {
    auto name = randomText(26, kBase32);
    if (!name) return std::unexpected(name.error());
    return target.parent_path() / (".tolva-" + *name);
}

}  // namespace tolva::platform::crypto
