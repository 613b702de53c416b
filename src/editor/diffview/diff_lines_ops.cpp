/*
 * Handles picking lines, revealing hidden context and finding where lines and hunks stand
 * vertically in the diff. selectLine leaves an anchor that dragLine later measures from. LineTop
 * brings the layout up to date with ensure() before it reads any heights, then goes through
 * deletedTop for old lines drawn inside a unified view's removed band, or rowsTop for the rest.
 * Both look for their band with blockTop.
 */
#include <algorithm>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/diff_state.h"

namespace tolva::editor {

namespace {

bool isKind(const LineBlock& b, DiffBlock k) {
    return b.kind == uint8_t(k);
}

}  // namespace

void DiffState::selectLine(DiffSide side, int64_t line, bool extend) {
    if (extend && hasSel && selected.Side == side) {
        if (line < selected.Start) {
            selAnchor = selected.End;
            selected.Start = line;
        } else {
            selAnchor = selected.Start;
            selected.End = line;
        }
    } else if (hasSel && selected.Side == side && selected.Start == line && selected.End == line) {
        hasSel = false;
    } else {
        selected = {side, line, line};
        selAnchor = line;
        hasSel = true;
    }
    if (hasSel && OnLineSelection) OnLineSelection(selected);
}

void DiffState::dragLine(DiffSide side, int64_t line) {
    if (!hasSel || selected.Side != side) return;
    const DiffLineRange next{side, std::min(line, selAnchor), std::max(line, selAnchor)};
    if (next == selected) return;
    selected = next;
    if (OnLineSelection) OnLineSelection(selected);
}

void DiffState::expand(int64_t gapA, int direction, bool all) {
    const auto g = std::ranges::find_if(gapList, [&](const DiffGap& x) { return x.a == gapA; });
    if (g == gapList.end() || g->hidden <= 0) return;
    const int64_t h = g->hideA, n = g->hidden, step = expansionStep();
    // With 50 lines hidden from 10 and a step of 20, a direction below 1 reveals 40 to 59, the end
    // of the gap, and 1 or more reveals 10 to 29, its start. `all` reveals 10 to 59.
    LineSpan span{h, h + n - 1};
    if (!all && direction < 1) span.from = std::max(h, h + n - step);
    if (!all && direction >= 1) span.to = std::min(h + step - 1, h + n - 1);
    revealed.push_back(span);
    revealed = mergeSpans(std::move(revealed));
    expandV++;
}

// Bands above a line stack down from its top and those below it from its text's bottom, so the
// heights of the bands passed over give the match's top.
std::pair<bool, double> DiffState::blockTop(
    const Heights& h, int64_t line, bool below,
    const std::function<bool(const LineBlock&)>& match) const {
    const LineGeometry g = h.geometry(line);
    const LineBlocks blocks = h.blocksOf(line);
    double y = below ? g.textBottom : g.top;
    for (const LineBlock& b : below ? blocks.below : blocks.above) {
        if (match(b)) return {true, y};
        y += b.height;
    }
    return {false, 0};
}

double DiffState::rowsTop(const Heights& h, int64_t line) const {
    if (line >= h.n) return h.top(h.n);
    if (h.isHidden(line)) {
        const LineSpan span = h.hiddenSpan(line);
        auto holds = [line](const LineBlock& b) {
            return isKind(b, DiffBlock::separator) && b.from <= line && line < b.to;
        };
        // A hidden line has no row, so its separator's top stands in for it. That band hangs above
        // the first line after the hidden span or, failing that, below the line before it.
        if (span.to + 1 < h.n)
            if (auto [found, y] = blockTop(h, span.to + 1, false, holds); found) return y;
        if (span.from > 0)
            if (auto [found, y] = blockTop(h, span.from - 1, true, holds); found) return y;
    }
    return h.geometry(line).textTop;
}

double DiffState::deletedTop(int64_t oldLine) {
    Editor& e = editorOf(DiffSide::newSide);
    const Heights& h = e.lineHeights();
    const int64_t i = model->hunkAt(oldLine, true);
    if (i < 0 || size_t(i) >= deletedTops.size()) return h.top(h.n);
    const diff::Hunk hk = model->hunks[size_t(i)];
    auto isBand = [i](const LineBlock& b) { return isKind(b, DiffBlock::removed) && b.hunk == i; };
    const int64_t shown = shownLines(e.view.text, false);
    // The band sits above new line B0. When the hunk starts past the last shown line, it hangs
    // below that line instead.
    const int64_t at = hk.B0 < shown ? hk.B0 : std::max<int64_t>(shown - 1, 0);
    const auto [found, y] = blockTop(h, at, hk.B0 >= shown && shown > 0, isBand);
    const std::vector<double>& tops = deletedTops[size_t(i)];
    const int64_t k = oldLine - hk.A0;
    if (!found || k < 0 || size_t(k) >= tops.size()) return h.geometry(at).top;
    return y + tops[size_t(k)];
}

double DiffState::LineTop(DiffSide side, int64_t line) {
    ensure();
    line = std::max<int64_t>(line, 0);
    if (side == DiffSide::newSide || !unified()) return rowsTop(editorOf(side).lineHeights(), line);
    int64_t delta = 0;
    for (const diff::Hunk& h : model->hunks) {
        if (line < h.A0) break;
        if (line < h.A1) {
            if (line < Old->LineCount()) return deletedTop(line);
            break;
        }
        delta = h.B1 - h.A1;
    }
    return rowsTop(editorOf(DiffSide::newSide).lineHeights(), line + delta);
}

int64_t DiffState::deletedLineAt(const LineBlock& block, double y) const {
    if (block.hunk < 0 || size_t(block.hunk) >= deletedTops.size() || block.to <= block.from)
        return block.from;
    const std::vector<double>& tops = deletedTops[size_t(block.hunk)];
    const size_t lines = std::min(tops.size(), size_t(block.to - block.from));
    // Finds the last line starting at or above `y`, which is relative to the band, so the tops
    // must ascend. With tops 0, 20, 40 and y = 25 it gives k = 1.
    const auto it = std::upper_bound(tops.begin(), tops.begin() + lines, y);
    const int64_t k = std::max<int64_t>(it - tops.begin() - 1, 0);
    return std::clamp(block.from + k, block.from, block.to - 1);
}

// The pointer wins over the caret, and the caret counts only while the new side has focus. A
// unified view skips the old editor and takes the pointer's answer even when it is -1.
int64_t DiffState::activeHunk() {
    for (size_t i = 0; i < 2; i++) {
        if (unified() && i == 0) continue;
        const Editor* e = eds[i].get();
        if (!e || !e->pointer.inside || e->pointer.line < 0) continue;
        if (unified()) return model->hunkAtNew(e->pointer.line);
        if (sides[i])
            if (const int64_t k = sides[i]->hunkOf(e->pointer.line); k >= 0) return k;
        if (i == 1)
            if (const int64_t k = model->hunkAtNew(e->pointer.line); k >= 0) return k;
    }
    if (const Editor* n = eds[1].get(); n && n->focused) {
        const rope::Text& t = n->view.text;
        return model->hunkAtNew(t.LineOf(std::clamp<int64_t>(n->primary().head, 0, t.Len())));
    }
    return -1;
}

// Total height and scroll are read from the new side alone, whichever way the diff is shown.
DiffGeom DiffState::geom() {
    Editor& n = editorOf(DiffSide::newSide);
    const Heights& h = n.lineHeights();
    return {blocksV, wrapVersion(oldLines()), wrapVersion(n.view), h.top(h.n), n.scroll.y};
}

}  // namespace tolva::editor
