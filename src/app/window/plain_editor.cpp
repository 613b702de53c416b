/*
 * Builds one focusable UI element around a document's editor. Each call hands the editor the
 * context's text system, theme, clipboard and focus state. Later the painter callback lays out and
 * draws it, and the input callback forwards events to it. Both callbacks hold the document weakly
 * and do nothing once it is gone.
 */
#include "app/window/plain_editor.h"

#include "app/window/element_keys.h"
#include "app/workspace/workspace.h"
#include "editor/view/input.h"
#include "editor/view/measure.h"
#include "editor/view/paint.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;

// Pointer positions go to the editor relative to its box.
template <class P>
ui::Event local(P p, const ui::Rect& box) {
    p.pos.x -= box.x;
    p.pos.y -= box.y;
    return ui::Event(p);
}

// The four pointer events are copied and shifted by the box's origin: with the box at (100, 40), a
// press at (130, 50) arrives as (30, 10). Other events pass through unchanged.
bool deliver(editor::Editor& e, const ui::Event& ev, const ui::Rect& box) {
    if (auto* d = std::get_if<ui::PointerDown>(&ev)) return editor::input(e, local(*d, box));
    if (auto* u = std::get_if<ui::PointerUp>(&ev)) return editor::input(e, local(*u, box));
    if (auto* m = std::get_if<ui::PointerMove>(&ev)) return editor::input(e, local(*m, box));
    if (auto* w = std::get_if<ui::Wheel>(&ev)) return editor::input(e, local(*w, box));
    return editor::input(e, ev);
}

}  // namespace

ui::El plainEditor(ui::Context& c, const std::shared_ptr<Doc>& doc) {
    editor::State& st = doc->st;
    st.ensure();
    editor::Editor& e = *st.ed;
    editor::setTextSystem(e.view, &c.textSystem());
    e.init(st.Document, c.theme(), st.options());
    e.services.clipboard = &c.clipboard();
    const ui::Key k = elementKey(key(*doc));
    e.focused = c.hasFocus(k);
    // A shared pointer captured by the callbacks would let the element keep the document alive.
    std::weak_ptr<Doc> weak = doc;
    ui::El el = ui::painter([weak](ui::Painter& p, const ui::PaintArgs& a) {
                    const auto d = weak.lock();
                    if (!d || !d->st.ed) return;
                    // Layout runs before every paint, with that frame's box and scale, so a
                    // resized box is never painted from old geometry.
                    editor::layout(*d->st.ed, a.box.w, a.box.h, a.scale);
                    editor::paint(*d->st.ed, p, a);
                })
                    .key(k)
                    .focusable()
                    .noFocusRing()
                    .cursor(ui::Cursor::Text)
                    .onInput([weak](const ui::Event& ev, const ui::Rect& box) {
                        const auto d = weak.lock();
                        if (!d || !d->st.ed) return false;
                        return deliver(*d->st.ed, ev, box);
                    });
    // Without text input the platform starts no composition and sends no
    // text for a key, so a chord's second stroke types nothing.
    if (!st.NoInputMethod) el.textInput(true);
    return el;
}

}  // namespace tolva::app::window
