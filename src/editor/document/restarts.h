#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/document/change.h"
#include "rope/text.h"

namespace tolva::editor {

// The syntax restart lines after a batch of changes from `old` to `now`:
// lines whose start was inside a replaced range, or past the old end, are
// dropped; the others move with the lines above them. Strictly increasing.
std::vector<int64_t> moveRestarts(const std::vector<int64_t>& restarts,
                                  const std::vector<Change>& changes, const rope::Text& old,
                                  const rope::Text& now);

// What moving restart lines needs of one change, in lines of the old text.
struct LineMove {
    int64_t line = 0;     // of its start
    int64_t endLine = 0;  // of its end
    // Whether it replaced bytes up to the start of a line.
    bool endsAtLineStart = false;
    int64_t gained = 0;  // lines it added, less those it removed
};

// moveRestarts for a text of `lines` lines and `changes` changes, sorted,
// which `describe(i)` tells about when they are reached.
template <typename Describe>
std::vector<int64_t> moveRestartLines(const std::vector<int64_t>& restarts, size_t changes,
                                      int64_t lines, Describe describe) {
    std::vector<int64_t> out;
    size_t next = 0;
    int64_t delta = 0;
    // Change `next`, once described. A flag beside a value rather than an
    // optional: GCC 12 takes the optional's payload for uninitialised.
    LineMove move;
    bool described = false;
    auto current = [&]() -> const LineMove& {
        if (!described) move = describe(next);
        described = true;
        return move;
    };
    // A line starts before change m when m starts on a line above it.
    auto endsBy = [](const LineMove& m, int64_t r) {
        return m.endLine < r || (m.endLine == r && m.endsAtLineStart);
    };
    for (int64_t r : restarts) {
        if (r >= lines) break;
        for (; next < changes && current().line < r && endsBy(current(), r); ++next) {
            delta += current().gained;
            described = false;
        }
        if (next < changes && current().line < r) continue;  // its start was replaced
        if (out.empty() || out.back() < r + delta) out.push_back(r + delta);
    }
    return out;
}

}  // namespace tolva::editor
