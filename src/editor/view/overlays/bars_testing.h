#pragma once

#include <memory>
#include <string>
#include <utility>

#include "editor/editor.h"
#include "editor/view/input/input.h"
#include "editor/view/measure/measure.h"
#include "editor/view/overlays/bar_units.h"
#include "editor/view/overlays/completion_menu.h"
#include "editor/view/overlays/find_bar.h"
#include "editor/view/overlays/go_to_line_bar.h"
#include "editor/view/overlays/hover_card.h"
#include "editor/view/paint/paint.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// An editor element built the way the editor's widget builds it, as far as
// its bars and popups need: caught up with its buffer, laid out and painted
// by the editor's painter, its input handler the editor's, and the bars and
// popups as its children. The element sits at the window's top-left corner,
// so pointer positions need no moving into its box.
namespace tolva::editor::testing {

inline constexpr const char* kEditorKey = "code";

// The key `name` gets inside the editor's element.
inline platform::ui::Key inEditor(std::string_view name) {
    return platform::ui::Key::within(platform::ui::Key(kEditorKey), platform::ui::Key(name));
}

// The invisible box at the caret position of `offset`; none when the
// offset's line is hidden.
inline platform::ui::El anchorAt(Editor& e, platform::ui::El host, std::string_view name,
                                 int64_t offset) {
    namespace ui = platform::ui;
    const CaretBox r = e.caretRect(offset);
    if (!r.present) return {};
    return ui::box()
        .key(scopedKey(host, name))
        .absolute()
        .left(r.x + e.frame.textX - e.scroll.x)
        .top(static_cast<float>(r.y - e.scroll.y))
        .size(1, r.height)
        .passThrough();
}

inline platform::ui::El editorElement(Editor& e, platform::ui::Context& c,
                                      const std::shared_ptr<Buffer>& buf, const Options& o) {
    namespace ui = platform::ui;
    setTextSystem(e.view, &c.textSystem());
    e.init(buf, c.theme(), o);
    e.sync();
    e.frameNow = c.now();
    if (e.options.fitContent) {
        layout(e, e.frame.laidW > 0 ? e.frame.laidW : (e.frame.box.w > 0 ? e.frame.box.w : 600),
               e.frame.viewH, 1);
        e.scroll.y = 0;
    } else if (e.frame.box.w > 0) {
        layout(e, e.frame.box.w, e.frame.box.h, 1);
        e.restoreScroll();
        e.doReveal();
    }
    Editor* ed = &e;
    ui::El el = ui::painter([ed](ui::Painter& p, const ui::PaintArgs& a) { paint(*ed, p, a); })
                    .key(kEditorKey)
                    .focusable()
                    .noFocusRing()
                    .clip()
                    .textInput(false)
                    .onInput([ed](const ui::Event& ev, const ui::Rect&) { return input(*ed, ev); });
    if (e.options.fitContent)
        el.fillWidth().height(static_cast<float>(e.lineHeights().top(e.view.text.LineCount())));
    else
        el.grow();
    const bool focused = c.hasFocus(kEditorKey);
    if (focused != e.focused) {
        e.focused = focused;
        if (!focused) e.complete.close();
    }
    if (e.refocus) {
        e.refocus = false;
        el.takeFocus();
    }
    ui::El caret, hover;
    if (e.completing()) caret = anchorAt(e, el, "code caret", e.complete.at);
    if (e.hover.shown) hover = anchorAt(e, el, "code hover anchor", e.hover.start);
    if (caret) el.child(caret);
    if (hover) el.child(hover);
    if (e.find.open) buildFindBar(e, c, el);
    if (e.goTo.open) buildGoToLine(e, c, el);
    if (caret) buildCompletions(e, c, caret);
    if (hover) buildHover(e, c, hover);
    e.needsBuild = false;
    return el;
}

// The element filling a window of its own.
struct EditorHost {
    explicit EditorHost(const std::string& text, Options options = {})
        : buf(NewBuffer(text)), options(std::move(options)) {}

    platform::ui::El build(platform::ui::Context& c) {
        return platform::ui::box().grow().child(editorElement(e, c, buf, options));
    }

    std::shared_ptr<Buffer> buf;
    Options options;
    Editor e;
};

}  // namespace tolva::editor::testing
