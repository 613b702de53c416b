#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "diff/hunk.h"

namespace tolva::diff {

// What the normalisation of a line diff needs to know of one text.
struct TextEnds {
    int64_t lineBreaks = 0;
    bool empty = true;
    bool endsWithBreak = false;
};
TextEnds textEnds(std::string_view text);

// Sorted by new then old start, hunks empty on both sides dropped, and a hunk
// that starts where the one before ends folded into it.
void mergeHunks(std::vector<Hunk>& hunks);

// Keeps the final empty lines of two texts that both end with a line break
// paired: an added empty line at the end shows above them instead.
void pairLastLines(std::vector<Hunk>& hunks, const TextEnds& oldText, const TextEnds& newText);

// The hunk that holds `line` of one side (or is a pure deletion there), or
// -1. A pure deletion past the last line counts as being at the last line.
// `lineBreaks` is that side's count of line breaks.
int64_t hunkAt(const std::vector<Hunk>& hunks, int64_t line, bool old, int64_t lineBreaks);
int64_t hunkAtNew(const std::vector<Hunk>& hunks, int64_t line, int64_t lineBreaks);

// Indexes of the hunks that touch new lines [from, to] (inclusive).
std::vector<int64_t> hunksTouching(const std::vector<Hunk>& hunks, int64_t from, int64_t to,
                                   int64_t lineBreaks);

}  // namespace tolva::diff
