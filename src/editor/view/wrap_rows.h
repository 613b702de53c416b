#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolva::editor {

// The row count of every line under soft wrap, and the extra rows above any
// line in logarithmic time. Counts are 32-bit and sums 64-bit, so a line of
// millions of rows counts what it is laid out as.
class WrapRows {
public:
    static constexpr uint32_t kUnmeasured = 0xFFFFFFFF;
    static constexpr uint32_t kMaxExtra = 0xFFFFFFFE;

    // Every line of `lines` unmeasured when `on`; nothing kept when off.
    void reset(int64_t lines, bool on);
    // Records a line's row count (at least one row). Ignored when off or
    // outside the lines.
    void set(int64_t line, int64_t rows);
    // The extra rows of the lines before `line` (all lines past the end);
    // unmeasured lines count none. 0 when off.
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
    // Extra rows of one line; 0 when unmeasured, off or outside.
    int64_t extra(int64_t line) const;
    // Grows with every change of a count.
    uint64_t version() const { return version_; }
    // Bytes kept per line.
    static constexpr size_t kBytesPerLine = sizeof(uint32_t) + sizeof(int64_t);

private:
    void build();

    bool on_ = false;
    uint64_t version_ = 0;
    std::vector<uint32_t> extra_;
    // Fenwick tree over `extra_`, 1-based, one longer; rebuilt when stale.
    std::vector<int64_t> tree_;
    bool stale_ = true;
    int64_t known_ = 0;
};

}  // namespace tolva::editor
