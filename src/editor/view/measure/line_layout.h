#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/syntax/token.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/measure/measure.h"
#include "platform/text/layout.h"

namespace tolva::editor {

struct ShownInlay;
struct ViewState;

// What a piece of the display text stands for.
enum class SegKind : uint8_t { text = 0, tab = 1, inlay = 2, replacement = 3 };

// One piece of a line's display text, in display order. It ends where the
// next one starts (the last one at the end of the display text). Text maps
// byte for byte; a tab stands for one source byte shown as spaces; an inlay
// for no source bytes (`from` == `to`); a replacement for its whole range.
struct DispSeg {
    int64_t disp = 0;
    int64_t from = 0, to = 0;  // source bytes within the line
    SegKind kind = SegKind::text;
    int inlay = -1;  // index in the line's inlays (inlay segments)
    int rep = -1;    // index in the layout's `reps` (replacement segments)
    // The inlay is the ghost suggestion or a trailing one: a caret at its
    // offset stays before it.
    bool ghost = false;

    bool operator==(const DispSeg&) const = default;
};

// A measured part of a row, shaped only when it is drawn or hit.
struct RowPiece {
    int64_t from = 0, to = 0;  // display bytes
    float x = 0;               // left edge within the row, without the indent
    platform::text::LayoutRef l{};
    bool ascii = false;  // character index equals byte index
    float width = 0;
};

// One visual row of a line: display bytes [from, to).
struct RowLayout {
    int64_t from = 0, to = 0;
    float indent = 0;  // 0 on a line's first row
    std::vector<RowPiece> pieces{};
    float width = 0;  // of the pieces, without the indent
};

// One source line as it is drawn.
struct LineLayout {
    int64_t n = 0;
    int64_t start = 0;   // byte offset of the line in the text
    std::string text{};  // without the line break
    std::string disp{};
    // Empty when `disp` is `text` itself; offsets then map to themselves.
    std::vector<DispSeg> segs{};
    // The replacements overlapping the line, as they were when laid out.
    std::vector<Replacement> reps{};
    std::vector<RowLayout> rows{};
    std::vector<Token> toks{};
    // The tokens are final.
    bool exact = true;
    // Faces and objects over the display text; empty when all is the base face.
    std::vector<FaceRun> faces{};
    // The widest row with its indent.
    float width = 0;
    // The cache frame that last asked for the layout.
    uint64_t used = 0;
    // The view that laid it out, and its measures then.
    ViewState* owner = nullptr;
    float rowHeight = 0, ascent = 0, descent = 0;

    // The display offset of a source offset within the line; `after` picks
    // the side at an inline inlay and inside a replacement. A ghost or
    // trailing inlay always stays after the caret.
    int64_t toDisp(int64_t offset, bool after) const;
    // The source offset within the line of a display offset: a tab or a
    // replacement snaps to its nearer end, an inlay to its offset.
    int64_t fromDisp(int64_t d) const;
};

// Fills `disp`, `segs` and `reps` of a layout whose `start` and `text` are
// set, from the inlays and replacements touching [start, start + text size]
// (both sorted, the replacements disjoint). Tabs expand to the next stop of
// `tabSize` columns (columns count characters) below column 256 and to one
// space from there on. At one offset inlays come first, then a replacement
// starting there (one begun on an earlier line shows no text, one with a
// widget shows U+FFFC) followed by the inlays at its end; inlays inside a
// replaced range are not shown.
void display(LineLayout& l, std::span<const ShownInlay> inlays, std::span<const Replacement> reps,
             int tabSize);

// The same with the view's inlays, replacements and tab size.
void display(const ViewState& v, LineLayout& l);

// The face runs of a laid-out line (tokens, display text and segments set)
// into `runs`: with a styled view the faces of its tokens, inlays in the
// base face and a replacement in the face of the token at its start; a
// widget is an object of its width (a line height when not above 0). Empty
// when all is the base face without objects.
void facesOf(const ViewState& v, const LineLayout& l, std::vector<FaceRun>& runs);

// The view's inlays with offsets in [from, to].
std::span<const ShownInlay> inlaysIn(const ViewState& v, int64_t from, int64_t to);

}  // namespace tolva::editor
