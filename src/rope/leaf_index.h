#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Counts at fixed marks inside a leaf, so that a lookup scans one stretch
// between two marks. Why: README.md, "Leaf marks".
namespace tolva::rope::detail {

inline constexpr size_t kStretch = 256;
// Marks at kStretch, 2 * kStretch, ...: enough for the largest leaf.
inline constexpr size_t kMarks = 16;

struct LeafIndex {
    // Of the bytes before mark i + 1, at (i + 1) * kStretch: the "\n" bytes,
    // and the UTF-16 units by byte class (a continuation byte 0, a lead byte
    // of 0xF0 or more 2, any other 1), which are the units when the leaf is
    // well-formed.
    uint16_t lines[kMarks];
    uint16_t units[kMarks];
};

// The "\n" bytes and the units by byte class of some bytes, as marks count them.
struct MarkCounts {
    int64_t lines = 0;
    int64_t units = 0;

    MarkCounts operator+(const MarkCounts& o) const { return {lines + o.lines, units + o.units}; }
    MarkCounts operator-(const MarkCounts& o) const { return {lines - o.lines, units - o.units}; }
};

MarkCounts markCounts(std::string_view s);

// Whether a leaf created with that many bytes carries an index.
inline bool indexed(size_t bytes) {
    return bytes > kStretch;
}

// The marks of `text` (at most kMarks * kStretch + kStretch - 1 bytes). With
// `ascii` every byte is known to be below 0x80.
void buildIndex(LeafIndex& index, std::string_view text, bool ascii);

// The index of `text` with bytes [a, b) replaced by `s`, from the index of
// `text`: for a small edit each mark past it moves by a few bytes.
LeafIndex editedIndex(const LeafIndex& index, std::string_view text, size_t a, size_t b,
                      std::string_view s);

// The stretch [begin, end) between two neighbouring marks (or the leaf's ends)
// and the counts of the bytes before each end.
struct Stretch {
    size_t begin = 0;
    size_t end = 0;
    int64_t linesBefore = 0;
    int64_t unitsBefore = 0;
    int64_t linesToEnd = 0;
    int64_t unitsToEnd = 0;
};

// Finds stretches in a leaf of `bytes` bytes holding `lines` "\n" bytes and
// `units` units by byte class.
class Marks {
public:
    Marks(const LeafIndex& index, size_t bytes, int64_t lines, int64_t units)
        : index_(index),
          count_(bytes / kStretch < kMarks ? bytes / kStretch : kMarks),
          bytes_(bytes),
          lines_(lines),
          units_(units) {}

    // The stretch holding byte offset `at` (0 <= at <= bytes).
    Stretch atByte(size_t at) const {
        return stretch(at / kStretch < count_ ? at / kStretch : count_);
    }

    // The stretch that holds the n-th "\n" (1 <= n <= lines).
    Stretch ofLine(int64_t n) const {
        size_t m = 0;
        for (size_t i = 0; i < count_; ++i)
            m += index_.lines[i] < n;
        return stretch(m);
    }

    // The last stretch whose start is at most `budget` units into the leaf.
    Stretch ofUnits(int64_t budget) const {
        size_t m = 0;
        for (size_t i = 0; i < count_; ++i)
            m += index_.units[i] <= budget;
        return stretch(m);
    }

private:
    Stretch stretch(size_t m) const {
        Stretch s;
        s.begin = m * kStretch;
        if (m > 0) {
            s.linesBefore = index_.lines[m - 1];
            s.unitsBefore = index_.units[m - 1];
        }
        if (m < count_) {
            s.end = (m + 1) * kStretch;
            s.linesToEnd = index_.lines[m];
            s.unitsToEnd = index_.units[m];
        } else {
            s.end = bytes_;
            s.linesToEnd = lines_;
            s.unitsToEnd = units_;
        }
        return s;
    }

    const LeafIndex& index_;
    size_t count_;
    size_t bytes_;
    int64_t lines_;
    int64_t units_;
};

}  // namespace tolva::rope::detail
