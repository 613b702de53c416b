#pragma once

#include <cstdint>
#include <vector>

#include "editor/syntax/theme.h"
#include "platform/ui/display_list.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// The colour of every glyph of a line, and one row of a line drawn as text.
namespace tolva::editor {

struct ViewState;
struct LineLayout;
struct RowLayout;

// The text colours of one line in display offsets: run i covers the offsets
// from the end of run i - 1 (0 for the first) up to its own end. A colour
// with alpha 0 stands for the default; offsets past the last run take it too.
// Scratch storage, refilled for every line.
struct RunColors {
    std::vector<int64_t> ends;
    std::vector<Color> colors;

    // Gives [from, to) one colour, splitting the runs it crosses; a range
    // past the last run is reached through an unset gap run. Runs of equal
    // colour are not joined.
    void overlay(int64_t from, int64_t to, Color c);
    // The colour of the glyph at the offset: its run's, or `fallback` when it
    // has none or an unset one.
    Color at(int64_t offset, Color fallback) const;
    void clear() {
        ends.clear();
        colors.clear();
    }

    // Reused by `overlay` and `paintRow`.
    std::vector<int64_t> endScratch;
    std::vector<Color> colorScratch;
    std::vector<platform::ui::ColorRun> pieceRuns;
};

// The runs of a laid-out line: its tokens in the theme's token colours,
// inlays in `LineNumber`, a replacement shown as text in its own colour (the
// colour of the token under its first byte when it has none).
void colorsOf(const ViewState& v, const LineLayout& l, RunColors& runs);

// Draws the text of one row with its left edge at x0 and its top at y, in the
// runs' colours (`Text` where unset). Pieces more than 64 px outside the
// painter's visible rectangle are skipped; of a long piece only the glyphs
// in view are drawn.
void paintRow(ViewState& v, platform::ui::Painter& p, LineLayout& l, RowLayout& row,
              RunColors& runs, float x0, float y);

// Appends the rectangles covering display offsets [from, to) of the row,
// relative to the row: x from the row's text origin, y 0, the layout's row
// height. A range outside the row or empty adds nothing.
void rangeRects(ViewState& v, LineLayout& l, RowLayout& row, int64_t from, int64_t to,
                std::vector<platform::ui::Rect>& out);

// Sorts the rectangles by x and joins those that touch (within 0.5 px),
// in place.
void mergeRects(std::vector<platform::ui::Rect>& rects);

}  // namespace tolva::editor
