/*
 * Builds the editor's element for one frame from a record that lives across frames. The build
 * first brings the record up to date with the window, buffer and options, then attaches focus,
 * accessibility, text input and pointer handling, then lays out and adds the child elements. The
 * callbacks given to the element hold a plain pointer to the editor, so it must stay at its
 * address for as long as the element is in use.
 */
#include "editor/view/widget.h"

#include <algorithm>
#include <chrono>
#include <variant>

#include "editor/edit/motions.h"
#include "editor/view/accessibility.h"
#include "editor/view/input/ime.h"
#include "editor/view/input/input.h"
#include "editor/view/input/pointer.h"
#include "editor/view/measure/measure_wraps.h"
#include "editor/view/overlays/context_menu.h"
#include "editor/view/paint/paint.h"
#include "editor/view/widget_steps.h"
#include "editor/view/window_waker.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// What a content-sized editor lays out at before it was ever laid out.
constexpr float kFallbackWidth = 600;
// A content-sized editor measures all its wraps at once within this.
constexpr Clock::Duration kFitMeasureBudget = std::chrono::seconds(1);

// A window position of a pointer event moved into the editor's box.
ui::Event inBox(const ui::Event& ev, const ui::Rect& box) {
    // Works on a copy, as the event belongs to the caller. With the box at (100, 40), a pointer at
    // (130, 45) becomes (30, 5).
    ui::Event out = ev;
    std::visit(
        [&box](auto& v) {
            // Decided at compile time for each kind of event: those without a position pass
            // through unchanged.
            if constexpr (requires { v.pos; }) {
                v.pos.x -= box.x;
                v.pos.y -= box.y;
            }
        },
        out);
    return out;
}

// Replaces the texts only on a real change, so calling it more than once in a frame costs just a
// comparison.
void followLocale(Editor& e, ui::Context& c) {
    if (e.texts.locale() != c.locale()) e.texts = Texts(c.locale());
}

// Steps 1 to 7: the record caught up with the window, the buffer and the
// frame.
void prepare(Editor& e, ui::Context& c, std::shared_ptr<Buffer> buffer, Options opts) {
    setTextSystem(e.view, &c.textSystem());
    followLocale(e, c);
    // The buffer and options are moved away here; everything after this line reads them from the
    // editor.
    e.init(std::move(buffer), c.theme(), std::move(opts));
    e.services.clipboard = &c.clipboard();
    e.services.invalidator = c.invalidator();
    // Keeps the view height this build started from, before layout can change it.
    e.frame.builtViewH = e.frame.viewH;
    // One waker serves the editor for its whole life, but it is pointed at the current window and
    // given to the current buffer on every build, since either may have changed.
    if (!e.waker) e.waker = std::make_shared<WindowWaker>();
    e.waker->follow(e.services.invalidator);
    e.view.buf->watch(e.waker);
    e.sync();
    syncGitDiff(e);
    // Read once, so that the steps using it agree on the time of the frame.
    e.frameNow = c.now();
    if (e.options.fitContent) e.shown.builtY = fitRange(e);
    e.builds++;
}

// Step 9.
void trackFocus(Editor& e, ui::Context& c, ui::El el) {
    // Acts only when focus changes: the caret's blink restarts either way, and losing focus also
    // closes completion and ends a gesture in progress. Focus is read before any request below, so
    // a gain requested now is noticed by a later build.
    const bool focused = c.hasFocus(elementKey(e));
    if (focused != e.focused) {
        e.focused = focused;
        e.blink.start = e.frameNow;
        if (!focused) {
            e.complete.close();
            e.gesture.active = false;
        }
    }
    if (e.refocus) {
        // Cleared before asking, so one request takes the focus once and does not pull it back
        // every frame.
        e.refocus = false;
        el.takeFocus();
    }
}

// The caller's label wins; otherwise a side of a diff is named as old or new text, and a plain
// editor gets the general name.
std::string labelOf(const Editor& e) {
    if (!e.options.label.empty()) return e.options.label;
    if (e.options.decor) return e.options.decor->old ? e.texts.OldText() : e.texts.NewText();
    return e.texts.CodeEditor();
}

// Step 10.
void describe(Editor& e, ui::El el) {
    Editor* ed = &e;
    el.role(ui::Role::Document).label(labelOf(e)).accessibility([ed](ui::AccessNode& n) {
        accessibility(*ed, n);
    });
    // Only editors with decor list their lines as accessible children. The function is made once
    // and kept in the editor, and the element's callback merely forwards to it.
    if (!e.options.decor) return;
    if (!e.accessLinesFn)
        e.accessLinesFn = [ed](ui::AccessChildren& children) { addAccessLines(*ed, children); };
    el.accessChildren([ed](ui::AccessChildren& children) { ed->accessLinesFn(children); });
}

// Step 11: the caret box the input method places its window by.
ui::Rect imeCaret(Editor& e) {
    // Text being composed takes precedence over the selection. If the range has no bounds, the
    // result is an empty rectangle.
    InputClient client(e);
    const InputClient::MarkedAt marked = client.MarkedRange();
    const TextRange range = marked.present ? marked.range : client.Selection().range;
    const InputClient::BoundsAt at = client.BoundsForRange(range);
    return at.present ? at.rect : ui::Rect{};
}

void textInput(Editor& e, ui::El el) {
    if (e.options.readOnly) return;
    // The input method may be switched off in the middle of a composition. The marked state is
    // then dropped and its edit group closed, so later edits do not join it.
    if (e.options.noInputMethod && e.markedActive) {
        e.markedActive = false;
        e.marked.clear();
        endGroup(e);
    }
    el.textInput(!e.options.noInputMethod, imeCaret(e));
}

// Steps 12 and 13.
void handlers(Editor& e, ui::Context& c, ui::El el) {
    Editor* ed = &e;
    el.onInput(
        [ed](const ui::Event& ev, const ui::Rect& box) { return input(*ed, inBox(ev, box)); });
    // Found again on each build with the modifier keys held now. An empty range, where first
    // equals second, means no link; a link beats the region when the cursor is chosen.
    e.pointer.link = linkAt(e, c.modsHeld());
    ui::Cursor cursor = ui::Cursor::Text;
    if (e.pointer.link.first < e.pointer.link.second)
        cursor = ui::Cursor::Hand;
    else if (e.pointer.region != PointerRegion::text)
        cursor = ui::Cursor::Arrow;
    el.cursor(cursor);
}

// Step 15.
void layoutAndScroll(Editor& e, ui::El el) {
    // Scales below 1 are raised to 1: 0.5 lays out as 1, while 2 stays 2.
    const float scale = std::max(e.view.scale, 1.f);
    if (e.options.fitContent) {
        // Prefers the width of the last layout, then that of the box, and takes the fixed fallback
        // only when neither is known.
        const float width = e.frame.laidW > 0   ? e.frame.laidW
                            : e.frame.box.w > 0 ? e.frame.box.w
                                                : kFallbackWidth;
        layout(e, width, e.frame.viewH, scale);
        // The wraps are measured before the height is read, because a wrapped line takes more rows
        // and an estimate would give the element the wrong size.
        if (!e.options.decor) measureWraps(e.view, 0, kFitMeasureBudget, Clock::system());
        const Heights& h = e.lineHeights();
        // The top of the position just past the last line is the height of the whole content.
        el.height(float(h.top(h.n)));
        // The element is as tall as its text, so there is nothing to scroll inside it.
        e.scroll.y = 0;
        return;
    }
    // Without a width there is nothing to lay out yet. Restoring the scroll position and revealing
    // wait for a build that has one.
    if (e.frame.box.w <= 0) return;
    layout(e, e.frame.box.w, e.frame.box.h, scale);
    if (e.options.sharedScroll) return;
    // Restoring comes first, so that a pending reveal has the last word on the position.
    e.restoreScroll();
    e.doReveal();
}

}  // namespace

// The order matters: prepare fills the record that the later steps read, and the children are
// built after layout and scrolling have settled.
ui::El build(Editor& e, ui::Context& c, std::shared_ptr<Buffer> buffer, Options opts) {
    prepare(e, c, std::move(buffer), std::move(opts));
    Editor* ed = &e;
    // Step 14's draw callback is the element itself.
    ui::El el =
        ui::painter([ed](ui::Painter& p, const ui::PaintArgs& args) { paint(*ed, p, args); })
            .key(elementKey(e))
            .focusable()
            .noFocusRing()
            .clip()
            .rebuildOnResize();
    trackFocus(e, c, el);
    describe(e, el);
    textInput(e, el);
    handlers(e, c, el);
    ui::widgets::contextMenu(c, scopedKey(e, "code menu"), el,
                             [ed](ui::widgets::Menu& m) { menu(*ed, m); });
    layoutAndScroll(e, el);
    pointerLeave(e, c);
    hoverRequestTimer(e, c);
    buildChildren(e, c, el);
    hoverHideTimer(e, c);
    // Cleared last, so a request raised by the steps above counts as served by this build.
    e.needsBuild = false;
    return el;
}

ui::El View(ui::Context& c, State& s) {
    // The document and the editor are created on first use and kept in the state, so later frames
    // continue with the same text, caret and scroll position.
    if (!s.Document) s.Document = NewBuffer("");
    if (!s.editor) s.editor = std::make_unique<Editor>();
    // The options' default label is formatted in the editor's texts.
    followLocale(*s.editor, c);
    return build(*s.editor, c, s.Document, s.options());
}

}  // namespace tolva::editor
