/*
 * Sizes and places a tree of nodes in two intertwined passes. measure asks how large a node would
 * be in the space offered, going down through contentSize, and keeps its last answer in the node.
 * placeNode then works from the root down, storing each node's rect and measuring again where a
 * size depends on the room really given. Rows, stacks and wrapped lines share FlexLine, whose
 * items must be started, then resolved, then placed. Infinity stands for unlimited space
 * throughout. Overlays are skipped by the tree walk and go through placeOverlay, after the node
 * they are anchored to has its rect.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace tolva::platform::ui::detail {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Tells whether children follow one another from left to right. A scroll view that scrolls both
// ways still stacks its children downwards.
bool horizontalMain(const Node* n) {
    switch (n->kind) {
        case Kind::Row:
            return true;
        case Kind::Scroll:
        case Kind::Split:
            return !n->scrollBoth && n->axis == Axis::Horizontal;
        default:
            return false;
    }
}

// Children that fail this test take no room in their parent. Loops that count children and loops
// that fill arrays must both use it, since the arrays are sized by that count.
bool inFlow(const Node* c) {
    return !c->absolute && c->kind != Kind::Overlay;
}

// The minimum is applied last and so wins over a smaller maximum: a value of 100 with maximum 60
// and minimum 80 becomes 60, then 80. The result is never negative.
float clampSize(float v, float mn, float mx) {
    if (isSet(mx)) v = std::min(v, mx);
    if (isSet(mn)) v = std::max(v, mn);
    return std::max(v, 0.f);
}

// Padding and border together. A node's width, height and rect include this frame, while its
// margin lies outside and is handled by whoever places the node.
Insets frameOf(const Node* n) {
    return {n->padding.top + n->borderWidth.top, n->padding.right + n->borderWidth.right,
            n->padding.bottom + n->borderWidth.bottom, n->padding.left + n->borderWidth.left};
}

Rect innerOf(const Node* n, Rect r) {
    Insets f = frameOf(n);
    return {r.x + f.left, r.y + f.top, std::max(0.f, r.w - f.horizontal()),
            std::max(0.f, r.h - f.vertical())};
}

// Takes margins or frames off the available space. Unlimited space stays unlimited, and finite
// space stops at 0 so that no negative limit reaches measure.
float shrinkBy(float avail, float by) {
    return std::isfinite(avail) ? std::max(0.f, avail - by) : avail;
}

Align alignOf(const Node* c, const Node* parent) {
    return c->alignSelf == Align::Auto ? parent->align : c->alignSelf;
}

float lineGapOf(const Node* n) {
    return isSet(n->lineGap) ? n->lineGap : n->gap;
}

// Natural size of a wrapping container's children within `mainAvail`: the
// widest line by the tallest lines stacked.
Size wrappedContent(Node* n, float cw, float ch, bool horiz, LayoutEnv& env) {
    float mainAvail = horiz ? cw : ch;
    float main = 0, cross = 0, lineMain = 0, lineCross = 0;
    bool lineOpen = false;
    for (Node* c = n->first; c; c = c->next) {
        if (!inFlow(c)) continue;
        float mm = horiz ? c->margin.horizontal() : c->margin.vertical();
        float cm = horiz ? c->margin.vertical() : c->margin.horizontal();
        // The first measurement finds the item's natural main size. The second, with that size
        // capped to the container, finds its cross size, because a text narrowed by the cap may
        // need more lines.
        Size s = horiz ? measure(c, kInf, shrinkBy(ch, cm), env)
                       : measure(c, shrinkBy(cw, cm), kInf, env);
        float m = std::min(horiz ? s.w : s.h, std::max(0.f, mainAvail - mm));
        Size fit =
            horiz ? measure(c, m, shrinkBy(ch, cm), env) : measure(c, shrinkBy(cw, cm), m, env);
        float add = m + mm + (lineOpen ? n->gap : 0);
        // A line breaks before an item that would overflow it, and the first item of the new line
        // pays no gap. With 100 available, gap 10 and three items of 40, the first two make 90,
        // the third would make 140, so it opens a second line and the widest line is 90.
        if (lineOpen && lineMain + add > mainAvail) {
            main = std::max(main, lineMain);
            cross += lineCross + lineGapOf(n);
            lineMain = lineCross = 0;
            add = m + mm;
        }
        lineMain += add;
        lineCross = std::max(lineCross, (horiz ? fit.h : fit.w) + cm);
        lineOpen = true;
    }
    main = std::max(main, lineMain);
    cross += lineCross;
    return horiz ? Size{main, cross} : Size{cross, main};
}

// Natural size of a flex container's in-flow children.
Size flexContent(Node* n, float cw, float ch, bool horiz, LayoutEnv& env) {
    // Wrapping needs a finite main size to break against; with unlimited space everything stays on
    // one line and is summed below.
    if (n->wrap && std::isfinite(horiz ? cw : ch)) return wrappedContent(n, cw, ch, horiz, env);
    float main = 0, cross = 0;
    int count = 0;
    for (Node* c = n->first; c; c = c->next) {
        if (!inFlow(c)) continue;
        // Items are measured with unlimited main space, so the sum is what they would like to
        // have. Growing and shrinking happen only when they are placed.
        Size s = horiz ? measure(c, kInf, shrinkBy(ch, c->margin.vertical()), env)
                       : measure(c, shrinkBy(cw, c->margin.horizontal()), kInf, env);
        if (horiz) {
            main += s.w + c->margin.horizontal();
            cross = std::max(cross, s.h + c->margin.vertical());
        } else {
            main += s.h + c->margin.vertical();
            cross = std::max(cross, s.w + c->margin.horizontal());
        }
        ++count;
    }
    if (count > 1) main += n->gap * float(count - 1);
    return horiz ? Size{main, cross} : Size{cross, main};
}

struct GridItem {
    Node* node;
    std::uint32_t row, col, span;
};

// Column widths and row heights exclude the gaps, which users of the tracks add themselves. The
// arrays come from the layout arena, and items holds in-flow children only.
struct GridTracks {
    GridItem* items = nullptr;
    std::uint32_t count = 0;
    float* colW = nullptr;
    float* rowH = nullptr;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
};

// Resolves the tracks in dependency order: cells get their positions, then fixed and content
// columns their widths, then fraction columns what remains, and rows come last because a cell's
// height depends on its width. The grid needs at least one column, as the clamping below uses the
// column count minus one; callers check this first.
GridTracks gridTracks(Node* n, float cw, LayoutEnv& env) {
    GridTracks t;
    const GridInfo& g = *n->grid;
    t.cols = g.count;
    std::uint32_t inflow = 0;
    for (Node* c = n->first; c; c = c->next)
        inflow += inFlow(c);
    t.items = env.arena.array<GridItem>(inflow);
    std::uint32_t curRow = 0, curCol = 0;
    for (Node* c = n->first; c; c = c->next) {
        if (!inFlow(c)) continue;
        GridItem it{c, 0, 0, 1};
        // An explicit cell is pulled inside the columns: with 3 columns, column 5 and span 2
        // become column 2 and span 1. It does not move the cursor for automatic cells, which fill
        // rows from left to right on their own.
        if (c->cellSet) {
            it.row = c->row;
            it.col = std::min<std::uint32_t>(c->column, t.cols - 1);
            it.span = std::min<std::uint32_t>(c->columnSpan, t.cols - it.col);
        } else {
            if (curCol >= t.cols) {
                curCol = 0;
                ++curRow;
            }
            it.row = curRow;
            it.col = curCol++;
        }
        t.rows = std::max(t.rows, it.row + 1);
        t.items[t.count++] = it;
    }
    // Both arrays have to start at zero, because content widths and row heights are built up by
    // taking maximums with what is already there.
    t.colW = env.arena.array<float>(t.cols);
    t.rowH = env.arena.array<float>(t.rows);

    float fixed = 0, fractions = 0;
    for (std::uint32_t i = 0; i < t.cols; ++i) {
        const Track& tr = g.columns[i];
        if (tr.type == Track::Type::Fixed) {
            t.colW[i] = std::max(0.f, tr.value);
            fixed += t.colW[i];
        } else if (tr.type == Track::Type::Fraction) {
            fractions += std::max(0.f, tr.value);
        }
    }
    // Without a finite width there is no remainder for fraction columns to share, so they are
    // sized by content too.
    bool anyContent = !std::isfinite(cw);
    for (std::uint32_t i = 0; i < t.cols; ++i)
        anyContent |= g.columns[i].type == Track::Type::Content;
    if (anyContent) {
        // Content columns (and, without a width, fraction columns) are as wide
        // as their widest single-column cell.
        for (std::uint32_t k = 0; k < t.count; ++k) {
            const GridItem& it = t.items[k];
            const Track& tr = g.columns[it.col];
            bool byContent = tr.type == Track::Type::Content ||
                             (tr.type == Track::Type::Fraction && !std::isfinite(cw));
            if (it.span != 1 || !byContent) continue;
            Size s = measure(it.node, kInf, kInf, env);
            t.colW[it.col] = std::max(t.colW[it.col], s.w + it.node->margin.horizontal());
        }
    }
    if (std::isfinite(cw)) {
        float content = 0;
        for (std::uint32_t i = 0; i < t.cols; ++i)
            if (g.columns[i].type == Track::Type::Content) content += t.colW[i];
        float gaps = g.columnGap * float(t.cols > 0 ? t.cols - 1 : 0);
        // What fixed columns, content columns and gaps leave goes to the fractions by weight. With
        // width 420, a fixed column of 100, two gaps of 10 and fractions 1 and 2, the remaining
        // 300 is split into 100 and 200.
        float remaining = std::max(0.f, cw - fixed - content - gaps);
        for (std::uint32_t i = 0; i < t.cols; ++i) {
            const Track& tr = g.columns[i];
            if (tr.type == Track::Type::Fraction)
                t.colW[i] = fractions > 0 ? remaining * std::max(0.f, tr.value) / fractions : 0;
        }
    }
    for (std::uint32_t k = 0; k < t.count; ++k) {
        const GridItem& it = t.items[k];
        // A spanning cell also covers the gaps between its columns, so span 3 adds two of them.
        // Its height counts towards the single row it sits in.
        float w = g.columnGap * float(it.span - 1);
        for (std::uint32_t c = it.col; c < it.col + it.span; ++c)
            w += t.colW[c];
        Size s = measure(it.node, std::max(0.f, w - it.node->margin.horizontal()), kInf, env);
        t.rowH[it.row] = std::max(t.rowH[it.row], s.h + it.node->margin.vertical());
    }
    return t;
}

Size gridSize(const Node* n, const GridTracks& t) {
    float w = 0, h = 0;
    for (std::uint32_t i = 0; i < t.cols; ++i)
        w += t.colW[i];
    for (std::uint32_t i = 0; i < t.rows; ++i)
        h += t.rowH[i];
    if (t.cols > 1) w += n->grid->columnGap * float(t.cols - 1);
    if (t.rows > 1) h += n->grid->rowGap * float(t.rows - 1);
    return {w, h};
}

Size contentSize(Node* n, float cw, float ch, LayoutEnv& env) {
    switch (n->kind) {
        case Kind::Text: {
            // A width of 0 tells shapeText that there is no limit. The small floor keeps a box
            // with no room at all from being mistaken for that case.
            text::LayoutRef l = shapeText(n, std::isfinite(cw) ? std::max(cw, 0.01f) : 0, env);
            return {l->width(), l->height()};
        }
        case Kind::Image: {
            Size s = n->imageSize;
            // An image wider than the space is scaled down in proportion, so 200 by 100 in a width
            // of 50 becomes 50 by 25. It is not enlarged, and the available height plays no part
            // here.
            if (std::isfinite(cw) && s.w > cw && s.w > 0) s = {cw, s.h * cw / s.w};
            return s;
        }
        case Kind::Grid:
            if (n->grid && n->grid->count > 0) return gridSize(n, gridTracks(n, cw, env));
            return flexContent(n, cw, ch, false, env);
        case Kind::Scroll: {
            // Along a scrolling axis the content may be as long as it likes, so the limit is
            // lifted there. The other axis keeps its limit, which lets text wrap to the view's
            // width. placeNode must measure by the same rule to find the scroll range.
            bool h = n->scrollBoth || n->axis == Axis::Horizontal;
            bool v = n->scrollBoth || n->axis == Axis::Vertical;
            Size s = flexContent(n, h ? kInf : cw, v ? kInf : ch, horizontalMain(n), env);
            if (isSet(n->contentHeight)) s.h = n->contentHeight;
            return s;
        }
        case Kind::Split: {
            Size s = flexContent(n, cw, ch, horizontalMain(n), env);
            // The divider is not a child node, so the room it takes is added to the panes' sizes
            // here.
            float gap = n->split && isSet(n->split->gap) ? n->split->gap : env.theme.splitGap;
            if (horizontalMain(n))
                s.w += gap;
            else
                s.h += gap;
            return s;
        }
        default:
            return flexContent(n, cw, ch, horizontalMain(n), env);
    }
}

void placeNode(Node* n, Rect rect, LayoutEnv& env, const Rect* viewport);

void placeChild(Node* parent, Node* c, Rect r, LayoutEnv& env, const Rect* vp) {
    if (vp && (isSet(c->stickyTop) || isSet(c->stickyBottom) || isSet(c->stickyLeft) ||
               isSet(c->stickyRight))) {
        // Sticky: held inside the scroll viewport while its parent is in view.
        Rect pin = innerOf(parent, parent->rect);
        // Each edge moves the child in one direction only, never past the end of its parent. With
        // the viewport top at 100, stickyTop 0, a child 20 high at y 60 is moved to 100; if the
        // parent's inner bottom is at 110, the child stops at 90 and leaves together with its
        // parent. The original position bounds the move, so a child is not pulled backwards when
        // the parent is too small.
        Rect orig = r;
        if (isSet(c->stickyTop) && r.y < vp->y + c->stickyTop)
            r.y = std::max(orig.y, std::min(vp->y + c->stickyTop, pin.bottom() - r.h));
        if (isSet(c->stickyBottom) && r.bottom() > vp->bottom() - c->stickyBottom)
            r.y = std::min(orig.y, std::max(vp->bottom() - c->stickyBottom - r.h, pin.y));
        if (isSet(c->stickyLeft) && r.x < vp->x + c->stickyLeft)
            r.x = std::max(orig.x, std::min(vp->x + c->stickyLeft, pin.right() - r.w));
        if (isSet(c->stickyRight) && r.right() > vp->right() - c->stickyRight)
            r.x = std::min(orig.x, std::max(vp->right() - c->stickyRight - r.w, pin.x));
    }
    placeNode(c, r, env, vp);
}

// One item's state on its way through FlexLine. base is the size wanted before limits and hyp the
// same after them; resolve later reuses hyp as scratch space. mx is infinite when no maximum is
// set, whereas mn stays unset until resolve needs an automatic minimum.
struct FlexItem {
    Node* c;
    float base, hyp, mn, mx, target;
    bool frozen;
};

// One flex container's items along one line, in `area` (its cross size is
// the line's).
class FlexLine {
public:
    FlexLine(Node* n, bool horiz, LayoutEnv& env) : n_(n), horiz_(horiz), env_(env) {}

    float mainMargin(const Node* c) const {
        return horiz_ ? c->margin.horizontal() : c->margin.vertical();
    }
    float crossMargin(const Node* c) const {
        return horiz_ ? c->margin.vertical() : c->margin.horizontal();
    }
    // The item's natural main size when its cross size is limited to the line, with its margins
    // taken off first.
    float contentMain(Node* c, float crossAvail) const {
        float crossLimit = std::max(0.f, crossAvail - crossMargin(c));
        Size s = horiz_ ? measure(c, kInf, crossLimit, env_) : measure(c, crossLimit, kInf, env_);
        return horiz_ ? s.w : s.h;
    }

    // The item's flex base and hypothetical main sizes.
    void start(FlexItem& it, Node* c, float mainAvail, float crossAvail) const {
        it.c = c;
        float fixedMain = horiz_ ? c->width : c->height;
        bool fillMain = horiz_ ? c->fillWidth : c->fillHeight;
        // An explicit basis wins over a fixed size, which wins over filling, and only an item with
        // none of these is measured. A filling item asks for the whole main size, and shrinking
        // then settles it beside its siblings.
        if (isSet(c->basis))
            it.base = std::max(0.f, c->basis);
        else if (isSet(fixedMain))
            it.base = fixedMain;
        else if (fillMain)
            it.base = std::max(0.f, mainAvail - mainMargin(c));
        else
            it.base = contentMain(c, crossAvail);
        it.mx = horiz_ ? c->maxWidth : c->maxHeight;
        if (!isSet(it.mx)) it.mx = kInf;
        it.mn = horiz_ ? c->minWidth : c->minHeight;
        it.hyp = clampSize(it.base, it.mn, it.mx);
        it.frozen = false;
    }

    // Grows or shrinks the items into `mainAvail`, setting their targets.
    void resolve(std::span<FlexItem> items, float mainAvail, float crossAvail) const {
        // Follows the CSS flexible box method: decide once whether the line grows or shrinks, hand
        // out the space, freeze items that hit a limit and share again among the others. The items
        // must have been through start, and there must be at least one, since the gap count is the
        // item count minus one.
        auto count = std::uint32_t(items.size());
        float gaps = n_->gap * float(count - 1);
        float used = gaps;
        for (const FlexItem& it : items)
            used += it.hyp + mainMargin(it.c);
        float free = mainAvail - used;
        // Automatic minimums are worked out only when the items do not fit, because each may cost
        // a content measurement. They can only raise the hypothetical sizes, so the line still
        // shrinks afterwards.
        if (free < 0) {
            // The automatic minimum: a container does not shrink below its
            // content; clipping containers, texts (which cut with "…") and
            // painters may.
            used = gaps;
            for (FlexItem& it : items) {
                Node* c = it.c;
                if (!isSet(it.mn)) {
                    bool zero = c->clip || c->kind == Kind::Scroll || c->kind == Kind::Text ||
                                c->kind == Kind::Painter || c->kind == Kind::Split;
                    if (zero) {
                        it.mn = 0;
                    } else {
                        float fixedMain = horiz_ ? c->width : c->height;
                        float content = contentMain(c, crossAvail);
                        // A fixed size below the content size lowers the automatic minimum: fixed
                        // 50 with content 80 gives 50, whereas a basis of 0 with content 80 gives
                        // 80.
                        it.mn = isSet(fixedMain) ? std::min(content, fixedMain) : content;
                    }
                    it.mn = std::min(it.mn, it.mx);
                    it.hyp = std::max(it.hyp, it.mn);
                }
                used += it.hyp + mainMargin(c);
            }
            free = mainAvail - used;
        }

        // The direction stays fixed for all rounds. Items that cannot take part are frozen at
        // once: those with no factor, and those whose limits have already moved them against the
        // direction of the change.
        bool growing = free > 0;
        for (FlexItem& it : items) {
            float factor = growing ? it.c->grow : it.c->shrink;
            it.target = it.hyp;
            if (!std::isfinite(mainAvail) || free == 0 || factor <= 0 ||
                (growing && it.base > it.hyp) || (!growing && it.base < it.hyp))
                it.frozen = true;
        }
        // Each round freezes at least one item, or all of them when no limit was hit, so as many
        // rounds as items are enough. Take 300 for two items of base 100 with grow 1 and 3, the
        // second limited to 150. The first round offers 125 and 175; the second item freezes at
        // 150, and the next round gives the first the remaining 150.
        for (std::uint32_t round = 0; round <= count; ++round) {
            float sum = 0, rest = mainAvail - gaps;
            bool any = false;
            for (const FlexItem& it : items) {
                rest -= (it.frozen ? it.target : it.base) + mainMargin(it.c);
                if (it.frozen) continue;
                any = true;
                // Shrinking is weighted by base size, so large items give up more. Bases 300 and
                // 100 with equal shrink factors in a space of 300 lose 75 and 25.
                sum += growing ? it.c->grow : it.c->shrink * it.base;
            }
            if (!any) break;
            // Factors that add up to less than 1 claim only that part of the space: a lone item
            // with grow 0.5 and 100 to spare grows by 50.
            if (growing && sum < 1) rest *= sum;
            float violation = 0;
            for (FlexItem& it : items) {
                if (it.frozen) continue;
                float share = growing ? it.c->grow : it.c->shrink * it.base;
                float t = sum > 0 ? it.base + rest * share / sum : it.base;
                float clamped = std::clamp(t, isSet(it.mn) ? it.mn : 0.f, std::max(it.mx, 0.f));
                violation += clamped - t;
                it.target = clamped;
                it.hyp = t;  // the unclamped size, to tell which way it was clamped
            }
            for (FlexItem& it : items) {
                if (it.frozen) continue;
                // The sign of the total violation picks who freezes. If minimums added more than
                // maximums removed, the items raised to their minimum are fixed and the rest
                // shared anew; otherwise those cut to their maximum are. A total near zero means
                // that the sizes already fit, so all freeze.
                if (std::abs(violation) < 0.001f || (violation > 0 && it.target > it.hyp) ||
                    (violation < 0 && it.target < it.hyp))
                    it.frozen = true;
            }
        }
    }

    // The item's cross size within a line of `lineCross`; `stretch` false
    // measures stretching items by their content (to find the line's size).
    float crossSize(const FlexItem& it, float lineCross, bool stretch) const {
        Node* c = it.c;
        float fixedCross = horiz_ ? c->height : c->width;
        float mnCross = horiz_ ? c->minHeight : c->minWidth;
        float mxCross = horiz_ ? c->maxHeight : c->maxWidth;
        bool fillCross = horiz_ ? c->fillHeight : c->fillWidth;
        // A fixed size comes before stretching or filling, and measuring is the last resort. That
        // measurement uses the resolved main size in it.target, so resolve must have run before
        // this.
        float room = std::max(0.f, lineCross - crossMargin(c));
        if (isSet(fixedCross)) return clampSize(fixedCross, mnCross, mxCross);
        if (stretch && (alignOf(c, n_) == Align::Stretch || fillCross))
            return clampSize(room, mnCross, mxCross);
        Size s = horiz_ ? measure(c, it.target, room, env_) : measure(c, room, it.target, env_);
        return horiz_ ? s.h : s.w;
    }

    // The cross size of a wrapped line: its largest item with margins.
    float lineCross(std::span<const FlexItem> items, float crossAvail) const {
        // Stretching items are measured by content here, because the size they would stretch to is
        // the very one being sought. place then stretches them to the result.
        float cross = 0;
        for (const FlexItem& it : items)
            cross = std::max(cross, crossSize(it, crossAvail, false) + crossMargin(it.c));
        return cross;
    }

    // Turns resolved targets into rectangles along the line. Whatever the items leave unused is
    // spread by justify, and each item is aligned across the line on its own.
    void place(std::span<FlexItem> items, Rect area, const Rect* vp) const {
        auto count = std::uint32_t(items.size());
        float mainAvail = horiz_ ? area.w : area.h;
        float crossAvail = horiz_ ? area.h : area.w;
        float total = n_->gap * float(count - 1);
        for (const FlexItem& it : items)
            total += it.target + mainMargin(it.c);
        float leftover = std::isfinite(mainAvail) ? std::max(0.f, mainAvail - total) : 0;
        float cursor = 0, extra = 0;
        switch (n_->justify) {
            case Justify::Start:
                break;
            case Justify::Center:
                cursor = leftover / 2;
                break;
            case Justify::End:
                cursor = leftover;
                break;
            case Justify::SpaceBetween:
                // Space between items comes on top of the regular gap: with 60 left over, three
                // items get 30 more in each of the two gaps. A single item stays at the start.
                if (count > 1) extra = leftover / float(count - 1);
                break;
        }
        for (FlexItem& it : items) {
            Node* c = it.c;
            Align a = alignOf(c, n_);
            float room = std::max(0.f, crossAvail - crossMargin(c));
            float cs = crossSize(it, crossAvail, true);
            float crossStart = horiz_ ? c->margin.top : c->margin.left;
            float crossPos = crossStart;
            if (a == Align::Center)
                crossPos = crossStart + (room - cs) / 2;
            else if (a == Align::End)
                crossPos = crossStart + room - cs;
            float mainStart = horiz_ ? c->margin.left : c->margin.top;
            Rect r = horiz_ ? Rect{area.x + cursor + mainStart, area.y + crossPos, it.target, cs}
                            : Rect{area.x + crossPos, area.y + cursor + mainStart, cs, it.target};
            placeChild(n_, c, r, env_, vp);
            cursor += it.target + mainMargin(c) + n_->gap + extra;
        }
    }

private:
    Node* n_;
    bool horiz_;
    LayoutEnv& env_;
};

// The end of the wrapped line that begins at `from`: as many items as fit
// in `mainAvail` by their hypothetical sizes, at least one.
std::uint32_t lineEnd(const FlexLine& line, std::span<const FlexItem> items, std::uint32_t from,
                      float mainAvail, float gap) {
    // With 100 available, gap 10 and three items of 40, the sum goes 40, 90, 140, so the line ends
    // after two. The first item is accepted even if it is too wide; otherwise the loop in
    // placeFlex would never advance.
    float used = 0;
    std::uint32_t end = from;
    for (; end < items.size(); ++end) {
        float add = items[end].hyp + line.mainMargin(items[end].c) + (end > from ? gap : 0);
        if (end > from && used + add > mainAvail) break;
        used += add;
    }
    return end;
}

// Lays out in-flow children in one line or, when wrapping in a finite space, in several. All items
// are started first, since the line breaks depend on their hypothetical sizes.
void placeFlex(Node* n, Rect area, bool horiz, LayoutEnv& env, const Rect* vp) {
    std::uint32_t count = 0;
    for (Node* c = n->first; c; c = c->next)
        count += inFlow(c);
    if (count == 0) return;
    std::span<FlexItem> items{env.arena.array<FlexItem>(count), count};
    float mainAvail = horiz ? area.w : area.h;
    float crossAvail = horiz ? area.h : area.w;
    FlexLine line(n, horiz, env);
    std::uint32_t k = 0;
    for (Node* c = n->first; c; c = c->next)
        if (inFlow(c)) line.start(items[k++], c, mainAvail, crossAvail);

    if (!n->wrap || !std::isfinite(mainAvail)) {
        line.resolve(items, mainAvail, crossAvail);
        line.place(items, area, vp);
        return;
    }
    float crossCursor = 0;
    for (std::uint32_t from = 0; from < count;) {
        std::uint32_t end = lineEnd(line, items, from, mainAvail, n->gap);
        std::span<FlexItem> one = items.subspan(from, end - from);
        // Each wrapped line is resolved alone, so its items share only that line's free space. Its
        // cross size can be found only after that, as text heights follow from the resolved
        // widths.
        line.resolve(one, mainAvail, crossAvail);
        float cross = line.lineCross(one, crossAvail);
        Rect r = horiz ? Rect{area.x, area.y + crossCursor, area.w, cross}
                       : Rect{area.x + crossCursor, area.y, cross, area.h};
        line.place(one, r, vp);
        crossCursor += cross + lineGapOf(n);
        from = end;
    }
}

void placeGrid(Node* n, Rect inner, LayoutEnv& env, const Rect* vp) {
    // The tracks are worked out again for the final width, which may differ from the one the grid
    // was measured with.
    GridTracks t = gridTracks(n, inner.w, env);
    const GridInfo& g = *n->grid;
    // One entry more than there are tracks, so that a cell's end can be looked up like its start.
    // The first entry is read without being written and has to be zero.
    float* colX = env.arena.array<float>(t.cols + 1);
    float* rowY = env.arena.array<float>(t.rows + 1);
    for (std::uint32_t i = 0; i < t.cols; ++i)
        colX[i + 1] = colX[i] + t.colW[i] + g.columnGap;
    for (std::uint32_t i = 0; i < t.rows; ++i)
        rowY[i + 1] = rowY[i] + t.rowH[i] + g.rowGap;
    for (std::uint32_t k = 0; k < t.count; ++k) {
        const GridItem& it = t.items[k];
        Node* c = it.node;
        // Offsets include the gap after each column, so one gap is taken off. For columns of 50
        // and 80 with gap 10 the offsets are 0, 60 and 150, and a span of 2 gives 140.
        float cellW = colX[it.col + it.span] - colX[it.col] - g.columnGap;
        float cellH = t.rowH[it.row];
        float roomW = std::max(0.f, cellW - c->margin.horizontal());
        float roomH = std::max(0.f, cellH - c->margin.vertical());
        float w = isSet(c->width) ? clampSize(c->width, c->minWidth, c->maxWidth)
                                  : clampSize(roomW, c->minWidth, c->maxWidth);
        Align a = alignOf(c, n);
        float h;
        // Unlike the width, which fills the cell unless fixed, the height fills it only when
        // stretched or asked to. Otherwise it is measured at the final width and aligned in the
        // row.
        if (isSet(c->height))
            h = clampSize(c->height, c->minHeight, c->maxHeight);
        else if (a == Align::Stretch || c->fillHeight)
            h = clampSize(roomH, c->minHeight, c->maxHeight);
        else
            h = measure(c, w, roomH, env).h;
        float y = inner.y + rowY[it.row] + c->margin.top;
        if (a == Align::Center) y += (roomH - h) / 2;
        if (a == Align::End) y += roomH - h;
        placeChild(n, c, {inner.x + colX[it.col] + c->margin.left, y, w, h}, env, vp);
    }
}

// Divides the space left beside the divider between the first two in-flow children; later ones are
// not placed.
void placeSplit(Node* n, Rect inner, LayoutEnv& env, const Rect* vp) {
    SplitInfo& s = *n->split;
    bool horiz = horizontalMain(n);
    float main = horiz ? inner.w : inner.h;
    float gap = isSet(s.gap) ? s.gap : env.theme.splitGap;
    float avail = std::max(0.f, main - gap);
    float minA = isSet(s.minFirst) ? s.minFirst : env.theme.splitMinPane;
    float minB = isSet(s.minSecond) ? s.minSecond : env.theme.splitMinPane;
    float v = s.bound ? *s.bound : kUnset;
    // The bound value is either pixels or a percentage of the space without the divider, so 25 of
    // 400 means 100. With no usable value the panes start out equal.
    float a = !std::isfinite(v) ? avail / 2 : s.pixels ? v : v / 100 * avail;
    // When both minimums cannot be met, the panes share the space in their proportion: minimums
    // 100 and 300 in 300 give the first pane 75. The bound value itself is left unchanged.
    if (minA + minB > avail)
        a = minA + minB > 0 ? avail * minA / (minA + minB) : avail / 2;
    else
        a = std::clamp(a, minA, avail - minB);
    // Kept with the node so that later code can relate a position to the split without repeating
    // this calculation.
    s.start = horiz ? inner.x : inner.y;
    s.avail = avail;
    s.minA = minA;
    s.minB = minB;
    s.divider =
        horiz ? Rect{inner.x + a, inner.y, gap, inner.h} : Rect{inner.x, inner.y + a, inner.w, gap};
    Node* panes[2] = {nullptr, nullptr};
    int found = 0;
    for (Node* c = n->first; c && found < 2; c = c->next)
        if (inFlow(c)) panes[found++] = c;
    Rect r0 = horiz ? Rect{inner.x, inner.y, a, inner.h} : Rect{inner.x, inner.y, inner.w, a};
    Rect r1 = horiz ? Rect{inner.x + a + gap, inner.y, avail - a, inner.h}
                    : Rect{inner.x, inner.y + a + gap, inner.w, avail - a};
    if (panes[0]) placeChild(n, panes[0], r0, env, vp);
    if (panes[1]) placeChild(n, panes[1], r1, env, vp);
}

// Sizes each axis from the first source that applies: a fixed size, the distance between two
// opposite edges, filling the box, or the content. The width is settled first because the measured
// height depends on it.
void placeAbsolute(Node* c, Rect box, LayoutEnv& env, const Rect* vp) {
    float w, h;
    if (isSet(c->width))
        w = c->width;
    else if (isSet(c->left) && isSet(c->right))
        w = box.w - c->left - c->right - c->margin.horizontal();
    else if (c->fillWidth)
        w = box.w - c->margin.horizontal();
    else
        w = measure(c, box.w, box.h, env).w;
    w = clampSize(w, c->minWidth, c->maxWidth);
    if (isSet(c->height))
        h = c->height;
    else if (isSet(c->top) && isSet(c->bottom))
        h = box.h - c->top - c->bottom - c->margin.vertical();
    else if (c->fillHeight)
        h = box.h - c->margin.vertical();
    else
        h = measure(c, w, box.h, env).h;
    h = clampSize(h, c->minHeight, c->maxHeight);
    // If both edges are set, left decides the position, as top does below. With neither, the child
    // sits at the box's start corner, offset by its margin.
    float x = isSet(c->left)    ? box.x + c->left + c->margin.left
              : isSet(c->right) ? box.right() - c->right - c->margin.right - w
                                : box.x + c->margin.left;
    float y = isSet(c->top)      ? box.y + c->top + c->margin.top
              : isSet(c->bottom) ? box.bottom() - c->bottom - c->margin.bottom - h
                                 : box.y + c->margin.top;
    placeNode(c, {x, y, w, h}, env, vp);
}

void placeNode(Node* n, Rect rect, LayoutEnv& env, const Rect* vp) {
    // The shift comes before anything is derived from the rect, so the children move with the
    // node. The parent has already reserved the unshifted place, and siblings stay where they are.
    rect = rect.translated(n->translate);
    n->rect = rect;
    n->laidOut = true;
    Rect inner = innerOf(n, rect);
    Rect absBox = rect;
    Rect view;  // a scroll view's viewport, for its sticky descendants
    switch (n->kind) {
        case Kind::Text:
            // Shaped again at the final width, since the layout made while measuring may belong to
            // another width. This is the layout kept in the node.
            n->text->layout = shapeText(n, std::max(inner.w, 0.01f), env);
            placeFlex(n, inner, false, env, vp);
            break;
        case Kind::Grid:
            if (n->grid && n->grid->count > 0)
                placeGrid(n, inner, env, vp);
            else
                placeFlex(n, inner, false, env, vp);
            break;
        case Kind::Split:
            placeSplit(n, inner, env, vp);
            break;
        case Kind::Scroll: {
            bool h = n->scrollBoth || n->axis == Axis::Horizontal;
            bool v = n->scrollBoth || n->axis == Axis::Vertical;
            Size c = flexContent(n, h ? kInf : inner.w, v ? kInf : inner.h, horizontalMain(n), env);
            if (isSet(n->contentHeight)) c.h = n->contentHeight;
            // The content is at least as large as the view, which lets children fill it and keeps
            // the upper bounds of the scroll clamps below from being negative.
            Size content{h ? std::max(inner.w, c.w) : inner.w,
                         v ? std::max(inner.h, c.h) : inner.h};
            n->content = content;
            // The stored position is pulled back into range on each layout, so content that has
            // become shorter does not leave the view scrolled past its end.
            n->scroll.x = std::clamp(n->scroll.x, 0.f, content.w - inner.w);
            n->scroll.y = std::clamp(n->scroll.y, 0.f, content.h - inner.h);
            // Scrolling is done by moving the content area: scrolled by 30, children start 30
            // above the inner edge.
            Rect area{inner.x - n->scroll.x, inner.y - n->scroll.y, content.w, content.h};
            // From here on sticky descendants refer to this viewport instead of an outer one. The
            // pointer is to a local, which stays alive while the descendants are placed.
            view = inner;
            vp = &view;
            placeFlex(n, area, horizontalMain(n), env, vp);
            absBox = area;
            break;
        }
        default:
            placeFlex(n, inner, horizontalMain(n), env, vp);
            break;
    }
    // Absolute children are placed after the others, against the node's whole rect, border and
    // padding included. In a scroll view they use the moved content area and so scroll along.
    for (Node* c = n->first; c; c = c->next)
        if (c->absolute && c->kind != Kind::Overlay) placeAbsolute(c, absBox, env, vp);
}

// Anchors are numbered by rows of three, so the row is i / 3 and the column i % 3. This swaps the
// first and last rows: 1 becomes 7, and 4 stays.
Anchor mirrorVertical(Anchor a) {
    int i = int(a);
    return Anchor((2 - i / 3) * 3 + i % 3);
}

// Swaps the first and last columns within the row, so 3 becomes 5. Like mirrorVertical, it depends
// on the order of the Anchor values.
Anchor mirrorHorizontal(Anchor a) {
    int i = int(a);
    return Anchor(i / 3 * 3 + (2 - i % 3));
}

}  // namespace

// Fills a missing family or size from the theme. Nodes without text information get the theme's
// font as well.
Font effectiveFont(const Node* n, const Theme& theme) {
    Font f = n->text ? n->text->font : Font{};
    if (f.family.empty()) f.family = theme.fontFamily;
    if (f.size <= 0) f.size = theme.fontSize;
    return f;
}

text::LayoutRef shapeText(const Node* n, float width, LayoutEnv& env) {
    Font f = effectiveFont(n, env.theme);
    // The style in the environment is reused between calls, and assign can keep the string's
    // storage. Two calls must therefore not use the same environment at once.
    text::TextStyle& style = env.style;
    style.family.assign(f.family);
    style.size = f.size;
    style.weight = f.weight;
    style.italic = f.italic;
    text::Fit fit;
    fit.width = width;
    // Without a width limit the text is asked for as a single line, whatever the node allows.
    fit.maxLines = width > 0 ? n->text->maxLines : 1;
    return env.text.shape(n->text->text, style, {}, fit);
}

// Relies on anchors being numbered by rows of three: 5 is column 2 of row 1, which gives the full
// width and half the height.
Point anchorOffset(Anchor a, Size s) {
    int i = int(a);
    return {s.w * float(i % 3) / 2, s.h * float(i / 3) / 2};
}

Size measure(Node* n, float aw, float ah, LayoutEnv& env) {
    // Only the latest question is remembered, and only the available space is compared. A node's
    // properties and children must not change between calls that are meant to see the change.
    if (n->measuredFor[0] == aw && n->measuredFor[1] == ah) return n->measured;
    Insets f = frameOf(n);
    float w = n->width, h = n->height;
    if (!isSet(w) && n->fillWidth && std::isfinite(aw)) w = aw;
    if (!isSet(h) && n->fillHeight && std::isfinite(ah)) h = ah;
    // A known size replaces the available one, the maximum then caps it, and the frame comes off
    // last, so the content sees exactly the room inside. For width 200 with 10 of frame on either
    // side, that is 180.
    float cw = isSet(w) ? w : aw;
    float ch = isSet(h) ? h : ah;
    if (isSet(n->maxWidth)) cw = std::min(cw, n->maxWidth);
    if (isSet(n->maxHeight)) ch = std::min(ch, n->maxHeight);
    cw = shrinkBy(cw, f.horizontal());
    ch = shrinkBy(ch, f.vertical());
    Size c;
    if (!isSet(w) || !isSet(h) || n->kind == Kind::Grid) c = contentSize(n, cw, ch, env);
    // The frame is added only to sizes taken from content, as set sizes include it already.
    Size out{isSet(w) ? w : c.w + f.horizontal(), isSet(h) ? h : c.h + f.vertical()};
    out.w = clampSize(out.w, n->minWidth, n->maxWidth);
    out.h = clampSize(out.h, n->minHeight, n->maxHeight);
    n->measuredFor[0] = aw;
    n->measuredFor[1] = ah;
    n->measured = out;
    return out;
}

// Starts without a viewport, so sticky offsets have no effect until a scroll view is entered.
void place(Node* n, Rect rect, LayoutEnv& env) {
    placeNode(n, rect, env, nullptr);
}

// Places an overlay beside a node or at a point in the window, with the target's anchor point
// meeting the overlay's own corner. A bare point is treated as an empty rectangle.
bool placeOverlay(Node* n, Size window, LayoutEnv& env) {
    OverlayInfo& o = *n->overlay;
    Size s = measure(n, window.w, window.h, env);
    Rect target{o.at.x, o.at.y, 0, 0};
    if (o.anchorTo) {
        // The target's rect means nothing until it has been placed. In that case the overlay is
        // left unplaced and the caller is told.
        if (!o.anchorTo->laidOut) return false;
        target = o.anchorTo->rect;
    }
    auto originFor = [&](Anchor point, Anchor corner, Point off) {
        return target.origin() + anchorOffset(point, target.size()) + off - anchorOffset(corner, s);
    };
    Point p = originFor(o.anchorPoint, o.corner, o.offset);
    if (o.flip) {
        auto overflowY = [&](float y) {
            return std::max(0.f, -y) + std::max(0.f, y + s.h - window.h);
        };
        auto overflowX = [&](float x) {
            return std::max(0.f, -x) + std::max(0.f, x + s.w - window.w);
        };
        // Each axis flips on its own, and only if that reduces the overflow. In a window 600 high,
        // an overlay of 100 hung below a target spanning 560 to 580 would overflow by 80;
        // mirrored, it starts at 460 and fits. The offset changes sign, so the distance to the
        // target stays the same.
        if (overflowY(p.y) > 0) {
            Point q = originFor(mirrorVertical(o.anchorPoint), mirrorVertical(o.corner),
                                {o.offset.x, -o.offset.y});
            if (overflowY(q.y) < overflowY(p.y)) p.y = q.y;
        }
        if (overflowX(p.x) > 0) {
            Point q = originFor(mirrorHorizontal(o.anchorPoint), mirrorHorizontal(o.corner),
                                {-o.offset.x, o.offset.y});
            if (overflowX(q.x) < overflowX(p.x)) p.x = q.x;
        }
    }
    // Whatever fits stays inside the window.
    p.x = s.w <= window.w ? std::clamp(p.x, 0.f, window.w - s.w) : 0;
    p.y = s.h <= window.h ? std::clamp(p.y, 0.f, window.h - s.h) : 0;
    place(n, {p.x, p.y, s.w, s.h}, env);
    return true;
}

}  // namespace tolva::platform::ui::detail
