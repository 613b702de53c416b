#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolva::diff::detail {

// `s` in double quotes with backslash escapes, control bytes and invalid
// UTF-8 escaped, as error texts show a patch line.
std::string quoted(std::string_view s);

// The value of a quoted literal: a double-quoted string with C, octal,
// hexadecimal and Unicode escapes, a back-quoted raw string, or one character
// in single quotes. Nothing when `s` is not exactly one such literal.
std::optional<std::string> unquoteLiteral(std::string_view s);

// Length of the double-quoted literal that starts `s`, closing quote
// included; nothing when it does not close or holds a bad escape.
std::optional<size_t> quotedLength(std::string_view s);

}  // namespace tolva::diff::detail
