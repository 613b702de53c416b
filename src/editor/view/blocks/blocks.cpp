/*
 * Keeps the view's copy of the host's blocks, turns it into layout rows, and finds the invisible
 * replacements that a block stands in for. `setBlocks` and `settleBlocks` change the list and mark
 * the rows stale when the layout is affected; `blockRows` rebuilds them on the next request. The
 * searches by line rely on the list staying sorted by `blockLess`, so both functions restore that
 * order before they return.
 */
#include "editor/view/blocks/blocks.h"

#include <algorithm>
#include <atomic>
#include <ranges>
#include <span>

#include "editor/editor.h"
#include "editor/view/decorations/replacements.h"

namespace tolva::editor {

namespace {

// The first version is 1, which leaves 0 for a state whose rows were never built. Relaxed order is
// enough, since only the uniqueness of the number matters.
uint64_t nextRowsVersion() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool sameSlot(const AppBlock& a, const AppBlock& b) {
    return a.block.Line == b.block.Line && a.block.Above == b.block.Above;
}

bool folded(Editor& e, int64_t line) {
    const auto& spans = e.hiddenSpans();
    auto it =
        std::ranges::partition_point(spans, [line](const LineSpan& s) { return s.to < line; });
    return it != spans.end() && it->from <= line;
}

}  // namespace

// Two blocks on the same line and side compare equal, so a stable sort keeps the host's order
// between them.
bool blockLess(const AppBlock& a, const AppBlock& b) {
    if (a.block.Line != b.block.Line) return a.block.Line < b.block.Line;
    return a.block.Above && !b.block.Above;
}

float blockHeight(const ViewState& v, const AppBlock& b) {
    // Tested by flag, not by value, so a measured height of 0 holds.
    if (b.measured) return b.height;
    if (b.block.Height > 0) return b.block.Height;
    return v.lineHeight > 0 ? v.lineHeight : v.layout->lineHeights().lh;
}

void setBlocks(Editor& e, const std::vector<Block>& list) {
    BlockState& s = e.view.blocks;
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineOf(text.Len());
    s.scratch.clear();
    for (const Block& b : list)
        if (b.Content && b.Line >= 0 && b.Line <= last) s.scratch.push_back({b, 0, 0, 0, false});
    if (!std::ranges::is_sorted(s.scratch, blockLess))
        std::ranges::stable_sort(s.scratch, blockLess);
    size_t cur = 0;
    for (AppBlock& b : s.scratch) {
        // Both lists are sorted, so one pass pairs them. Old blocks passed over here are gone from
        // the host's list, and their ids are not given out again. With ids 1 and 2 in a slot, a
        // third block there gets a new id.
        while (cur < s.list.size() && blockLess(s.list[cur], b))
            cur++;
        if (cur < s.list.size() && sameSlot(s.list[cur], b)) {
            const AppBlock& old = s.list[cur++];
            b.at = old.at;
            b.id = old.id;
            b.height = old.height;
            b.measured = old.measured;
        } else {
            b.id = ++s.nextBlock;
            b.at = text.LineStart(b.block.Line);
        }
    }
    bool same = s.scratch.size() == s.list.size();
    for (size_t i = 0; same && i < s.list.size(); i++) {
        const AppBlock &a = s.list[i], &b = s.scratch[i];
        // Content and label are left out, as they do not change the rows.
        same = a.id == b.id && sameSlot(a, b) && blockHeight(e.view, a) == blockHeight(e.view, b);
    }
    if (!same) s.stale = true;
    std::swap(s.list, s.scratch);
    s.scratch.clear();
}

void settleBlocks(ViewState& v) {
    BlockState& s = v.blocks;
    const int64_t n = v.text.Len();
    for (AppBlock& b : s.list) {
        const int64_t line = v.text.LineOf(std::clamp<int64_t>(b.at, 0, n));
        if (line != b.block.Line) s.stale = true;
        b.block.Line = line;
        b.at = v.text.LineStart(line);
    }
    if (!std::ranges::is_sorted(s.list, blockLess)) {
        std::ranges::stable_sort(s.list, blockLess);
        s.stale = true;
    }
}

const std::vector<LineBlock>& blockRows(Editor& e) {
    BlockState& s = e.view.blocks;
    // Leftover rows must still be cleared once after the last block goes, so both have to be
    // empty.
    if (s.list.empty() && s.rows.empty()) {
        s.stale = false;
        return s.rows;
    }
    const float lh = blockHeight(e.view, AppBlock{});
    const auto& spans = e.hiddenSpans();
    if (!s.stale && s.rowsHeight == lh && s.rowsRepls == e.view.replVersion &&
        s.rowsFolded == spans)
        return s.rows;
    s.rowsHeight = lh;
    s.rowsRepls = e.view.replVersion;
    s.rowsFolded = spans;
    s.stale = false;
    s.rowsVersion = nextRowsVersion();
    s.rows.clear();
    for (size_t i = 0; i < s.list.size(); i++) {
        const AppBlock& b = s.list[i];
        LineBlock row;
        row.line = b.block.Line;
        row.below = !b.block.Above;
        row.height = blockHeight(e.view, b);
        row.kind = kHostBlockKind;
        row.from = b.id;
        // The index holds only while the list is unchanged.
        row.to = int64_t(i);
        row.sticky = standInReplacement(e.view, row.line) && !folded(e, row.line);
        s.rows.push_back(row);
    }
    return s.rows;
}

const Replacement* standInReplacement(const ViewState& v, int64_t line) {
    const rope::Text& text = v.text;
    const int64_t start = text.LineStart(line);
    auto it = std::ranges::partition_point(
        v.repls, [start](const Replacement& r) { return r.End <= start; });
    if (it == v.repls.end()) return nullptr;
    const Replacement& r = *it;
    const bool invisible = !r.Content && r.Text.empty();
    if (r.Start > start || !invisible) return nullptr;
    const int64_t first = text.LineOf(r.Start);
    if (text.LineStart(first) != r.Start || line >= text.LineOf(r.End)) return nullptr;
    return &r;
}

const Replacement* standIn(Editor& e, int64_t line) {
    const BlockState& s = e.view.blocks;
    if (s.list.empty()) return nullptr;
    const Replacement* r = standInReplacement(e.view, line);
    if (!r) return nullptr;
    const int64_t first = e.view.text.LineOf(r->Start), end = e.view.text.LineOf(r->End);
    auto it = std::ranges::partition_point(
        s.list, [first](const AppBlock& b) { return b.block.Line < first; });
    // Any unfolded block on the hidden lines will do, not just one on `line`.
    for (; it != s.list.end() && it->block.Line < end; ++it)
        if (!folded(e, it->block.Line)) return r;
    return nullptr;
}

const Replacement* standInWithin(Editor& e, int64_t first, int64_t last, bool fromTop) {
    const std::vector<AppBlock>& list = e.view.blocks.list;
    const auto lo = std::ranges::partition_point(
        list, [first](const AppBlock& b) { return b.block.Line < first; });
    // Searching from `lo` makes the run empty, not reversed, when `last` is before `first`.
    const auto hi = std::ranges::partition_point(
        lo, list.end(), [last](const AppBlock& b) { return b.block.Line <= last; });
    const std::span<const AppBlock> run(lo, hi);
    auto found = [&](const AppBlock& b) { return standIn(e, b.block.Line); };
    if (fromTop) {
        for (const AppBlock& b : run)
            if (const Replacement* r = found(b)) return r;
    } else {
        for (const AppBlock& b : std::views::reverse(run))
            if (const Replacement* r = found(b)) return r;
    }
    return nullptr;
}

}  // namespace tolva::editor
