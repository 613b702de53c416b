/*
 * Describes the editor's last painted frame to assistive tools: as a text value with selection and
 * line rectangles, and on a comparison side as child nodes for lines and deleted lines. Both
 * walks, `eachLineBox` and `accessLines`, first ask `paintedFrame` whether the current layout is
 * on screen, then step down the shown lines, taking the blocks above a line, its text and the
 * blocks below it. Results leave through callbacks, and `accessibility` and `addAccessLines` copy
 * them into the toolkit's types. Line ranges include both ends, while a block's `from`/`to`
 * excludes `to`.
 */
#include "editor/view/accessibility.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/utf8.h"

namespace tolva::editor {

namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kDeletedSalt = 0xD6E8FEB86659FD93ULL;
constexpr uint8_t kDeletedBlock = 1;
constexpr uint8_t kSeparatorBlock = 2;

// The SplitMix64 output mix. Each step can be undone on 64 bits, so different inputs give
// different results, except that 0 is moved to 1 and shares it with the one input that mixes to 1.
uint64_t finish(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z == 0 ? 1 : z;
}

// The painted frame's visible y range and the box lines are placed in.
struct Frame {
    const Editor& e;
    double top = 0, bottom = 0;

    // Touching an edge is not enough: with a range of 20 to 120, a row at 0 of height 20 is out
    // and one at 119 is in. A row without height is never visible.
    bool visible(double y, double h) const { return h > 0 && y + h > top && y < bottom; }
    // `y` counts from the top of the text, so the scroll position is taken off here. The rectangle
    // is not cut to the visible range; a gutter wider than the box gives width 0.
    platform::ui::Rect bounds(double y, double h) const {
        return {e.frame.box.x + e.frame.gutterW, static_cast<float>(e.frame.box.y + y - e.scroll.y),
                std::max(e.frame.box.w - e.frame.gutterW, 0.0F), static_cast<float>(h)};
    }
};

std::optional<Frame> paintedFrame(const Editor& e) {
    // Line geometry belongs to the newest build; until that build is painted, it would describe
    // positions that are not on screen.
    if (e.frame.box.w <= 0 || e.frame.box.h <= 0 || e.builds != e.paintedBuild) return std::nullopt;
    Frame f{e};
    if (e.options.fitContent) {
        f.top = e.shown.y.first;
        f.bottom = e.shown.y.second;
    } else {
        f.top = e.scroll.y;
        f.bottom = e.scroll.y + e.frame.box.h;
    }
    return f;
}

// The shown lines, bounded to the text.
std::pair<int64_t, int64_t> shownLines(const Editor& e) {
    // `last` is inclusive. If the text has shrunk since the lines were recorded, the range shrinks
    // with it, possibly to nothing, and the callers' loops then do not run.
    const int64_t last = std::min(e.shown.lines.second, e.view.text.LineCount() - 1);
    return {std::max<int64_t>(e.shown.lines.first, 0), last};
}

// Adds boxes in order, dropping one that starts inside the previous box.
class BoxList {
public:
    BoxList(int64_t a, int64_t b, FunctionRef<void(const LineBox&)> out)
        : a_(a), b_(b), out_(out) {}

    void add(int64_t first, int64_t last, const platform::ui::Rect& bounds) {
        first = std::max(first, a_);
        last = std::min(last, b_);
        if (first > last) return;
        const int64_t line = first - a_;
        // Boxes must arrive in line order, because a late one is dropped whole, not trimmed. This
        // is how a separator wins over the fold of the same lines.
        if (line < end_) return;
        const int64_t n = last - first + 1;
        out_({line, n > 1 ? n : 0, bounds});
        end_ = line + n;
    }

private:
    int64_t a_, b_;
    FunctionRef<void(const LineBox&)> out_;
    int64_t end_ = 0;  // the line after the last box's
};

// The separators of a stack of blocks starting at y stand for their lines.
double separators(const Frame& f, BoxList& boxes, const std::vector<LineBlock>& stack, double y) {
    for (const LineBlock& b : stack) {
        // `b.to` is one past the last line, while `add` takes an inclusive end. The height is
        // added for blocks of other kinds too, as they still push the later ones down.
        if (b.kind == kSeparatorBlock && b.from < b.to && f.visible(y, b.height))
            boxes.add(b.from, b.to - 1, f.bounds(y, b.height));
        y += b.height;
    }
    return y;
}

}  // namespace

uint64_t nodeIdentity(uint64_t parent, uint64_t k) {
    // The product wraps at 64 bits, and the odd factor keeps it different for each `k`, so
    // siblings under one parent start from different inputs.
    return finish(parent ^ (k * kGolden));
}

uint64_t saltedIdentity(uint64_t parent, uint64_t k) {
    return finish(parent ^ (k * kGolden) ^ kDeletedSalt);
}

std::vector<LineBox> lineBoxes(Editor& e, int64_t a, int64_t b) {
    std::vector<LineBox> out;
    eachLineBox(e, a, b, [&out](const LineBox& box) { out.push_back(box); });
    return out;
}

void eachLineBox(Editor& e, int64_t a, int64_t b, FunctionRef<void(const LineBox&)> each) {
    const std::optional<Frame> f = paintedFrame(e);
    if (!f || a > b) return;
    const Heights& h = e.lineHeights();
    BoxList boxes(a, b, each);
    // The fold passed over since the last shown line, when `inFold`.
    LineSpan folded;
    bool inFold = false;
    std::optional<platform::ui::Rect> previous;
    const auto [first, last] = shownLines(e);
    for (int64_t i = first; i <= last;) {
        if (h.isHidden(i)) {
            folded = h.hiddenSpan(i);
            inFold = true;
            // The `max` moves the walk on by at least one line, even if the span were to end
            // before `i`.
            i = std::max(folded.to, i) + 1;
            continue;
        }
        const LineGeometry g = h.geometry(i);
        const LineBlocks stacks = h.blocksOf(i);
        // Separators come before the pending fold: when both stand for the same lines, the first
        // box is kept, and the separator has its own place on screen.
        separators(*f, boxes, stacks.above, g.top);
        if (inFold && previous) boxes.add(folded.from, folded.to, *previous);
        inFold = false;
        const double textH = g.textBottom - g.textTop;
        if (f->visible(g.textTop, textH)) boxes.add(i, i, f->bounds(g.textTop, textH));
        // Reset before the height test, so that a fold after a line without text height does not
        // take the box of some earlier line.
        previous.reset();
        if (textH > 0) previous = f->bounds(g.textTop, textH);
        separators(*f, boxes, stacks.below, g.textBottom);
        i++;
    }
    // A fold that runs to the last shown line still sits in its line's box.
    if (inFold && previous) boxes.add(folded.from, folded.to, *previous);
}

void accessDeleted(Editor& e, const SideDecor& side, const LineBlock& b, uint64_t parent,
                   AddAccessLine add, double blockTop, double visibleTop, double visibleBottom) {
    // `b.hunk` selects the list of recorded tops, one per deleted line and relative to the block's
    // own top. A block with no hunk, no lines or too few recorded tops gives no nodes at all.
    if (b.hunk < 0 || static_cast<size_t>(b.hunk) >= side.deletedTops.size() || b.to <= b.from)
        return;
    const std::vector<double>& tops = side.deletedTops[static_cast<size_t>(b.hunk)];
    const int64_t count = b.to - b.from;
    if (static_cast<int64_t>(tops.size()) < count) return;
    const auto end = tops.begin() + count;
    // Needs ascending tops. The search finds the first line starting below the visible top, and
    // the walk begins one line earlier, since that line may reach into view. With tops 0, 20, 60
    // and an offset of 55, it starts at index 1.
    const auto below = std::upper_bound(tops.begin(), end, visibleTop - blockTop);
    const int64_t start = std::max<int64_t>(below - tops.begin() - 1, 0);
    const Frame f{e, visibleTop, visibleBottom};
    const double lineH = e.view.lineHeight > 0 ? e.view.lineHeight : 1;
    const int64_t oldLines = side.oldText.LineCount();
    for (int64_t k = start; k < count; k++) {
        const double top = blockTop + tops[static_cast<size_t>(k)];
        if (top >= visibleBottom) break;
        const int64_t line = b.from + k;
        // Wraps are the extra rows, so a line with 1 wrap is two rows high. A missing or negative
        // entry counts as one row.
        const auto wraps = line >= 0 && static_cast<size_t>(line) < side.oldWraps.size()
                               ? side.oldWraps[static_cast<size_t>(line)]
                               : 0;
        const double height = lineH * static_cast<double>(1 + std::max<int64_t>(wraps, 0));
        if (!f.visible(top, height)) continue;
        AccessLine node;
        // Built from the old line number, not the place in the block, so the id survives
        // scrolling.
        node.ID = saltedIdentity(parent, static_cast<uint64_t>(line + 1));
        node.Role = accessRole::deletion;
        node.Bounds = f.bounds(top, height);
        if (line >= 0 && line < oldLines) node.Label = side.oldText.Line(line);
        node.Description = e.texts.OldLine(
            side.oldExcerpts.empty() ? line + 1 : excerptNumber(side.oldExcerpts, line));
        add(std::move(node));
    }
}

void accessLines(Editor& e, uint64_t parent, AddAccessLine add) {
    const SideDecor* side = e.options.decor.get();
    if (!side) return;
    const std::optional<Frame> f = paintedFrame(e);
    if (!f) return;
    const Heights& h = e.lineHeights();
    auto deleted = [&](const std::vector<LineBlock>& stack, double y) {
        for (const LineBlock& b : stack) {
            if (b.kind == kDeletedBlock)
                accessDeleted(e, *side, b, parent, add, y, f->top, f->bottom);
            y += b.height;
        }
    };
    const auto [first, last] = shownLines(e);
    for (int64_t i = first; i <= last;) {
        if (h.isHidden(i)) {
            const LineSpan span = h.hiddenSpan(i);
            // Deleted lines kept on hidden lines are still read out.
            eachBlock(h, span.from, span.to, [&](const LineBlock& b, double y) {
                if (b.kind == kDeletedBlock)
                    accessDeleted(e, *side, b, parent, add, y, f->top, f->bottom);
            });
            i = std::max(span.to, i) + 1;
            continue;
        }
        const LineGeometry g = h.geometry(i);
        const LineBlocks stacks = h.blocksOf(i);
        deleted(stacks.above, g.top);
        const double textH = g.textBottom - g.textTop;
        // An empty side gets no line nodes, but the deleted blocks around its lines are still
        // visited.
        if (!side->empty() && f->visible(g.textTop, textH)) {
            AccessLine node;
            node.ID = nodeIdentity(parent, static_cast<uint64_t>(i + 1));
            if (side->hunkOf(i) < 0)
                node.Role = accessRole::text;
            else
                node.Role = side->old ? accessRole::deletion : accessRole::insertion;
            node.Bounds = f->bounds(g.textTop, textH);
            node.Label = e.view.text.Line(i);
            node.Description = e.texts.Line(side->number(i));
            add(std::move(node));
        }
        deleted(stacks.below, g.textBottom);
        i++;
    }
}

}  // namespace tolva::editor

namespace tolva::editor {

namespace {

// Characters (code points; a stray byte counts as one) of the first `bytes` of s.
int64_t charsIn(std::string_view s, int64_t bytes) {
    // An offset past the end counts the whole text. One inside a character counts that character
    // too: 2 bytes of "aé" give 2.
    const auto end = size_t(std::clamp<int64_t>(bytes, 0, int64_t(s.size())));
    int64_t n = 0;
    for (size_t i = 0; i < end;) {
        const int size = std::max(1, utf8::decode(s.substr(i)).size);
        i += size_t(size);
        ++n;
    }
    return n;
}

// Into the node's own vectors, which a tree built again keeps.
void setBoxes(Editor& e, platform::ui::AccessNode& node, int64_t a, int64_t b) {
    // Cleared first, so a frame that is not painted leaves no boxes from an earlier fill. The two
    // vectors run in parallel: entry n of each describes the same box.
    node.lineBoxes.clear();
    node.lineSpans.clear();
    eachLineBox(e, a, b, [&node](const LineBox& box) {
        node.lineBoxes.push_back(box.Bounds);
        node.lineSpans.emplace_back(box.Line, box.Count);
    });
}

// Into the node's own storage, which a tree built again keeps: a frame that
// changed nothing copies without allocating.
void copyInto(std::string& out, const rope::Text& t, int64_t from, int64_t to) {
    out.clear();
    out.reserve(size_t(std::max<int64_t>(to - from, 0)));
    t.Chunks(from, to, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
}

platform::ui::Role roleOf(uint8_t platformRole) {
    switch (platformRole) {
        case accessRole::insertion:
            return platform::ui::Role::Insertion;
        case accessRole::deletion:
            return platform::ui::Role::Deletion;
        default:
            return platform::ui::Role::Text;
    }
}

}  // namespace

void accessibility(Editor& e, platform::ui::AccessNode& node) {
    node.states |= platform::ui::states::MultiLine;
    if (e.options.readOnly) node.states |= platform::ui::states::ReadOnly;
    const rope::Text& t = e.view.text;
    const int64_t lastLine = t.LineCount() - 1;
    if (t.Len() > kWholeValueLimit) {
        const int64_t first = std::clamp<int64_t>(e.scroll.anchorLine, 0, lastLine);
        const int64_t last = std::min(first + kValueLinesAfterTop, lastLine);
        copyInto(node.value, t, t.LineStart(first), t.LineEnd(last));
        setBoxes(e, node, first, last);
        return;
    }
    copyInto(node.value, t, 0, t.Len());
    setBoxes(e, node, 0, lastLine);
    const Sel& p = e.primary();
    const int64_t from = std::min(p.anchor, p.head), to = std::max(p.anchor, p.head);
    // Selection ends are byte offsets and are counted in the copied value, so the copy must come
    // first. In "é b", anchor 4 and head 2 give start 1, end 3 and caret 1.
    node.selectionStart = charsIn(node.value, from);
    node.selectionEnd = charsIn(node.value, to);
    node.caret = p.head == from ? node.selectionStart : node.selectionEnd;
    // A placeholder already set on the node is kept.
    if (node.placeholder.empty()) node.placeholder = e.options.placeholder;
}

void addAccessLines(Editor& e, platform::ui::AccessChildren& children) {
    accessLines(e, children.parentId(), [&children](AccessLine line) {
        platform::ui::AccessNode n;
        n.id = line.ID;
        n.role = roleOf(line.Role);
        n.bounds = line.Bounds;
        n.label = std::move(line.Label);
        n.value = std::move(line.Description);
        children.add(std::move(n));
    });
}

}  // namespace tolva::editor
