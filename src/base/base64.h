#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// Base64 with the standard alphabet (RFC 4648: A–Z, a–z, 0–9, "+", "/") and
// "=" padding, as keys, signatures and binary file contents are written.
namespace tolva {

// `bytes` encoded, padded to a multiple of four characters.
std::string base64Encode(std::string_view bytes);

// The bytes `text` encodes. Fails on a length that is not a multiple of four,
// a character outside the alphabet (white space included), padding anywhere
// but at the end, or bits left over in the last character.
Result<std::string> base64Decode(std::string_view text);

}  // namespace tolva
