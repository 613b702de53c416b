/*
 * Turns the text typed into the go-to-line bar into a line and byte column of the document.
 * `target` takes off one leading sign, splits the rest at the first colon and parses both sides. A
 * sign makes the number relative to the primary selection's line. A bad line number gives a target
 * that is not ok, while a bad column only falls back to the start of the line.
 */
#include "editor/find/go_to_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace {

// Decodes from both ends, so multi-byte spaces such as U+3000 are removed whole.
std::string_view trim(std::string_view s) {
    while (!s.empty()) {
        utf8::Decoded d = utf8::decode(s);
        if (!platform::unicode::isWhiteSpace(d.rune)) break;
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    while (!s.empty()) {
        utf8::Decoded d = utf8::decodeLast(s);
        if (!platform::unicode::isWhiteSpace(d.rune)) break;
        s.remove_suffix(static_cast<size_t>(d.size));
    }
    return s;
}

// A decimal integer with an optional sign; none when malformed or out of range.
std::optional<int64_t> parseInt(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // `target` has already taken one sign, so "--5" arrives as "-5" and is valid, while a third
    // sign fails.
    if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    uint64_t magnitude = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
    // The magnitude 2^63 fits only as INT64_MIN and is returned directly, since it has no positive
    // int64_t to negate.
    if (negative) return magnitude == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

// Byte offset of the character column within the line, capped at its length.
int64_t byteColumn(std::string_view line, int64_t chars) {
    size_t at = 0;
    for (int64_t i = 0; i < chars && at < line.size(); i++) {
        at += static_cast<size_t>(utf8::decode(line.substr(at)).size);
    }
    return static_cast<int64_t>(std::min(at, line.size()));
}

}  // namespace

LineTarget GoToLine::target(const rope::Text& doc, std::span<const Sel> sels) const {
    std::string_view s = trim(text);
    if (s.empty()) return {};
    const int64_t base = sels.empty() ? 0 : doc.LineOf(sels[primaryIndex(sels)].head);

    int sign = 0;
    if (s[0] == '+' || s[0] == '-') {
        sign = s[0] == '+' ? 1 : -1;
        s.remove_prefix(1);
    }
    std::string_view linePart = s;
    std::string_view colPart;
    bool hasCol = false;
    if (size_t colon = s.find(':'); colon != std::string_view::npos) {
        linePart = s.substr(0, colon);
        colPart = trim(s.substr(colon + 1));
        hasCol = true;
    }
    std::optional<int64_t> number = parseInt(trim(linePart));
    if (!number) return {};

    const int64_t last = doc.LineCount() - 1;
    // Bounding the number first keeps the arithmetic from overflowing without
    // changing the clamped result.
    const int64_t n = std::clamp<int64_t>(*number, -(last + 2), last + 2);
    const int64_t line = std::clamp<int64_t>(sign != 0 ? base + sign * n : n - 1, 0, last);

    int64_t chars = 0;
    if (hasCol) {
        std::optional<int64_t> c = parseInt(colPart);
        if (c && *c >= 1) chars = *c - 1;
    }
    return {line, byteColumn(doc.Line(line), chars), true};
}

}  // namespace tolva::editor
