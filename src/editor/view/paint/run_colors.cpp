/*
 * Turns a line's tokens into runs of text colour, draws rows piece by piece with them and measures
 * ranges within a row. The runs are two parallel arrays of display end offsets and colours, each
 * run starting where the one before it ends. `colorsOf` has to fill them for the line before
 * `paintRow` cuts them to each shaped piece. The rectangles from `rangeRects` are relative to the
 * row, and `mergeRects` joins those that touch.
 */
#include "editor/view/paint/run_colors.h"

#include <algorithm>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/rows.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// Pieces this far outside the visible rectangle are not drawn.
constexpr float kPieceSlack = 64;

Color tokenColor(const Theme& t, TokenKind k) {
    return t.TokenColor(k);
}

// The kind of the first token ending after `from`; plain text when none does.
TokenKind tokenAt(const LineLayout& l, int64_t from) {
    // Needs tokens sorted by their ends. With ends 3 and 7, offset 3 already belongs to the second
    // token.
    auto it = std::ranges::upper_bound(l.toks, from, {}, &Token::End);
    return it == l.toks.end() ? TokenKind::Text : it->Kind;
}

// The number of characters of `s` up to byte `b`.
int charsUpTo(std::string_view s, int64_t b) {
    b = std::clamp<int64_t>(b, 0, int64_t(s.size()));
    return int(utf8::count(s.substr(0, size_t(b))).runes);
}

}  // namespace

// Rebuilds the runs in the scratch arrays with `c` laid over the range. Ends {4, 10} overlaid from
// 2 to 6 become {2, 4, 6, 10}, the middle two in `c`; equal neighbours are not joined.
void RunColors::overlay(int64_t from, int64_t to, Color c) {
    if (from >= to) return;
    endScratch.clear();
    colorScratch.clear();
    auto push = [this](int64_t e, Color col) {
        // Drops empty runs, so the ends strictly increase after an overlay.
        if (!endScratch.empty() && e <= endScratch.back()) return;
        endScratch.push_back(e);
        colorScratch.push_back(col);
    };
    int64_t start = 0;
    for (size_t i = 0; i < ends.size(); i++) {
        const int64_t e = ends[i];
        if (from < e && start < to) {
            if (start < from) push(from, colors[i]);
            push(std::min(to, e), c);
            if (e > to) push(e, colors[i]);
        } else {
            push(e, colors[i]);
        }
        start = e;
    }
    // A range may reach past the last run. Any gap before it gets an unset colour, which `at`
    // turns into the fallback.
    const int64_t last = ends.empty() ? 0 : ends.back();
    if (last < to) {
        if (last < from) push(from, Color{});
        push(to, c);
    }
    ends.swap(endScratch);
    colors.swap(colorScratch);
}

Color RunColors::at(int64_t offset, Color fallback) const {
    // Ends are exclusive: an offset equal to an end belongs to the next run.
    auto it = std::ranges::upper_bound(ends, offset);
    if (it == ends.end()) return fallback;
    const Color c = colors[size_t(it - ends.begin())];
    return c.set() ? c : fallback;
}

void colorsOf(const ViewState& v, const LineLayout& l, RunColors& runs) {
    runs.clear();
    const Theme& t = v.theme;
    for (const Token& tok : l.toks) {
        runs.ends.push_back(l.toDisp(tok.End, false));
        runs.colors.push_back(tokenColor(t, tok.Kind));
    }
    // Display offsets from tokens only grow; a token inside a replacement may
    // map back onto an earlier one.
    for (size_t i = 1; i < runs.ends.size(); i++)
        runs.ends[i] = std::max(runs.ends[i], runs.ends[i - 1]);
    const auto dispLen = int64_t(l.disp.size());
    for (size_t i = 0; i < l.segs.size(); i++) {
        const DispSeg& s = l.segs[i];
        // A segment lasts until the next one starts, the last until the end of the display text.
        const int64_t end = i + 1 < l.segs.size() ? l.segs[i + 1].disp : dispLen;
        if (s.kind == SegKind::inlay) {
            runs.overlay(s.disp, end, t.LineNumber);
        } else if (s.kind == SegKind::replacement && end > s.disp && s.rep >= 0 &&
                   size_t(s.rep) < l.reps.size() && !l.reps[size_t(s.rep)].Content) {
            // A replacement without a colour of its own takes that of the token at its start.
            Color c = l.reps[size_t(s.rep)].Color;
            if (!c.set()) c = tokenColor(t, tokenAt(l, s.from));
            runs.overlay(s.disp, end, c);
        }
    }
}

void paintRow(ViewState& v, ui::Painter& p, LineLayout& l, RowLayout& row, RunColors& runs,
              float x0, float y) {
    const bool own = l.rowHeight > 0;
    const float rowH = own ? l.rowHeight : v.lineHeight;
    const float ascent = own ? l.ascent : v.ascent;
    const float descent = own ? l.descent : v.descent;
    // Centres the ascent and descent in the row: height 20, ascent 12 and descent 4 put the
    // baseline at y + 14.
    const float baseline = y + (rowH - (ascent + descent)) / 2 + ascent;
    const Color text = v.theme.Text;
    const ui::Rect vis = p.visible();
    const ui::Font font{v.style.family, v.style.size, v.style.weight, v.style.italic};
    for (RowPiece& piece : row.pieces) {
        const float px = x0 + row.indent + piece.x;
        if (px + piece.width < vis.x - kPieceSlack || px > vis.x + vis.w + kPieceSlack) continue;
        const platform::text::LayoutRef& shaped = editor::piece(v, l, piece);
        if (!shaped) continue;
        // The runs moved to the piece's byte starts.
        std::vector<ui::ColorRun>& out = runs.pieceRuns;
        out.clear();
        // The first run starts at 0 even without tokens, so `out.back()` is valid below. For ends
        // {3, 8, 12} and a piece from 5 to 10, the second colour starts at 0 and the third at 3.
        out.push_back({0, runs.at(piece.from, text)});
        auto it = std::ranges::upper_bound(runs.ends, piece.from);
        for (; it != runs.ends.end() && *it < piece.to; ++it) {
            const Color c = runs.at(*it, text);
            if (c != out.back().color) out.push_back({uint32_t(*it - piece.from), c});
        }
        p.text({px, baseline}, shaped, font, out, ui::XRange{vis.x, vis.x + vis.w});
    }
}

void rangeRects(ViewState& v, LineLayout& l, RowLayout& row, int64_t from, int64_t to,
                std::vector<ui::Rect>& out) {
    // Clipped to the row first, so callers can pass a range that spans several rows.
    from = std::max(from, row.from);
    to = std::min(to, row.to);
    if (from >= to) return;
    const float rowH = l.rowHeight > 0 ? l.rowHeight : v.lineHeight;
    for (RowPiece& piece : row.pieces) {
        const int64_t a = std::max(from, piece.from), b = std::min(to, piece.to);
        if (a >= b) continue;
        const platform::text::LayoutRef& shaped = editor::piece(v, l, piece);
        if (!shaped) continue;
        const std::string_view text =
            std::string_view(l.disp).substr(size_t(piece.from), size_t(piece.to - piece.from));
        // Selection rectangles are asked for by character, while offsets count bytes; the two
        // agree only in ASCII text. After "é", byte 2 is character 1.
        const int ca = piece.ascii ? int(a - piece.from) : charsUpTo(text, a - piece.from);
        const int cb = piece.ascii ? int(b - piece.from) : charsUpTo(text, b - piece.from);
        for (const platform::text::Rect& r : shaped->selectionRects(ca, cb))
            out.push_back({row.indent + piece.x + r.x, 0, r.width, rowH});
    }
}

void mergeRects(std::vector<ui::Rect>& rects) {
    // An empty list has to return here, as the final resize would give it an element.
    if (rects.size() < 2) return;
    std::ranges::sort(rects, {}, &ui::Rect::x);
    size_t kept = 0;
    for (size_t i = 1; i < rects.size(); i++) {
        ui::Rect& last = rects[kept];
        const ui::Rect& r = rects[i];
        // Gaps of up to half a pixel are closed. Only x and width are compared, so the rectangles
        // must belong to one row.
        if (r.x <= last.x + last.w + 0.5F) {
            // The larger right edge wins, so a rectangle inside the last one does not shorten it.
            last.w = std::max(last.x + last.w, r.x + r.w) - last.x;
        } else {
            rects[++kept] = r;
        }
    }
    rects.resize(kept + 1);
}

}  // namespace tolva::editor
