#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "diff/hunk_list.h"
#include "rope/text.h"

namespace tolva::editor {

// Lines of a rope text as views into its chunks; only a line that spans two
// chunks is copied, into `owned`, which keeps it alive beside the view. The
// views are valid while the text they were cut from lives.
struct LineSlices {
    std::vector<std::string_view> views;
    std::deque<std::string> owned;

    LineSlices() = default;
    LineSlices(const LineSlices&) = delete;
    LineSlices& operator=(const LineSlices&) = delete;
    LineSlices(LineSlices&&) = default;
    LineSlices& operator=(LineSlices&&) = default;
};

// How a comparison cuts a text into lines. Plain: a text of L breaks has
// L + 1 lines and no line carries its "\n". With ends: every line keeps its
// "\n", so a text ending in one has L lines. An empty text has none in both.
enum class LineMode : uint8_t { Plain, WithEnds };

// The number of lines of `text` in `mode`.
int64_t lineCount(const rope::Text& text, LineMode mode);

// Lines [from, to) of `text` in `mode`, clamped to the text.
LineSlices sliceLines(const rope::Text& text, int64_t from, int64_t to, LineMode mode);

// Whether lines i and j of `text` are equal in `mode`; with ends, the line
// after the last break never equals another.
bool sameLine(const rope::Text& text, int64_t i, int64_t j, LineMode mode);

// What the hunk normalisation needs to know of a text.
diff::TextEnds textEndsOf(const rope::Text& text);

}  // namespace tolva::editor
