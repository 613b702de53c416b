/*
 * Turns pointer presses and moves in the editor's box into selections, folds, scroll-bar drags,
 * host calls and hover state. A press records the position, finds its region and goes to the
 * scroll bar, the gutter or the text; the last two can start a gesture in `e.gesture`, which later
 * moves extend. A move serves an active bar drag first, then a gesture, and otherwise updates what
 * is tracked for drawing: region, line, link and hover rest. Hit tests use content coordinates,
 * while the rectangles given to hooks are in the box.
 */
#include "editor/view/input/pointer.h"

#include <algorithm>
#include <chrono>

#include "editor/edit/folding.h"
#include "editor/edit/motions.h"
#include "editor/edit/words.h"
#include "editor/view/input/gesture.h"
#include "editor/view/input/scroll_bar.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// How long a shown hover card stays after the pointer left its range.
constexpr auto kHoverHideDelay = std::chrono::milliseconds(300);

// With the text at x 40 and no sideways scroll, box x 56 is content x 16. The result is negative
// over the gutter.
float contentX(const Editor& e, float x) {
    return x - e.frame.textX + e.scroll.x;
}

// Double, since a float can no longer hold every whole pixel beyond about 16.7 million, which a
// very long text can reach.
double contentY(const Editor& e, float y) {
    return y + e.scroll.y;
}

// The right and bottom edges are outside. The height tested is `viewH`, not the box's own height.
bool inside(const Editor& e, ui::Point p) {
    return p.x >= 0 && p.x < e.frame.box.w && p.y >= 0 && p.y < e.frame.viewH;
}

// Must run before the scroll-bar and link code, which is given no point and depends on the stored
// one.
void track(Editor& e, ui::Point p) {
    e.pointer.at = p;
    e.pointer.inside = inside(e, p);
}

// Only the first line of a fold matches; the lines hidden inside it do not.
bool folded(const Editor& e, int64_t line) {
    return std::any_of(e.folds.begin(), e.folds.end(),
                       [line](const FoldedRegion& f) { return f.start == line; });
}

// The start of the line after the offset's, or the text's end on the last.
Sel wholeLine(const rope::Text& text, int64_t line, int64_t id) {
    const int64_t end = line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Len();
    return {text.LineStart(line), end, -1, id};
}

// The whole state is replaced, so the extra selections or column start of an earlier gesture
// cannot carry over into this one.
void startGesture(Editor& e, GestureUnit mode, Sel origin) {
    e.gesture = GestureState{};
    e.gesture.active = true;
    e.gesture.mode = mode;
    e.gesture.origin = origin;
}

// The primary selection's anchor as a gesture origin that extends from it.
Sel fromPrimaryAnchor(const Editor& e) {
    // Empty at the anchor, so the gesture alone decides the new extent; keeping the id leaves it
    // the same selection.
    const Sel& p = e.primary();
    return {p.anchor, p.anchor, -1, p.id};
}

// A null `row` means a press in the gutter beside a text line rather than on a block. Call it only
// after `hasBlockHook`, as `decor` and its hook are used unchecked.
bool blockInput(Editor& e, const LineBlock* row, const ui::PointerDown& d, ui::Rect rect) {
    // A copy: the comparison may replace its hook while handling the press.
    const auto hook = e.options.decor->blockInput;
    return hook(e, row, ui::Event(d), rect);
}

bool hasBlockHook(const Editor& e) {
    return e.options.decor && e.options.decor->blockInput;
}

// A press in the text, tried in a fixed order: block hook, fold placeholder, column selection,
// definition click, alt, shift, then plain clicks. A branch that finishes the job returns early;
// the others only adjust the gesture's mode and origin and leave the selecting to `extendGesture`
// at the end.
bool textPress(Editor& e, const ui::PointerDown& d) {
    const float x = contentX(e, d.pos.x);
    const double y = contentY(e, d.pos.y);
    if (hasBlockHook(e)) {
        if (const std::optional<BlockHit> b = blockAt(e, y);
            b && blockInput(e, &b->row, d, b->rect))
            return true;
    }
    // Checked before the offset is taken: the placeholder lies past the line's end, where
    // `offsetAt` would simply give that end and place a caret.
    if (const std::optional<int64_t> line = foldPlaceholderAt(e, x, y)) {
        toggleFoldLine(e, *line);
        // The content's height changed: keep the view on its anchor, in range.
        e.restoreScroll();
        return true;
    }
    const int64_t offset = e.offsetAt(x, y);
    endGroup(e);
    e.wholeWord = false;
    // Starts as a character gesture with a new selection id; the branches below narrow or replace
    // it.
    startGesture(e, GestureUnit::characters, {offset, offset, -1, ++e.nextID});
    const bool single = d.clicks == 1;
    const bool alt = (d.mods & ui::mods::Alt) != 0;
    const bool shift = (d.mods & ui::mods::Shift) != 0;
    if (alt && shift && single) {
        e.gesture.mode = GestureUnit::column;
        e.gesture.colStart = {x, static_cast<float>(y)};
        columnSelect(e, x, y);
        return true;
    }
    // Equality, not a bit test, so Ctrl+Shift falls through and acts as a shift click.
    if (d.mods == ui::mods::Primary && e.options.onDefinition && !e.options.noDefinitionClick &&
        single) {
        // The gesture was already started above. Left active, the next move with the button held
        // would drag a selection out of a definition click.
        e.gesture.active = false;
        e.setSels({{offset, offset, -1, ++e.nextID}}, Reveal::none);
        // Copied first, so the handler may replace `onDefinition` while it runs.
        const auto go = e.options.onDefinition;
        go(offset);
        return true;
    }
    if (alt) {
        e.gesture.add = true;
        // The existing selections are kept aside so that a drag can add its range to them instead
        // of replacing them.
        e.gesture.others = e.sels;
        // A caret is removed only when others remain, since the editor needs at least one
        // selection.
        if (single && e.sels.size() > 1) {
            std::vector<Sel> rest = e.sels;
            const auto caret = std::find_if(rest.begin(), rest.end(), [offset](const Sel& s) {
                return s.empty() && s.head == offset;
            });
            if (caret != rest.end()) {
                rest.erase(caret);
                e.gesture.active = false;
                e.setSels(std::move(rest), Reveal::none);
                e.blink.start = e.frameNow;
                return true;
            }
        }
    } else if (shift && single) {
        // The drag now grows from the primary's old anchor: with "a«b»cdef", a shift click at 4
        // selects 1 to 4.
        e.gesture.origin = fromPrimaryAnchor(e);
        extendGesture(e, offset);
        return true;
    }
    const rope::Text& text = e.view.text;
    if (d.clicks == 2) {
        e.gesture.mode = GestureUnit::words;
        const auto [ws, we] = wordAt(text, offset, e.wordChars());
        // Only the ends change, so the id given above stays. The origin is the whole word, which
        // lets a drag in either direction keep that word selected.
        e.gesture.origin.anchor = ws;
        e.gesture.origin.head = we;
    } else if (d.clicks >= 3) {
        e.gesture.mode = GestureUnit::lines;
        const Sel line = wholeLine(text, text.LineOf(offset), e.gesture.origin.id);
        e.gesture.origin.anchor = line.anchor;
        e.gesture.origin.head = line.head;
    }
    // Extending to the pressed offset itself makes the first selection: a caret, a word or a line,
    // depending on the mode.
    extendGesture(e, offset);
    return true;
}

}  // namespace

// The bars are tested first because they lie over the text and may reach the gutter's area. The
// vertical one wins in the corner: in a 400 px box with a 10 px track, x from 390 on belongs to
// it.
PointerRegion regionAt(Editor& e, float x, float y) {
    const auto [vertical, horizontal] = scrollbars(e);
    const float track = e.barStyle.trackWidth;
    if (vertical && x >= e.frame.box.w - track) return PointerRegion::verticalBar;
    if (horizontal && y >= e.frame.hbarY && y < e.frame.hbarY + track)
        return PointerRegion::horizontalBar;
    if (x < e.frame.gutterW) return PointerRegion::gutter;
    return PointerRegion::text;
}

std::optional<BlockHit> blockAt(Editor& e, double y) {
    const Heights& h = e.lineHeights();
    const std::optional<BlockBand> band = blockInSlot(h, h.lineAt(y), y);
    if (!band) return std::nullopt;
    // The rectangle spans the full box width and is moved back by the scroll; its top is negative
    // when the row starts above the view.
    return BlockHit{
        band->row,
        {0, static_cast<float>(band->top - e.scroll.y), e.frame.box.w, band->row.height}};
}

// The placeholder starts 4 px after the line's last character and is three characters plus 8 px
// wide, both edges included. At 8 px per character and a line ending at x 24, that is 28 to 60.
// The test on `end.y` rules out the rows above the last one when the line wraps.
std::optional<int64_t> foldPlaceholderAt(Editor& e, float x, double y) {
    const int64_t line = e.lineHeights().lineAt(y);
    if (!folded(e, line)) return std::nullopt;
    const CaretBox end = e.caretRect(e.view.text.LineEnd(line));
    if (!end.present || y < end.y) return std::nullopt;
    const float from = end.x + 4;
    const float to = from + 3 * e.view.charWidth + 8;
    if (x < from || x > to) return std::nullopt;
    return line;
}

// Takes a box point, unlike `foldPlaceholderAt`. `offsetAt` also answers for points off the text,
// so its result is checked against the caret box: nothing below that row counts, and nothing more
// than half a character past the line's end.
int64_t textAt(Editor& e, float x, float y) {
    if (regionAt(e, x, y) != PointerRegion::text) return -1;
    const float cx = contentX(e, x);
    const double cy = contentY(e, y);
    if (const std::optional<BlockHit> b = blockAt(e, cy); b && b->row.kind == kHostBlockKind)
        return -1;
    const int64_t offset = e.offsetAt(cx, cy);
    const CaretBox box = e.caretRect(offset);
    if (!box.present || cy > box.y + box.height) return -1;
    const rope::Text& text = e.view.text;
    if (offset == text.LineEnd(text.LineOf(offset)) && cx > box.x + e.view.charWidth / 2) return -1;
    return offset;
}

std::pair<int64_t, int64_t> linkAt(Editor& e, ui::Mods mods) {
    // Reads the stored pointer position, so `track` must have run for the current event. No link
    // is shown during a drag.
    if (mods != ui::mods::Primary || !e.options.onDefinition || e.options.noDefinitionClick ||
        e.options.noDefinitionLink || !e.pointer.inside || e.gesture.active || e.scrollbar.active)
        return {0, 0};
    const int64_t offset = textAt(e, e.pointer.at.x, e.pointer.at.y);
    if (offset < 0) return {0, 0};
    const std::string extra = e.wordChars();
    const auto [ws, we] = wordAt(e.view.text, offset, extra);
    // `wordAt` can also return a run of spaces or punctuation, so the class of its first character
    // decides whether there is a word to follow.
    if (we <= ws || classOf(e.view.text.RuneAt(ws).rune, extra) != classWord) return {0, 0};
    return {ws, we};
}

bool gutterPress(Editor& e, const ui::PointerDown& d) {
    const double y = contentY(e, d.pos.y);
    const Heights& h = e.lineHeights();
    const int64_t line = h.lineAt(y);
    const LineGeometry g = h.geometry(line);
    // The line's slot also holds the blocks around it. Outside the text band the press is on a
    // block, and without a hook nobody takes it.
    if (y < g.textTop || y >= g.textBottom) {
        if (!hasBlockHook(e)) return false;
        const std::optional<BlockHit> b = blockAt(e, y);
        return b && blockInput(e, &b->row, d, b->rect);
    }
    if (hasBlockHook(e)) {
        const ui::Rect rect{0, static_cast<float>(g.textTop - e.scroll.y), e.frame.gutterW,
                            static_cast<float>(g.textBottom - g.textTop)};
        if (blockInput(e, nullptr, d, rect)) return true;
    }
    // The marker column scales with the line height and ends at the gutter's right edge.
    const double markerFrom = e.frame.gutterW - 0.8 * lineHeightOf(e) - 4;
    if (e.options.folding && !e.options.decor && d.pos.x >= markerFrom &&
        (folded(e, line) || foldable(e, line))) {
        toggleFoldLine(e, line);
        // Folding changes the content's height, so the scroll has to be put back on its anchor and
        // in range, as in `textPress`.
        e.restoreScroll();
        return true;
    }
    if (e.options.onGutterClick) {
        const auto click = e.options.onGutterClick;
        click(line);
        return true;
    }
    const rope::Text& text = e.view.text;
    startGesture(e, GestureUnit::lines, wholeLine(text, line, ++e.nextID));
    // The unit stays lines, but the origin becomes the primary's anchor, so the selection can
    // start in the middle of a line.
    if ((d.mods & ui::mods::Shift) != 0) e.gesture.origin = fromPrimaryAnchor(e);
    extendGesture(e, text.LineStart(line));
    return true;
}

// Position and region are stored before the button is looked at, so they are right for buttons the
// editor ignores too.
bool pointerDown(Editor& e, const ui::PointerDown& d) {
    track(e, d.pos);
    e.pointer.region = regionAt(e, d.pos.x, d.pos.y);
    e.hover.close();
    if (d.button == ui::buttons::Secondary) {
        const int64_t offset = e.offsetAt(contentX(e, d.pos.x), contentY(e, d.pos.y));
        const bool inSelection = std::any_of(e.sels.begin(), e.sels.end(), [offset](const Sel& s) {
            // Both ends count as inside, so a press just after the last selected character keeps
            // the selection for the host's menu.
            return s.start() <= offset && offset <= s.end();
        });
        if (!inSelection) e.setSels({{offset, offset, -1, ++e.nextID}}, Reveal::none);
        return false;
    }
    if (d.button != ui::buttons::Primary) return false;
    switch (e.pointer.region) {
        case PointerRegion::gutter:
            return gutterPress(e, d);
        case PointerRegion::verticalBar:
            return scrollbarPress(e, false);
        case PointerRegion::horizontalBar:
            return scrollbarPress(e, true);
        default:
            return textPress(e, d);
    }
}

// At most one of three things happens: a bar drag, a gesture drag, or tracking. During a drag the
// region, link and hover state stay as they were.
bool pointerMove(Editor& e, const ui::PointerMove& m) {
    track(e, m.pos);
    // No button is checked here: a bar drag lasts until `scrollbar.active` is cleared.
    if (e.scrollbar.active) {
        dragScrollbar(e);
        return true;
    }
    // An active gesture is not enough. If the button is no longer held, the move counts as
    // tracking.
    if (e.gesture.active && m.button == ui::buttons::Primary) {
        dragTo(e, contentX(e, m.pos.x), contentY(e, m.pos.y));
        return true;
    }
    bool changed = false;
    if (const PointerRegion region = regionAt(e, m.pos.x, m.pos.y); region != e.pointer.region) {
        e.pointer.region = region;
        changed = true;
    }
    // A line is followed only over the gutter, or anywhere in a comparison; -1 otherwise, so moves
    // over plain text do not report a change on each new line.
    const int64_t line = e.pointer.region == PointerRegion::gutter || e.options.decor
                             ? e.lineHeights().lineAt(contentY(e, m.pos.y))
                             : -1;
    if (line != e.pointer.line) {
        e.pointer.line = line;
        changed = true;
    }
    if (const auto link = linkAt(e, m.mods); link != e.pointer.link) {
        e.pointer.link = link;
        changed = true;
    }

    int64_t rest = textAt(e, m.pos.x, m.pos.y);
    // A trailing inlay lies past the line's end, where `textAt` gives -1, yet it can be hovered.
    // It then rests on the offset nearest the point.
    if (rest < 0 && e.pointer.region == PointerRegion::text &&
        e.view.layout->overTrailingInlay(e.view.text, contentX(e, m.pos.x), contentY(e, m.pos.y)))
        rest = e.offsetAt(contentX(e, m.pos.x), contentY(e, m.pos.y));
    if (rest < 0) {
        e.hover.pending = false;
        e.hover.restOff = -1;
    }
    if (e.hover.shown) {
        if (rest >= e.hover.start && rest <= e.hover.end) {
            // Zero means that no hide is planned, so going back into the range cancels one.
            e.hover.hideAt = Clock::Duration{0};
        } else if (e.hover.hideAt == Clock::Duration{0}) {
            e.hover.hideAt = e.frameNow + kHoverHideDelay;
            changed = true;
        }
    }
    // The same offset again must not restart the rest time, or small movements within a character
    // would keep a hover from ever coming due.
    if (rest < 0 || e.options.noPointerHover || (!e.options.onHover && e.diags.empty()) ||
        rest == e.hover.restOff)
        return changed;
    e.hover.restOff = rest;
    e.hover.restAt = e.frameNow;
    e.hover.pending = true;
    return true;
}

}  // namespace tolva::editor
