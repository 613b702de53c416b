#pragma once

#include <cstdint>

#include "editor/syntax/theme.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// Decorations the line painter lays over a line: indent guides with one
// active guide, the wrap guides (rulers), white-space marks and the wave under
// a diagnostic.
namespace tolva::editor {

class Editor;
struct LineLayout;
struct RowLayout;
struct PaintFrame;

// Guide columns outside [0, kMaxGuideColumn] are not drawn.
inline constexpr int kMaxGuideColumn = 10000;

// The indentation of a line in columns (a space adds one, a tab moves to the
// next stop). A blank line takes the larger of the nearest non-blank lines
// within 49 lines above and below it (the one above when none is below).
int64_t lineIndent(Editor& e, int64_t line);

// Fills the frame's active guide for the caret's line: the level of its
// indentation and the lines around it indented deeper, at most 2,000 each way
// and within 1 MiB of text.
void activeGuide(Editor& e, PaintFrame& f, int64_t line);

// Paints the guides of a line of `rows` rows: a 1 px line per indent level
// (active in its span), then the wrap guides, from y down the line's rows.
void paintGuides(Editor& e, platform::ui::Painter& p, const PaintFrame& f, int64_t line,
                 int64_t rows, float x0, float y);

// Paints the white-space marks of one row as the editor's white-space mode
// asks: dots for spaces and arrows for tabs, never inside a replaced range.
void paintWhitespace(Editor& e, platform::ui::Painter& p, LineLayout& l, RowLayout& row, float x0,
                     float y);

// Strokes a wave 1.25 px around y in 2 px steps from x over `width`.
void squiggle(platform::ui::Painter& p, float x, float y, float width, Color c);

}  // namespace tolva::editor
