#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/utf8.h"

namespace tolva::rope {

// The counts of a piece of text. An invalid UTF-8 byte is one rune of one unit.
struct Summary {
    int64_t Bytes = 0;
    int64_t Runes = 0;
    int64_t Units = 0;  // UTF-16 code units
    int64_t Lines = 0;  // "\n" bytes

    Summary add(const Summary& o) const {
        return {Bytes + o.Bytes, Runes + o.Runes, Units + o.Units, Lines + o.Lines};
    }
    Summary minus(const Summary& o) const {
        return {Bytes - o.Bytes, Runes - o.Runes, Units - o.Units, Lines - o.Lines};
    }
    bool operator==(const Summary&) const = default;
};

Summary Summarize(std::string_view s);

namespace detail {

// The counts of a string, and whether it is well-formed UTF-8 (no byte counted
// as an invalid one).
struct Scanned {
    Summary sum;
    bool wellFormed = true;
};
Scanned scan(std::string_view s);
// The same, decoded a rune at a time.
Scanned decodeScan(std::string_view s);

// The "\n" bytes of short ASCII text (at most 16 bytes, all below 0x80), whose
// every byte is one rune of one unit; none for other text. Most edits insert
// or remove a few ASCII bytes: inline, they cost no call.
inline std::optional<int64_t> shortAsciiLines(std::string_view s) {
    if (s.size() > 16) return std::nullopt;
    int64_t lines = 0;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        lines += c == '\n';
    }
    return lines;
}

// Whether the counts of x + y are those of x plus those of y: true unless y
// starts with a continuation byte, which the join may attach to a rune of x.
// (No valid sequence spans a byte that is not a continuation byte, so both
// sides decode alone as they do together.)
inline bool additiveAt(std::string_view y) {
    return y.empty() || utf8::isRuneStart(static_cast<unsigned char>(y[0]));
}

}  // namespace detail

}  // namespace tolva::rope
