/*
 * Keeps the vertical scroll position and answers geometry questions against an up-to-date layout.
 * layoutNow feeds line count, hidden lines and blocks to the heights, and hit testing, caret
 * boxes, row moves and the scroll limit start from it. setScroll clamps a position and stores it
 * with an anchor, a line plus a pixel distance; restoreScroll turns that anchor back into a
 * position once heights have changed. doReveal takes a pending request and scrolls through
 * setScroll.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "editor/editor.h"
#include "editor/view/blocks/stand_ins.h"

namespace tolva::editor {

void Editor::unfoldLine(int64_t line) {
    std::erase_if(folds, [line](const FoldedRegion& f) { return f.start < line && line <= f.end; });
}

ViewServices& Editor::layoutNow() {
    ViewServices& layout = *view.layout;
    Heights& h = layout.lineHeights();
    h.setLineCount(view.text.LineCount());
    // Called in its own statement so that it runs before hiddenVersion is read; as arguments of
    // one call their order would be unspecified.
    const std::vector<LineSpan>& hidden = hiddenLines();
    h.setHidden(hidden, hiddenVersion);
    // A comparison lays out its own rows; rows set while the host has no
    // blocks are left alone.
    if (options.decor) {
        // Both the heights object and the version are compared, so a replaced layout gets the
        // blocks even when they have not changed.
        if (options.decor->fedTo != &h || options.decor->fedV != options.decor->blksV) {
            h.setBlocks(options.decor->blks);
            options.decor->fedTo = &h;
            options.decor->fedV = options.decor->blksV;
        }
    } else if (!view.blocks.list.empty() || !view.blocks.rows.empty()) {
        const auto& rows = blockRows(*this);
        h.setBlocks(rows, view.blocks.rowsVersion);
    }
    return layout;
}

const Heights& Editor::lineHeights() {
    return layoutNow().lineHeights();
}

int64_t Editor::offsetAt(float x, double y) {
    ViewServices& layout = layoutNow();
    const int64_t line = layout.lineHeights().lineAt(y);
    if (layout.lineHeights().isHidden(line))
        if (const Replacement* r = standIn(*this, line)) return r->Start;
    return layout.offsetAt(view.text, x, y);
}

CaretBox Editor::caretRect(int64_t offset) {
    ViewServices& layout = layoutNow();
    offset = std::clamp<int64_t>(offset, 0, view.text.Len());
    const int64_t line = view.text.LineOf(offset);
    if (layout.lineHeights().isHidden(line))
        if (const Replacement* r = standIn(*this, line); r && r->Start == offset)
            return standInCaretRect(*this, *r);
    return layout.caretRect(view.text, offset);
}

VerticalTarget Editor::verticalMove(int64_t offset, int64_t rows, float goal) {
    ViewServices& layout = layoutNow();
    if (view.blocks.list.empty() || view.repls.empty() || rows == 0)
        return layout.verticalMove(view.text, offset, rows, goal);
    // Row by row, so that a block standing in for the lines passed is a stop;
    // every step moves a line, so more steps than lines reach an end.
    const uint64_t asked = rows < 0 ? uint64_t(-(rows + 1)) + 1 : uint64_t(rows);
    // The count above is built as -(rows + 1) + 1 because negating the smallest int64 would
    // overflow; -3 gives 2 + 1 = 3.
    const uint64_t steps = std::min(asked, uint64_t(view.text.LineCount()) + 1);
    const int64_t step = rows < 0 ? -1 : 1;
    VerticalTarget at{offset, goal};
    for (uint64_t i = 0; i < steps; i++) {
        int64_t from = view.text.LineOf(std::clamp<int64_t>(at.offset, 0, view.text.Len()));
        // Down from a stand-in, the lines it stands for are behind.
        if (const Replacement* on = standIn(*this, from); on && on->Start == at.offset && step > 0)
            from = view.text.LineOf(on->End) - 1;
        VerticalTarget next = layout.verticalMove(view.text, at.offset, step, at.goal);
        const int64_t to = view.text.LineOf(next.offset);
        const Replacement* passed = step > 0 ? standInWithin(*this, from + 1, to - 1, true)
                                             : standInWithin(*this, to + 1, from - 1, false);
        // The goal from the layout is kept, so later steps still aim for the same x.
        if (passed && passed->Start != at.offset) next.offset = passed->Start;
        if (next.offset == at.offset) break;
        at = next;
    }
    return at;
}

// Scrolling past the end leaves one line height in view: 100 lines of 20 pixels give 1980, or 1600
// without it in a view of 400.
double Editor::scrollMax() {
    const Heights& h = layoutNow().lineHeights();
    const double content = h.top(h.n);
    const double most = options.scrollPastEnd ? content - h.lh : content - frame.viewH;
    return std::max(0.0, most);
}

void Editor::setScroll(double y) {
    // This also brings the layout up to date, which the direct use of view.layout below relies on.
    const double most = scrollMax();
    // NaN is caught first because std::clamp would let it through.
    y = std::isnan(y) ? 0 : std::clamp(y, 0.0, most);
    if (y != scroll.y) reveal.level = Reveal::none;
    scroll.y = y;
    const Heights& h = view.layout->lineHeights();
    scroll.anchorLine = h.lineAt(y);
    scroll.anchorRows = false;
    // On a host block, anchor to the text below it, so that the text in view
    // stays put when the block changes height.
    if (const std::optional<BlockBand> b = blockInSlot(h, scroll.anchorLine, y);
        b && b->row.kind == kHostBlockKind) {
        // The search for text starts one line on when the block lies below its own line or that
        // line is hidden, then jumps whole hidden spans.
        int64_t line = scroll.anchorLine;
        if (b->row.below || h.isHidden(line)) line++;
        while (line < h.n && h.isHidden(line))
            line = h.hiddenSpan(line).to + 1;
        if (line < h.n) {
            const double textTop = h.geometry(line).textTop;
            if (textTop >= y && textTop < y + frame.viewH) {
                scroll.anchorLine = line;
                scroll.anchorRows = true;
                // Negative while the text starts below the view's top: text at 130 and y at 90
                // store -40. If the block grows by 20, restoreScroll gets 150 - 40 = 110 and the
                // text stays put.
                scroll.anchorOff = y - textTop;
                return;
            }
        }
    }
    scroll.anchorOff = y - h.top(scroll.anchorLine);
}

void Editor::restoreScroll() {
    const Heights& h = lineHeights();
    const int64_t line = std::clamp<int64_t>(scroll.anchorLine, 0, std::max<int64_t>(h.n - 1, 0));
    const double ref = scroll.anchorRows ? h.geometry(line).textTop : h.top(line);
    const double y = ref + scroll.anchorOff;
    // Written directly, not through setScroll, so that the anchor and a pending reveal survive.
    scroll.y = std::isnan(y) ? 0 : std::clamp(y, 0.0, scrollMax());
}

void Editor::doReveal() {
    // Without a view height the request stays pending for a later call.
    if (reveal.level == Reveal::none || frame.viewH <= 0) return;
    const Reveal mode = reveal.level;
    reveal.level = Reveal::none;
    const Sel& p = primary();
    const int64_t caret = std::clamp<int64_t>(p.head, 0, view.text.Len());
    ViewServices& layout = layoutNow();
    const int64_t line = view.text.LineOf(caret);
    if (layout.lineHeights().isHidden(line)) {
        unfoldLine(line);
        const std::vector<LineSpan>& hidden = hiddenLines();
        // Unfolding changed the hidden lines after layoutNow had fed them, so they are fed again
        // before the caret is measured.
        layout.lineHeights().setHidden(hidden, hiddenVersion);
    }
    const CaretBox box = layout.caretRect(view.text, caret);
    if (!box.present) return;

    const double y = box.y;
    const double height = box.height;
    const double visible = frame.viewH;
    const double centre = (visible - std::min(height, visible)) / 2;
    // Capped at half the free space so the margins above and below cannot conflict: in a view of
    // 40 with a line of 20, three lines of margin shrink from 60 to 10.
    const double margin =
        std::min(static_cast<double>(std::max(options.scrollMargin, 0)) * layout.lineHeights().lh,
                 std::max(centre, 0.0));
    switch (mode) {
        case Reveal::centre:
            // A caret box fully in view causes no scroll here, and the margin is not considered.
            if (y < scroll.y || y + height > scroll.y + visible) setScroll(y - centre);
            break;
        case Reveal::top:
            setScroll(y - margin);
            break;
        default:
            if (y - margin < scroll.y) {
                setScroll(y - margin);
            } else if (y + height + margin > scroll.y + visible) {
                setScroll(y + height + margin - visible);
            }
            break;
    }

    const float width = frame.box.w - frame.textX - 8;
    if (view.wrap || width <= 0) return;
    float left = box.x;
    const int64_t start = std::clamp<int64_t>(p.start(), 0, view.text.Len());
    if (start != caret) {
        const CaretBox from = layout.caretRect(view.text, start);
        // The selection's start counts only when it shares the caret's visual row.
        if (from.present && from.y == box.y) left = from.x;
    }
    const float edge = 2 * view.charWidth;
    if (scroll.x > left - edge) {
        scroll.x = std::max(left - edge, 0.0F);
    } else if (box.x + edge > scroll.x + width) {
        // Two character widths stay free beside the caret: x 96, characters of 8 and a width of 72
        // give 96 + 16 - 72 = 40.
        scroll.x = box.x + edge - width;
    }
}

}  // namespace tolva::editor
