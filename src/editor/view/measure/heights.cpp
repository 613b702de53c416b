/*
 * Turns a line count, row height, hidden spans, styled rows, wrapped rows and attached blocks into
 * vertical positions, and finds the line at a given y. Setters keep their input and mark the state
 * dirty when it differs; `update` rebuilds running sums on the next query. `top` adds those sums
 * to plain row arithmetic, and `lineAt` bisects over `top`, so the two agree. The private sum
 * helpers read what `update` built, so it has to run before them.
 */
#include "editor/view/measure/heights.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace tolva::editor {

int compareBlockPosition(const LineBlock& a, const LineBlock& b) {
    if (a.line != b.line) return a.line < b.line ? -1 : 1;
    if (a.below != b.below) return a.below ? 1 : -1;
    return 0;
}

bool Heights::setHidden(std::span<const LineSpan> spans, uint64_t version) {
    if (version != 0 && version == hiddenVersion_) return false;
    // Stored even when the spans turn out equal, so the next call with this version returns early.
    // A call with version 0 also forgets the old name, which may no longer fit the spans held.
    hiddenVersion_ = version;
    // What is held is bounded already: the same spans again cost no copy.
    if (std::ranges::equal(spans, hidden_)) return false;
    // Lines are at least 0, and one past any line is still a number.
    std::vector<LineSpan> bounded;
    bounded.reserve(spans.size());
    for (LineSpan s : spans) {
        s.from = std::max<int64_t>(s.from, 0);
        s.to = std::min(s.to, std::numeric_limits<int64_t>::max() - 1);
        if (s.from <= s.to) bounded.push_back(s);
    }
    if (bounded == hidden_) return false;
    hidden_ = std::move(bounded);
    dirty_ = true;
    return true;
}

void Heights::setLineCount(int64_t lines) {
    if (lines == n) return;
    n = lines;
    dirty_ = true;
}

void Heights::setLineHeight(float height) {
    if (height == lh) return;
    lh = height;
    dirty_ = true;
}

void Heights::setBlocks(std::span<const LineBlock> list, uint64_t version) {
    if (version != 0 && version == blocksVersion_) return;
    blocksVersion_ = version;
    if (std::ranges::equal(list, blocks_)) return;
    scratch_.assign(list.begin(), list.end());
    // Stable, so blocks on the same side of one line stack in the order the caller gave them.
    std::ranges::stable_sort(scratch_, [](const LineBlock& a, const LineBlock& b) {
        return compareBlockPosition(a, b) < 0;
    });
    if (scratch_ == blocks_) return;
    blocks_.swap(scratch_);
    dirty_ = true;
}

size_t Heights::spanFrom(int64_t line) const {
    const auto it = std::ranges::lower_bound(hidden_, line, {}, &LineSpan::to);
    return static_cast<size_t>(it - hidden_.begin());
}

bool Heights::isHidden(int64_t line) const {
    const size_t i = spanFrom(line);
    return i < hidden_.size() && hidden_[i].from <= line;
}

LineSpan Heights::hiddenSpan(int64_t line) const {
    const size_t i = spanFrom(line);
    if (i < hidden_.size() && hidden_[i].from <= line) return hidden_[i];
    return {line, line};
}

void Heights::update() const {
    // Hidden rows count wrapped rows; without hidden spans `top` reads the
    // counts directly.
    if (wraps.on() && (!hidden_.empty() || !styles_.empty()) && wraps.version() != wrapsSeen_)
        dirty_ = true;
    if (!dirty_) return;
    dirty_ = false;
    // Makes `version` draw a new name; 0 is never given out.
    version_ = 0;
    wrapsSeen_ = wraps.version();
    entries_.clear();
    for (const LineBlock& b : blocks_) {
        // `isHidden` reads just `hidden_`, so it can be called while the sums are being rebuilt.
        if (b.line < 0 || b.line >= n || (!b.sticky && isHidden(b.line))) continue;
        if (!entries_.empty() && entries_.back().line == b.line) {
            entries_.back().extra += b.height;
        } else {
            entries_.push_back({b.line, b.height});
        }
    }
    // One element longer than `entries_`: index i holds the sum of the entries before i, so a
    // bisection that ends past the last entry still reads the total.
    prefix_.assign(1, 0.0);
    for (const HeightEntry& e : entries_)
        prefix_.push_back(prefix_.back() + e.extra);
    hiddenRows_.assign(1, 0);
    for (const LineSpan& s : hidden_) {
        hiddenRows_.push_back(hiddenRows_.back() + rowsOf(s.from, std::min(n, s.to + 1)));
    }
    stylePrefix_.assign(1, 0.0);
    for (const StyledRow& r : styles_) {
        double add = 0;
        if (r.line >= 0 && r.line < n && !isHidden(r.line)) {
            // Just the difference from `lh` is kept, because `top` already counts these rows at
            // `lh`. With `lh` 20, a 30 high line of two rows adds 20.
            add = static_cast<double>(r.height - lh) * static_cast<double>(1 + wraps.extra(r.line));
        }
        stylePrefix_.push_back(stylePrefix_.back() + add);
    }
}

void Heights::setStyles(std::vector<StyledRow> list) {
    if (list == styles_) return;
    styles_ = std::move(list);
    dirty_ = true;
}

float Heights::rowHeight(int64_t line) const {
    const auto it = std::ranges::lower_bound(styles_, line, {}, &StyledRow::line);
    return it != styles_.end() && it->line == line ? it->height : lh;
}

double Heights::styledBefore(int64_t line) const {
    const auto it = std::ranges::lower_bound(styles_, line, {}, &StyledRow::line);
    return stylePrefix_[static_cast<size_t>(it - styles_.begin())];
}

int64_t Heights::rowsOf(int64_t a, int64_t b) const {
    if (a >= b) return 0;
    return (b - a) + wraps.before(b) - wraps.before(a);
}

double Heights::extraBefore(int64_t line) const {
    const auto it = std::ranges::lower_bound(entries_, line, {}, &HeightEntry::line);
    return prefix_[static_cast<size_t>(it - entries_.begin())];
}

int64_t Heights::hiddenBefore(int64_t line) const {
    const size_t i = spanFrom(line);
    int64_t rows = hiddenRows_[i];
    if (i < hidden_.size() && hidden_[i].from < line) rows += rowsOf(hidden_[i].from, line);
    return rows;
}

double Heights::top(int64_t line) const {
    update();
    line = std::clamp<int64_t>(line, 0, std::max<int64_t>(n, 0));
    return extraBefore(line) + styledBefore(line) +
           static_cast<double>(lh) *
               static_cast<double>(line + wraps.before(line) - hiddenBefore(line));
}

uint64_t Heights::version() const {
    // Shared by all instances, so two of them do not get the same name. Relaxed order is enough,
    // as the number alone matters.
    static std::atomic<uint64_t> drawn{0};
    update();
    // `update` skips the rebuild on new wrap counts when nothing is hidden or styled, so they are
    // checked here too.
    if (version_ == 0 || versionWraps_ != wraps.version()) {
        version_ = drawn.fetch_add(1, std::memory_order_relaxed) + 1;
        versionWraps_ = wraps.version();
    }
    return version_;
}

int64_t Heights::lineAt(double y) const {
    update();
    int64_t lo = 0, hi = std::max<int64_t>(n - 1, 0);
    while (lo < hi) {
        // Rounds up, so that `lo = mid` makes progress when two lines are left. The search ends on
        // the last line whose top is not past y, or on 0.
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (top(mid) <= y) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    int64_t line = lo;
    if (isHidden(line) && line + 1 < n && y < top(line + 1)) {
        // A host block kept on a hidden line is found at that line.
        double at = top(line);
        for (const LineBlock& b : lineRun(line)) {
            if (!b.sticky) continue;
            if (b.kind == 5 && y >= at && y < at + b.height) return line;
            at += b.height;
        }
    }
    // A hidden result moves to the line after its span if y reaches that line, else to the one
    // before the span. It loops because spans may touch.
    while (line > 0 && isHidden(line)) {
        const LineSpan span = hiddenSpan(line);
        if (span.to + 1 < n && y >= top(span.to + 1)) return span.to + 1;
        line = span.from - 1;
    }
    return std::max<int64_t>(line, 0);
}

std::span<const LineBlock> Heights::lineRun(int64_t line) const {
    const auto first = std::ranges::lower_bound(blocks_, line, {}, &LineBlock::line);
    const auto last = std::ranges::upper_bound(first, blocks_.end(), line, {}, &LineBlock::line);
    return {first, last};
}

LineBlocks Heights::blocksOf(int64_t line) const {
    LineBlocks out;
    const bool hiddenLine = isHidden(line);
    for (const LineBlock& b : lineRun(line)) {
        if (hiddenLine && !b.sticky) continue;
        (b.below ? out.below : out.above).push_back(b);
    }
    return out;
}

LineGeometry Heights::geometry(int64_t line) const {
    LineGeometry g;
    g.hidden = isHidden(line);
    g.top = top(line);
    double above = 0, below = 0;
    for (const LineBlock& b : lineRun(line)) {
        if (g.hidden && !b.sticky) continue;
        (b.below ? below : above) += b.height;
    }
    g.textTop = g.top + above;
    const auto rows = static_cast<double>(1 + wraps.extra(line));
    // A hidden line has no text, so its sticky blocks above and below meet at `textTop`.
    g.textBottom = g.hidden ? g.textTop : g.textTop + static_cast<double>(rowHeight(line)) * rows;
    g.bottom = g.textBottom + below;
    return g;
}

void eachShownLine(const Heights& h, int64_t first, int64_t last,
                   FunctionRef<void(int64_t)> visit) {
    const std::vector<LineSpan>& hidden = h.hidden();
    // `visit` must not change the hidden spans, as `span` points into them while the lines
    // advance.
    auto span = std::ranges::lower_bound(hidden, first, {}, &LineSpan::to);
    for (int64_t line = std::max<int64_t>(first, 0); line <= std::min(last, h.n - 1);) {
        if (span != hidden.end() && span->from <= line) {
            line = span->to + 1;
            ++span;
            continue;
        }
        visit(line++);
    }
}

void eachBlock(const Heights& h, int64_t first, int64_t last,
               FunctionRef<void(const LineBlock&, double)> visit) {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, h.n - 1);
    const std::vector<LineBlock>& rows = h.blocks();
    auto it = std::ranges::lower_bound(rows, first, {}, &LineBlock::line);
    while (it != rows.end() && it->line <= last) {
        const int64_t line = it->line;
        const LineGeometry g = h.geometry(line);
        double above = g.top, below = g.textBottom;
        // Takes in the line's whole run, skipped blocks included, so the outer loop goes on at the
        // next line with blocks.
        for (; it != rows.end() && it->line == line; ++it) {
            if (g.hidden && !it->sticky) continue;
            double& at = it->below ? below : above;
            visit(*it, at);
            at += it->height;
        }
    }
}

// Bands are half-open, so a y where two meet belongs to the lower one. A y on the text rows gives
// nothing.
std::optional<BlockBand> blockInSlot(const Heights& h, int64_t line, double y) {
    const LineGeometry g = h.geometry(line);
    const LineBlocks blocks = h.blocksOf(line);
    double at = g.top;
    for (const LineBlock& b : blocks.above) {
        if (y >= at && y < at + b.height) return BlockBand{b, at};
        at += b.height;
    }
    at = g.textBottom;
    for (const LineBlock& b : blocks.below) {
        if (y >= at && y < at + b.height) return BlockBand{b, at};
        at += b.height;
    }
    return std::nullopt;
}

}  // namespace tolva::editor
