#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/encoding/charset.h"

// Checked conversions between UTF-8 and the other charsets. Nothing is ever
// replaced or approximated: input a charset does not define, or a character
// it cannot represent, fails the call. Every call makes its own converters,
// so any number of threads may convert at once.
namespace tolva::platform::encoding {

// `bytes` in charset `c` as UTF-8. Fails at the first byte sequence `c` does
// not define, a truncated one at the end included. A byte-order mark is not
// special: U+FEFF at the start is kept as a character.
Result<std::string> decode(Charset c, std::string_view bytes);

// UTF-8 `text` in charset `c`. Fails when `text` is not valid UTF-8 or holds
// a character `c` has no exact mapping for.
Result<std::string> encode(Charset c, std::string_view text);

// Whether `encode(c, text)` succeeds and gives exactly `bytes`; compares as
// it goes, without building the whole encoding.
bool encodesTo(Charset c, std::string_view text, std::string_view bytes);

// Whether every byte string decodes in `c` to text that encodes back to the
// same bytes, so a decode needs no `encodesTo` check of the way back: the
// single-byte charsets, which give each of the 256 bytes a character of its
// own.
bool decodesExactly(Charset c);

// Whether `s` is valid UTF-8: no truncated or overlong sequences, no
// surrogates, nothing past U+10FFFF. An empty string is.
bool isUtf8(std::string_view s);

}  // namespace tolva::platform::encoding
