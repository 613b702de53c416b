#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "editor/diffview/diff_state.h"

// The pieces of the layout shared by its passes (diff_layout.cpp,
// diff_align.cpp).
namespace tolva::editor::detail {

// One side's spans and bands while the layout makes them: bands placed past
// the end go after the others.
struct SideLayout {
    std::vector<LineSpan> spans;
    std::vector<LineBlock> blocks, tail;
    // Annotation heights by line.
    std::map<int64_t, float> notes;

    float noteOf(int64_t line) const {
        const auto it = notes.find(line);
        return it == notes.end() ? 0 : it->second;
    }
};

LineBlock band(DiffBlock kind, int64_t line, bool below, float height);

// Lays out the side-by-side rows: alignment fillers, missing-lines fillers
// and annotation bands of both sides.
void alignSides(DiffState& d, SideLayout& a, SideLayout& b, float lh);

// The height of a line of a view: its rows times the row height.
float rowHeight(const ViewState& v, int64_t line, float lh);

}  // namespace tolva::editor::detail
