/*
 * Turns the first NUL of a text into a parse error, with line and column counted from 1 but the
 * byte offset from 0.
 */
#include "base/nul_byte.h"

#include <fmt/format.h>

#include <algorithm>

namespace tolva {

std::optional<std::string> nulByteError(std::string_view text) {
    const size_t at = text.find('\0');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view before = text.substr(0, at);
    const size_t line = static_cast<size_t>(std::ranges::count(before, '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    // With the last newline at byte 1 and the NUL at byte 11, the column is 10.
    const size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return fmt::format("parse error at line {}, column {} (byte {}): NUL byte (U+0000) in the text",
                       line, column, at);
}

}  // namespace tolva
