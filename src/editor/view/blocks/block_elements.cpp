/*
 * Lays the host's own elements over the text: replacements inside lines and blocks between them.
 * `buildElements` collects the places in view into `e.placed`, turns them into elements and
 * records the built blocks in `e.built`. The `measure` functions then read the laid-out bounds
 * back into the block list and mark it stale when a height changed. `elementsMoved` works out the
 * places again and tells whether they still match what was built, so `placed`, `placedScroll` and
 * `built` must describe the same build.
 */
#include "editor/view/blocks/block_elements.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "editor/edit/motions.h"
#include "editor/editor.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/element_key.h"
#include "editor/view/measure/view_config.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

constexpr uint8_t kHostBlock = 5;

// The lines from the one at `top` to the one at `bottom`.
std::pair<int64_t, int64_t> linesBetween(const Heights& h, double top, double bottom) {
    // Both ends are inclusive; a bottom beyond the text is held to the last line.
    return {h.lineAt(top), std::min(h.lineAt(bottom), h.n - 1)};
}

bool nothingToPlace(const Editor& e) {
    // Without a laid-out width there is nowhere to put elements, unless the editor fits its
    // content.
    return (e.view.contents == 0 && e.view.blocks.list.empty()) ||
           (e.frame.laidW <= 0 && !e.options.fitContent);
}

// Places every element of the overlay's y range into the list.
void placeAll(Editor& e, PlacedList& list) {
    double top = e.scroll.y, bottom = e.scroll.y + e.frame.viewH;
    if (e.options.fitContent) std::tie(top, bottom) = e.shown.builtY;
    placeReplacements(e, list, top, bottom);
    placeBlocks(e, list, top, bottom);
}

// Keyed by id and not by list index, so a block keeps its element when others are added or removed
// before it.
ui::Key blockKey(Editor& e, int64_t id) {
    return scopedKey(e, "block " + std::to_string(id));
}

}  // namespace

void placeReplacements(Editor& e, PlacedList& list, double top, double bottom) {
    ViewState& v = e.view;
    if (v.contents == 0 || v.text.LineCount() == 0) return;
    const Heights& h = e.lineHeights();
    const auto [first, last] = linesBetween(h, top, bottom);
    const auto lineHeight = float(lineHeightOf(e));
    for (const Replacement& r : replsIn(v, v.text.LineStart(first), v.text.LineEnd(last))) {
        if (!r.Content) continue;
        const int64_t line = v.text.LineOf(r.Start);
        // A replacement found in the range may begin on a line above it; it is placed just when
        // its starting line is in range.
        if (line < first || h.isHidden(line)) continue;
        const CaretBox at = v.layout->caretRect(v.text, r.Start);
        if (!at.present) continue;
        const float width = r.Width > 0 ? r.Width : lineHeight;
        // This rectangle is not scrolled yet; `buildElements` takes off both scroll offsets.
        // Without a width of its own, the element is as wide as a line is high.
        list.push_back({r.Start, 0, false, {at.x, float(at.y), width, at.height}});
    }
}

void placeBlocks(Editor& e, PlacedList& list, double top, double bottom) {
    if (e.view.blocks.list.empty() || e.view.text.LineCount() == 0) return;
    const Heights& h = e.lineHeights();
    const auto [first, last] = linesBetween(h, top, bottom);
    const float width = textWrapWidth(e);
    eachBlock(h, first, last, [&](const LineBlock& row, double y) {
        if (row.kind != kHostBlock) return;
        // Unlike a replacement's, this rectangle already has the vertical scroll taken off. For
        // this kind of row, `to` holds the block's index in the host's list.
        list.push_back({0, row.to, true, {0, float(y - e.scroll.y), width, row.height}});
    });
}

ui::El buildBlock(Editor& e, ui::Context& ctx, const Placed& entry) {
    const std::vector<AppBlock>& blocks = e.view.blocks.list;
    if (entry.blockIndex < 0 || entry.blockIndex >= int64_t(blocks.size())) return {};
    const AppBlock& b = blocks[size_t(entry.blockIndex)];
    const int64_t id = b.id;
    const ui::Key key = blockKey(e, id);
    // The overlay starts at the gutter's right edge; blocks do not scroll
    // sideways, and their content decides their height.
    ui::El box = ui::box()
                     .key(key)
                     .absolute()
                     .left(e.frame.textX - e.frame.gutterW)
                     .top(entry.rect.y)
                     .width(entry.rect.w);
    describeElement(e, box, b.block.Label, b.block.Interactive);
    measureBlock(e, entry.blockIndex, id, ctx, key);
    e.built.push_back({entry.blockIndex, id, key});
    // A copy: the host's builder may hand the editor a new list.
    const Block copy = b.block;
    // `b` must not be read after this call, since a new list would leave the reference dangling.
    copy.Content(ctx, box, copy);
    return box;
}

namespace {

void takeHeight(Editor& e, int64_t index, int64_t id, ui::Rect bounds) {
    BlockState& s = e.view.blocks;
    if (index < 0 || index >= int64_t(s.list.size())) return;
    AppBlock& b = s.list[size_t(index)];
    // The index was noted when the block was built. If the list changed since, it may point at
    // another block, which must not take this height.
    if (b.id != id) return;
    // Bounds without width do not count as a measurement, so the earlier height stands.
    if (bounds.w <= 0) return;
    // Compare before storing, as the old height is needed. A block whose height has settled does
    // not mark the list stale again.
    if (bounds.h != blockHeight(e.view, b)) s.stale = true;
    b.height = bounds.h;
    b.measured = true;
}

}  // namespace

void measureBlock(Editor& e, int64_t index, int64_t id, const ui::Context& ctx, ui::Key element) {
    takeHeight(e, index, id, ctx.boundsOf(element));
}

void measureBuiltBlocks(Editor& e, const ui::Context& ctx) {
    for (const BuiltBlock& b : e.built)
        takeHeight(e, b.i, b.id, ctx.boundsOf(b.e));
}

void measureBuiltBlocks(Editor& e, const ui::PaintArgs& args) {
    for (const BuiltBlock& b : e.built)
        takeHeight(e, b.i, b.id, args.boundsOf(b.e));
}

ui::El buildElements(Editor& e, ui::Context& ctx) {
    // Cleared before the early returns, so an overlay that builds nothing also leaves nothing
    // recorded.
    e.placed.clear();
    e.built.clear();
    if (nothingToPlace(e)) return {};
    placeAll(e, e.placed);
    e.placedScroll = {e.scroll.y, e.scroll.x};
    if (e.placed.empty()) return {};
    // When fitting the content, the layer is as high as all lines together, not the view.
    const float height =
        e.options.fitContent ? float(e.lineHeights().top(e.lineHeights().n)) : e.frame.viewH;
    ui::El layer = ui::box()
                       .key(scopedKey(e, "code elements"))
                       .absolute()
                       .left(e.frame.gutterW)
                       .top(0)
                       .width(std::max(0.f, e.frame.laidW - e.frame.gutterW))
                       .height(height)
                       .clip()
                       .passThrough();
    for (const Placed& entry : e.placed) {
        if (entry.block) {
            layer.child(buildBlock(e, ctx, entry));
            continue;
        }
        // Looked up anew for each entry, because an earlier element's builder may have changed the
        // list; one that is gone is skipped.
        const Replacement* r = replacementAt(e.view, entry.start);
        if (!r) continue;
        const ui::Rect at = entry.rect;
        ui::El box = ui::box()
                         .key(scopedKey(e, "replacement " + std::to_string(entry.start)))
                         .absolute()
                         .left(e.frame.textX - e.frame.gutterW + at.x - e.scroll.x)
                         .top(float(double(at.y) - e.scroll.y))
                         .size(at.w, at.h);
        describeElement(e, box, r->Label, r->Interactive);
        // Copied for the same reason as a block: its builder may replace the list that `r` points
        // into.
        const Replacement copy = *r;
        if (copy.Content) copy.Content(ctx, box, copy);
        layer.child(box);
    }
    return layer;
}

void describeElement(Editor& e, ui::El el, std::string_view label, bool interactive) {
    if (!label.empty()) el.role(interactive ? ui::Role::Group : ui::Role::Image).label(label);
    if (!interactive) return;
    // The handler keeps a bare pointer, so the editor must outlive the element.
    Editor* owner = &e;
    el.cursor(ui::Cursor::Arrow).keepFocus().onInput([owner](const ui::Event& ev, const ui::Rect&) {
        // Wheel events go to the editor's scroll slot, so the text can scroll with the pointer
        // over an element. Other events, or an unset slot, return false.
        const auto* wheel = std::get_if<ui::Wheel>(&ev);
        return wheel && owner->slots.wheelScroll && owner->slots.wheelScroll(*owner, *wheel);
    });
}

bool elementsMoved(Editor& e) {
    // Places left from the last build still count: they have to be compared so that their removal
    // is noticed.
    if (e.view.contents == 0 && e.view.blocks.list.empty() && e.placed.empty()) return false;
    e.placeScratch.clear();
    // What the overlay would build now; nothing while it would build none,
    // so a view without width does not ask for frames forever.
    if (!nothingToPlace(e)) placeAll(e, e.placeScratch);
    if (e.placeScratch != e.placed) return true;
    // Replacement places do not include the scroll position, so they compare equal after a pure
    // scroll; the saved position, y then x, catches that.
    return !e.placed.empty() && e.placedScroll != std::pair<double, double>{e.scroll.y, e.scroll.x};
}

}  // namespace tolva::editor
