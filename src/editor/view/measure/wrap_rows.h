#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/function_ref.h"

namespace tolva::editor {

// The row count of every line under soft wrap, and the extra rows above any
// line in logarithmic time. A line keeps one byte; the few lines of 254
// extra rows or more keep 32 bits beside, and sums are 64-bit, so a line of
// millions of rows counts what it is laid out as while a 1 GiB file of short
// lines pays about a byte per line (README.md). A line not measured yet
// counts the guess the counts were reset with, so far lines stand about
// where they will once measured.
class WrapRows {
public:
    static constexpr uint32_t kMaxExtra = 0xFFFFFFFE;
    // Lines per summed block of the tree.
    static constexpr int64_t kBlockLines = 64;

    // Every line of `lines` unmeasured when `on`, each counting `guess`
    // extra rows until it is measured; nothing kept when off.
    void reset(int64_t lines, bool on, int64_t guess = 0);
    // Records a line's row count (at least one row). Ignored when off or
    // outside the lines.
    void set(int64_t line, int64_t rows);
    // The extra rows of the lines before `line` (all lines past the end);
    // unmeasured lines count the guess. 0 when off.
    int64_t before(int64_t line);
    // Replaces `removed` lines at `at` by `inserted` unmeasured ones.
    void splice(int64_t at, int64_t removed, int64_t inserted);
    // Makes the measured counts of lines [a, b] unmeasured again.
    void forget(int64_t a, int64_t b);

    bool on() const { return on_; }
    int64_t lines() const { return static_cast<int64_t>(extra_.size()); }
    // Lines whose count is measured.
    int64_t known() const { return known_; }
    bool measured(int64_t line) const;
    // Extra rows of one line, the guess when unmeasured; 0 when off or
    // outside.
    int64_t extra(int64_t line) const;
    // What an unmeasured line counts.
    int64_t guess() const { return guess_; }
    // Grows with every change of a count.
    uint64_t version() const { return version_; }
    // Bytes kept per line of short rows: its byte and its share of a block sum.
    static constexpr double kBytesPerLine = 1 + double(sizeof(int64_t)) / double(kBlockLines);

private:
    // A line's byte: the extra rows below `kBig`, else one of these.
    static constexpr uint8_t kUnmeasured = 0xFF;
    static constexpr uint8_t kBig = 0xFE;

    void build();
    // Makes the tree of the block sums `sum(k)` (block k, 0-based).
    void buildFrom(FunctionRef<int64_t(int64_t block)> sum);
    // Stores `value` (extra rows, or -1 for unmeasured) for `line`; returns
    // the old one the same way.
    int64_t store(int64_t line, int64_t value);
    // The extra rows of lines [a, b) of one block, unmeasured ones the guess.
    int64_t sumOf(int64_t a, int64_t b) const;
    // Adds `delta` to the block sum of `line` in a current tree.
    void addAt(int64_t line, int64_t delta);
    // Makes lines [a, b) unmeasured; returns how many were measured.
    int64_t unmeasure(int64_t a, int64_t b);

    bool on_ = false;
    uint64_t version_ = 0;
    int64_t guess_ = 0;
    std::vector<uint8_t> extra_;
    // The lines marked `kBig` with their extra rows, by line.
    std::vector<std::pair<int64_t, uint32_t>> big_;
    // Fenwick tree over the sums of blocks of `kBlockLines` lines, 1-based,
    // one longer than the blocks; rebuilt when stale.
    std::vector<int64_t> tree_;
    bool stale_ = true;
    int64_t known_ = 0;
};

}  // namespace tolva::editor
