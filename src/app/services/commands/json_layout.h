#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// Checking JSON text (RFC 8259) and laying it out again, indented or
// minified. Tokens (strings, numbers, literals) are copied byte for byte, so
// nothing is re-serialised. Nesting is walked with an explicit stack, never
// by recursion. Pure: any thread.
namespace tolva::app {

// The output past which laying out gives up: indenting grows with the square
// of the nesting depth.
inline constexpr size_t kMaxJsonOutput = size_t(256) << 20;

struct JsonLayout {
    // No insignificant white space at all; else one element per line.
    bool minify = false;
    // One level of indentation.
    std::string_view unit = "    ";
    // What every line after the first begins with.
    std::string_view prefix;
    // The largest output; more fails with `tooLarge`.
    size_t maxBytes = kMaxJsonOutput;
};

enum class JsonFaultKind : uint8_t {
    // A byte that cannot come where it is (`at` is its offset).
    invalid,
    // The text ends before the value does.
    incomplete,
    // The output would exceed `maxBytes`.
    tooLarge,
};

struct JsonFault {
    JsonFaultKind kind = JsonFaultKind::invalid;
    // The offset of the invalid byte in the text; the text's length otherwise.
    int64_t at = 0;
};

// `text` (one JSON value, white space allowed around it) laid out as asked:
// indented, each element of an object or array on a line of its own, nested
// ones one unit deeper, one space after a colon, "{}" and "[]" kept empty;
// minified, no white space between tokens. The first fault ends the walk.
std::expected<std::string, JsonFault> layoutJson(std::string_view text, const JsonLayout& how);

// The character starting at `at` of `text` as written inside a quoted
// literal: control characters, quotes and backslashes escaped ("\n",
// "\u0001"), a byte that begins no UTF-8 character as "\xNN".
std::string quotedCharAt(std::string_view text, int64_t at);

}  // namespace tolva::app
