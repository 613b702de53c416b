#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "base/base64.h"
#include "platform/crypto/ed25519_testing.h"
#include "platform/crypto/sha256.h"

// Releases signed in a test with a key made on the spot.
namespace tolva::app::update::testing {

// The base64 signature of the SHA-256 digest of `archive`, as the release
// process writes it into the manifest.
inline std::string signArchive(const platform::crypto::testing::Ed25519TestKey& key,
                               std::string_view archive) {
    platform::crypto::Sha256 sha;
    (void)sha.update(archive);
    const auto digest = sha.finish().value();
    return base64Encode(
        key.sign(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())));
}

inline std::string manifestJson(std::string_view version, std::string_view url, size_t size,
                                std::string_view signature) {
    return fmt::format(
        R"({{"version":"{}","notes":"Faster.","date":"2026-03-01T12:00:00Z","url":"{}",)"
        R"("size":{},"signature":"{}"}})",
        version, url, size, signature);
}

}  // namespace tolva::app::update::testing
