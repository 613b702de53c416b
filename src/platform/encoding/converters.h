#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/function_ref.h"
#include "platform/encoding/charset.h"

// The two kinds of converter behind codec.h.
namespace tolva::platform::encoding::detail {

// Receives the output of an encoding in pieces; returns false to stop early.
using PieceSink = FunctionRef<bool(std::string_view)>;

// Single-byte charsets: tables of our own.
std::string decodeSingleByte(Charset c, std::string_view bytes);
// Hands the encoding to `sink` in pieces; fails at a character without a byte
// and reports a stop asked for by the sink as success.
Result<void> encodeSingleByte(Charset c, std::string_view text, PieceSink sink);

// Multi-byte and UTF-16 charsets: ICU converters with stop callbacks.
Result<std::string> decodeIcu(Charset c, std::string_view bytes);
Result<void> encodeIcu(Charset c, std::string_view text, PieceSink sink);

}  // namespace tolva::platform::encoding::detail
