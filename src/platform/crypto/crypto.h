#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

// Digests and secret-quality random text (OpenSSL). Any thread.
namespace tolva::platform::crypto {

inline constexpr std::string_view kLowerAlphanumeric = "abcdefghijklmnopqrstuvwxyz0123456789";
// The base32 alphabet (RFC 4648): A to Z and 2 to 7.
inline constexpr std::string_view kBase32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
Result<std::string> sha256Hex(std::string_view bytes);

// `length` characters drawn uniformly and independently from `alphabet`
// (1 to 256 distinct bytes) by the system's cryptographic generator.
Result<std::string> randomText(size_t length, std::string_view alphabet = kLowerAlphanumeric);

// A fresh name beside `target` for writing a file that then replaces it:
// the target's folder joined with ".tolva-" and 26 base32 characters.
Result<std::filesystem::path> tempSibling(const std::filesystem::path& target);

}  // namespace tolva::platform::crypto
