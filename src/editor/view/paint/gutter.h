#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "editor/view/paint/diff_side.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// The band at the left of the editor: per line in view, from left to right,
// the host's marks, the line number, the change mark against the diff base
// and the fold chevron; a comparison side shows its own background, numbers
// and change bar instead of the active number and folding.
namespace tolva::editor {

class Editor;

// The first row of a styled line: its height and its font's ascent and
// descent.
struct RowFont {
    float height = 0;
    float ascent = 0;
    float descent = 0;
};

// What one frame's gutter reads besides the editor.
struct GutterFrame {
    // The lines in view, inclusive.
    int64_t first = 0;
    int64_t last = -1;
    // The lines holding a selection's head, sorted.
    std::span<const int64_t> caretLines;
    // The look of a line (its gutter, number and change bar); asked only
    // when the editor shows a comparison side.
    std::function<LineLook(int64_t)> look;
    // The first row of a styled line; none (or no answer) for a plain row.
    std::function<std::optional<RowFont>(int64_t)> styledRow;
};

// The parts' x positions in a gutter of the editor's `frame.gutterW` whose left
// edge is `x`: the numbers' right edge, the change-mark column and the fold
// chevron's centre.
struct GutterColumns {
    float numbersRight = 0;
    float change = 0;
    float chevron = 0;
};
GutterColumns gutterColumns(const Editor& e, float x);

// Paints the gutter of the lines in view for the editor's box `box`, clipped
// to (box.x, box.y, frame.gutterW, box.h); nothing when `frame.gutterW` is not above 0.
// Numbers are shaped through the view's shape cache.
void paintGutter(Editor& e, platform::ui::Painter& p, const GutterFrame& f, platform::ui::Rect box);

}  // namespace tolva::editor
