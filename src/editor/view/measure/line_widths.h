#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolva::editor {

// The measured width of one line.
struct LineWidth {
    int64_t line = 0;
    float width = 0;

    bool operator==(const LineWidth&) const = default;
};

// The widest lines measured so far, at most `kMax` and one entry per line,
// whatever the document's size; the widest is the content width for
// horizontal scrolling without soft wrap.
class LineWidths {
public:
    static constexpr size_t kMax = 64;

    // Keeps the larger width of a line already listed; otherwise a width
    // above 0 is added while there is room, or replaces the first of the
    // narrowest entries when it is wider.
    void set(int64_t line, float width);
    // Drops the entries of lines [from, to].
    void forget(int64_t from, int64_t to);
    // An edit replaced `removed` lines from `at` by `inserted` ones: their
    // entries go, later lines move.
    void splice(int64_t at, int64_t removed, int64_t inserted);
    void reset() { e_.clear(); }

    // The largest width listed; 0 when none is.
    float widest() const;
    std::span<const LineWidth> entries() const { return e_; }

private:
    std::vector<LineWidth> e_;
};

}  // namespace tolva::editor
