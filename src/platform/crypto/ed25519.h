#pragma once

#include <string_view>

// Ed25519 signature checks (OpenSSL). Any thread.
namespace tolva::platform::crypto {

inline constexpr size_t kEd25519PublicKeySize = 32;
inline constexpr size_t kEd25519SignatureSize = 64;

// Whether `signature` (64 bytes) is a valid Ed25519 signature of `message`
// by the holder of `publicKey` (32 raw bytes). Any malformed input, and any
// failure inside the library, is false: a check that cannot be made fails.
bool ed25519Verify(std::string_view publicKey, std::string_view message,
                   std::string_view signature);

}  // namespace tolva::platform::crypto
