/*
 * Fills the editor's element for one frame. buildChildren places the one-pixel anchor boxes first,
 * then the host's elements and the bars, and only then the overlays, which attach to those
 * anchors. An empty element means "nothing here" along the whole path: boxAt returns one for an
 * offset without a caret place, addChild skips it, and the overlay of that anchor is not built.
 */
#include <utility>

#include "editor/view/blocks/block_elements.h"
#include "editor/view/element_key.h"
#include "editor/view/overlays/completion_menu.h"
#include "editor/view/overlays/find_bar.h"
#include "editor/view/overlays/go_to_line_bar.h"
#include "editor/view/overlays/hover_card.h"
#include "editor/view/overlays/shield.h"
#include "editor/view/widget.h"
#include "editor/view/widget_steps.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

void addChild(ui::El parent, ui::El child) {
    if (child) parent.child(child);
}

// The anchor of a shown popup; an edit or a hidden anchor line closes it.
ui::El popupAnchor(Editor& e) {
    // The popup's offset belongs to the text version it was shown at; in another version it could
    // point elsewhere, so the popup closes instead of following.
    if (e.popup.shown && e.popup.version != e.view.version) e.closePopup();
    if (!e.popup.shown) return {};
    ui::El anchor = boxAt(e, "code popup anchor", e.popup.at);
    if (!anchor) e.closePopup();
    return anchor;
}

}  // namespace

ui::El boxAt(Editor& e, ui::Key name, int64_t offset) {
    const CaretBox b = e.caretRect(offset);
    if (!b.present) return {};
    // The vertical difference is taken before the cast to float, so a place far down a long text
    // loses no precision.
    return ui::box()
        .key(scopedKey(e, name))
        .absolute()
        .left(b.x + e.frame.textX - e.scroll.x)
        .top(float(b.y - e.scroll.y))
        .size(1, b.height)
        .passThrough();
}

void buildBars(Editor& e, ui::Context& c, ui::El parent) {
    if (e.find.open) buildFindBar(e, c, parent);
    if (e.goTo.open) buildGoToLine(e, c, parent);
}

ui::El buildReveal(Editor& e) {
    if (e.reveal.boxAt < 0) return {};
    // The request is cleared before the early returns, so one that cannot be served is dropped and
    // not tried again in later frames.
    const int64_t at = std::exchange(e.reveal.boxAt, -1);
    if (!e.options.fitContent) return {};
    ui::El box = boxAt(e, "code reveal", at);
    if (!box) return {};
    // The handle is kept in the record and reused, while the box it is bound to is new in each
    // build.
    if (!e.reveal.handle) e.reveal.handle = std::make_shared<ui::Handle>();
    box.handle(*e.reveal.handle);
    e.reveal.handle->scrollIntoView();
    return box;
}

void buildPopup(Editor& e, ui::Context& c, ui::El anchor) {
    const ui::Key key = scopedKey(e, "code popup");
    Editor* ed = &e;
    // The handler holds a plain pointer, so the record must outlive the elements built here.
    auto close = [ed] {
        ed->closePopup();
        ed->services.invalidator.rebuild();
    };
    ui::El box = ui::overlay()
                     .key(key)
                     .anchorTo(anchor, ui::Anchor::BottomLeft, ui::Anchor::TopLeft)
                     .focusable()
                     .noFocusRing()
                     .focusOnOpen()
                     .cursor(ui::Cursor::Arrow)
                     .onInput(shield)
                     .onEscape(close)
                     .onPressOutside([close](ui::Point) { close(); });
    // A popup that takes the focus on opening reads as focused only from the following build on.
    e.popup.focused = c.focusWithin(key);
    // A copy: the host's builder may open another popup.
    const auto content = e.popup.build;
    if (content) content(c, box);
}

void buildChildren(Editor& e, ui::Context& c, ui::El el) {
    const ui::El popup = popupAnchor(e);
    addChild(el, popup);
    ui::El caret, hover;
    if (e.completing()) caret = boxAt(e, "code caret", e.complete.at);
    addChild(el, caret);
    if (e.hover.shown) hover = boxAt(e, "code hover anchor", e.hover.start);
    addChild(el, hover);
    addChild(el, buildElements(e, c));
    // On a comparison side the bars are not built here; its decor gets the element instead and may
    // add blocks.
    if (e.options.decor) {
        if (e.options.decor->buildBlocks) e.options.decor->buildBlocks(c, e, el);
    } else {
        buildBars(e, c, el);
    }
    if (caret) buildCompletions(e, c, caret);
    if (hover) buildHover(e, c, hover);
    if (popup) buildPopup(e, c, popup);
    addChild(el, buildReveal(e));
}

}  // namespace tolva::editor
