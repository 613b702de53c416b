#pragma once

#include <optional>
#include <string>
#include <string_view>

// A NUL byte in a text file that a parser reads. JSON readers built on
// nlohmann's library take a NUL for the end of the input, so whatever follows
// one would be dropped without a word; they refuse such a text instead.
namespace tolva {

// The parse error for the first NUL byte of `text`, in the form of the JSON
// library's own: "parse error at line 2, column 5 (byte 13): NUL byte (U+0000)
// in the text"; none when `text` has no NUL.
std::optional<std::string> nulByteError(std::string_view text);

}  // namespace tolva
