#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "editor/view/measure/measure.h"

namespace tolva::editor {

struct ViewState;
struct LineLayout;
struct RowLayout;
struct RowPiece;

// Rows of up to this many bytes are measured, and wrapped, by shaping;
// longer ones on advance sums in pieces of this size.
inline constexpr int64_t kShapedRowBytes = 2048;
// Lines with more display bytes wrap on advance sums alone.
inline constexpr int64_t kExactWrapBytes = 16384;

// Under soft wrap, cuts a trailing inlay that ends the display text down to
// what fits on the line's last row, its ellipsis appended, or drops it when
// the ellipsis alone does not fit: a trailing inlay never adds a row.
void ellipsizeTrailing(ViewState& v, LineLayout& l);

// Cuts a layout's display text, over its face runs, into rows and measures
// them: `rows` and `width` are filled. Returns the row count.
int64_t layoutRows(ViewState& v, LineLayout& l);

// Measures disp[from, to) of a layout as one row. A row of at most
// `kShapedRowBytes` is one piece, summed when the line is wrapped and its sum
// is exact (or the line is not `exact`), else shaped; a longer row is cut into
// pieces of that size at character starts, summed and shaped only on demand.
RowLayout shapeRow(ViewState& v, const LineLayout& l, int64_t from, int64_t to, float indent,
                   bool wrapped, bool exact);

// The shaped layout of a piece, shaped on first use and kept in the shape
// cache's current frame while it is used. The last piece of an unwrapped line
// may widen the line when shaping finds it wider than summed.
const platform::text::LayoutRef& piece(ViewState& v, LineLayout& l, RowPiece& p);

// The x of display offset `d` (clamped to the row) from the row's left edge,
// indent included.
float xOf(ViewState& v, LineLayout& l, RowLayout& row, int64_t d);

// The display offset nearest `x` (from the row's left edge) in the row; past
// the end of a wrapped row other than the last, before its last character.
int64_t dispAt(ViewState& v, LineLayout& l, RowLayout& row, float x);

// Whether a soft-wrapped row may end between `prev` and `next`: never before
// a closing mark or after an opening one; after a run of blanks; between
// narrow characters only where a word starts or ends, not before a blank or
// trailing punctuation; next to a wide (CJK) character everywhere but before
// ".,;:!?)]}" and after "([{".
bool canBreak(char32_t prev, char32_t next);

// The last offset strictly inside (a, b) of `text` where a row may end, or
// -1. Offsets are character starts; an invalid byte is one character.
int64_t lastBreak(std::string_view text, int64_t a, int64_t b);

// The display offsets where continuation rows of `disp` start under the
// view's wrap width; none when it fits or wrap is off. Rows are estimated on
// advance widths and, when `exact`, confirmed by shaping rows of at most
// `kShapedRowBytes` whose sums are not exact. A row keeps at least one
// character. A monospaced base face without runs skips the walk for text
// that fits (any text when not `exact`, ASCII when `exact`).
std::vector<int64_t> wrapBreaks(ViewState& v, std::string_view disp, std::span<const FaceRun> runs,
                                bool exact);

// Where a row starting at `start` with `indent` ends, on advance widths: at
// the last break opportunity before the wrap width is passed, else before the
// first character past it; the text's end when everything fits.
int64_t rowEnd(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t start,
               float indent);

// Moves the estimated end of [start, end) back, by breaks else characters,
// until its shaped width fits beside `indent`; never empties the row.
int64_t fitRow(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t start,
               int64_t end, float indent);

// Whether advance sums of disp[from, to) equal its shaped width: a
// monospaced base face, ASCII only, and every run over it a monospaced face
// without objects.
bool summed(ViewState& v, std::string_view disp, std::span<const FaceRun> runs, int64_t from,
            int64_t to);

// The width of the leading spaces of `disp` in the base face, at most half
// the wrap width: the indent of continuation rows.
float wrapIndent(ViewState& v, std::string_view disp);

}  // namespace tolva::editor
