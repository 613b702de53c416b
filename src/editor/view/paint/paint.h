#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "editor/edit/spans.h"
#include "editor/find/finder.h"
#include "editor/state_types.h"
#include "editor/syntax/highlighter.h"
#include "editor/view/measure/heights.h"
#include "editor/view/paint/overview.h"
#include "editor/view/paint/run_colors.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
struct PaintArgs;
}  // namespace tolva::platform::ui

// One frame of the editor: its layout for a box and the painting of the
// background, blocks, lines with every highlight layer, carets, gutter and
// scroll bars, with the small geometry helpers the rest of the view reuses.
namespace tolva::editor {

class Editor;
struct LineLayout;
struct RowLayout;

// What one frame knows before it paints lines; filled by `prepare` and handed
// to every line painter. Kept between frames only as storage.
struct PaintFrame {
    // The lines in view, inclusive; last < first for none.
    int64_t first = 0, last = -1;
    // The finder's sorted matches that can touch the lines in view.
    std::span<const FindMatch> matches;
    std::optional<FindMatch> currentMatch;
    // The host's text backgrounds that touch the lines in view.
    std::vector<TextBackground> textBackgrounds;
    // The selected text whose other occurrences are highlighted; empty: none.
    std::string word;
    Range openBracket, closeBracket;
    bool hasBrackets = false;
    bool caretOn = false;
    // Lines that hold a selection's head, sorted.
    std::vector<int64_t> caretLines;
    int64_t guideLevel = -1, guideFirst = 0, guideLast = -1;
    RunColors runs, linkRuns;
    std::vector<platform::ui::Rect> rects;
    // The box painted into and the painter's visible rectangle, window
    // coordinates.
    platform::ui::Rect box, visible;
};

// The frame's storage kept with the editor between frames.
struct PaintScratch {
    PaintFrame frame;
    ChangeMarks changeMarks;
};

// The digits the number gutter makes room for with `lines` lines.
int gutterDigits(int minDigits, int64_t lines);
// Whether soft wrap is on: the option, flipped by the user's toggle.
bool wrapOn(const Editor& e);

// Lays the editor out for a box: style, gutter and text origin, view height,
// wrapping, line count, hidden spans and blocks for the vertical geometry.
void layout(Editor& e, float width, float height, float scale);

// Paints one frame of the editor into its laid-out box.
void paint(Editor& e, platform::ui::Painter& p, const platform::ui::PaintArgs& args);

// Fills the frame record for the lines first..last already in it.
void prepare(Editor& e, PaintFrame& f);

// Paints the lines in view, the placeholder of an empty buffer first.
void paintLines(Editor& e, platform::ui::Painter& p, PaintFrame& f);
// Paints one visible line with the layers in order, row by row; rows outside
// the visible rectangle are skipped.
void paintLine(Editor& e, platform::ui::Painter& p, PaintFrame& f, int64_t line,
               const LineGeometry& g);

// Calls `visit` for each block of the lines in view with its content top.
void blocksInView(Editor& e, FunctionRef<void(const LineBlock&, double)> visit);
// The content band the builder must cover with built elements.
std::pair<double, double> fitRange(const Editor& e);

// Fills the merged rectangles of display range [from, to) of the row at x0
// and y, with the row height, radius and colour.
void fillRange(Editor& e, platform::ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row,
               int64_t from, int64_t to, float x0, float y, float radius, Color c);
// The same rectangles as 1 px lines two pixels above the row's bottom.
void ruleRange(Editor& e, platform::ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row,
               int64_t from, int64_t to, float x0, float y, Color c);
// Underlines the input method's composition text in the row.
void paintMarked(Editor& e, platform::ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row,
                 float x0, float y);
// Paints one caret in the editor's cursor shape, focused or not.
void paintCaret(const Editor& e, platform::ui::Painter& p, platform::ui::Rect box);
// The width of a block or underline caret at byte `offset` whose row x is x:
// to the end of the next grapheme when that lies in the row, else one
// character.
float caretWidth(Editor& e, LineLayout& l, RowLayout& row, int64_t offset, float x);

// Whether carets show at `now`: even half-seconds since `blink.start`, always
// while a drag is active; an unfocused editor only for the block shape.
bool caretsShown(const Editor& e, Clock::Duration now);
// When the blink next changes, when a frame must be asked for: the next
// 500 ms boundary after `now`; none while dragging, unfocused or caretless.
std::optional<Clock::Duration> nextBlink(const Editor& e, Clock::Duration now);

// The gutter width for the editor's options, in whole pixels.
float gutterWidth(Editor& e);
// The lines a content y range touches, the last clamped to the text.
std::pair<int64_t, int64_t> visibleLines(Editor& e, double top, double bottom);

}  // namespace tolva::editor
