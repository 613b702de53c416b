/*
 * Builds the comparison widget for one frame. DiffView readies the state and the editors, binds
 * the decorations, and hands over to unifiedView or sideBySideView. Both lay the editors out, run
 * the state's `prepare` on the result and lay them out again, so the second pass sees what
 * `prepare` worked out from the first. Overlays, separators and bars are then added on top of the
 * editor elements. Two process-wide slots let the real editor element and its bars replace the
 * plain defaults.
 */
#include "editor/diffview/diff_view.h"

#include <algorithm>
#include <variant>

#include "editor/diffview/diff_decor.h"
#include "platform/ui/invalidator.h"
#include "platform/ui/window.h"

namespace tolva::editor {

namespace ui = platform::ui;

// Repaints the window when a background diff of the new text ends.
class DiffWaker : public Waker {
public:
    // Replaced by watchNew on each build, so a diff that ends later wakes the window that showed
    // the state last.
    ui::Invalidator window;
    void invalidate() override { window.rebuild(); }
};

namespace {

// Starts as an empty function, which diffEditorElement reads as "use the default"; setting an
// empty function again restores that default.
DiffEditorElement& editorSlot() {
    static DiffEditorElement build;
    return build;
}

DiffEditorBars& barsSlot() {
    static DiffEditorBars build;
    return build;
}

// The event with its pointer position moved into a box at `origin`.
ui::Event inBox(ui::Event ev, ui::Point origin) {
    std::visit(
        [&](auto& v) {
            // Only event types that have a `pos` are shifted; the others pass through unchanged.
            // With a box at x 401, a pointer at x 500 becomes 99.
            if constexpr (requires { v.pos; }) {
                v.pos.x -= origin.x;
                v.pos.y -= origin.y;
            }
        },
        ev);
    return ev;
}

ui::Key editorKey(size_t i) {
    return kDiffViewKey / (i == 0 ? "old editor" : "new editor");
}

// Prepares a side editor's options, text system and decoration for this
// frame.
void setUpEditor(DiffState& d, ui::Context& ctx, size_t i) {
    const bool old = i == 0;
    Editor& e = d.editorOf(old ? DiffSide::oldSide : DiffSide::newSide);
    Options o = d.sideOptions(old);
    o.decor = d.sides[i];
    // The panes move together only when they sit side by side and scroll at all. A unified view
    // has one visible editor, and with FitContent the widget takes the height of its content, so
    // neither gets the shared scroll.
    if (!d.unified() && !d.FitContent) o.sharedScroll = d.scroll;
    o.noScrollbar = old && !d.unified();
    e.init(old ? d.Old : d.New, ctx.theme(), std::move(o));
    setTextSystem(e.view, &ctx.textSystem());
}

// Has to run before `ensure` and the editor setup, because a state without a new text gets an
// empty buffer here. The waker is made once and kept; watching is renewed on each build, since
// `New` may be another buffer by then.
void watchNew(DiffState& d, ui::Context& ctx) {
    if (!d.New) d.New = NewBuffer("");
    if (!d.waker) d.waker = std::make_shared<DiffWaker>();
    d.waker->window = ctx.invalidator();
    d.New->watch(d.waker);
}

void rebuildIfMoved(DiffState& d, ui::Context& ctx) {
    if (d.geom() != d.built) ctx.rebuild();
}

// Another frame while removed lines were painted before their colours were
// final.
ui::El finishPainting(DiffState& d) {
    DiffState* dp = &d;
    return ui::painter([dp](ui::Painter&, const ui::PaintArgs& a) {
               if (!dp->paintUnfinished) return;
               // Cleared before the request, so the next frame asks for yet another only if its
               // own painting sets the flag again.
               dp->paintUnfinished = false;
               a.requestFrame();
           })
        .absolute()
        .size(0, 0);
}

ui::El editorEl(DiffState& d, ui::Context& ctx, size_t i) {
    Editor& e = *d.eds[i];
    ui::El el = diffEditorElement(ctx, e).key(editorKey(i));
    // Within: the wired editor element is a child of the keyed box.
    e.focused = ctx.focusWithin(editorKey(i));
    // Written only while one of the two editors has focus, so the last active side is remembered
    // when focus goes elsewhere.
    if (e.focused && !d.unified()) d.oldActive = i == 0;
    if (e.refocus) {
        el.takeFocus();
        e.refocus = false;
    }
    return el;
}

// Heights of content: the bottom of the last line with its bands.
double contentHeight(Editor& e) {
    const Heights& h = e.lineHeights();
    return h.top(h.n);
}

// Works out the full height for FitContent. Wrapped rows are counted first, since they change line
// heights and so the alignment; the editors are laid out once more only if `prepare` then gives a
// different result. In a unified view the old editor is left out, as it has no layout of its own
// there.
void fit(DiffState& d, ui::Context& ctx) {
    d.prepare();
    const float scale = std::max(ctx.scale(), 1.0F);
    for (size_t i = d.unified() ? 1 : 0; i < 2; i++) {
        Editor& e = *d.eds[i];
        // Before the first measured pass no width is known: the laid-out width is tried first,
        // then the box's, and last a plain 600.
        const float w = e.frame.laidW > 0 ? e.frame.laidW : e.frame.box.w > 0 ? e.frame.box.w : 600;
        layoutEditor(e, w, e.frame.viewH, scale);
        measureWrapsNow(e.view, 0, 1.0);
    }
    const DiffPrepared before = d.prepared;
    d.prepare();
    if (!(before == d.prepared))
        for (size_t i = d.unified() ? 1 : 0; i < 2; i++)
            layoutEditor(*d.eds[i], d.eds[i]->frame.laidW, d.eds[i]->frame.viewH, scale);
}

// Sides wrapped at different widths are aligned row by row, so the lines in
// view must have their rows counted before the layout pads them; with equal
// widths unchanged lines wrap alike and need no padding. The anchor is the
// line at the top of each view: a shared scroll moves the sides without
// recording their anchors.
void measureAroundAnchors(const DiffState& d, Editor& oe, Editor& ne) {
    if (!d.Wrap || oe.view.wrapWidth == ne.view.wrapWidth) return;
    for (Editor* e : {&oe, &ne})
        measureWrapsNow(e->view, e->lineHeights().lineAt(e->scroll.y), 0);
}

ui::El unifiedView(DiffState& d, ui::Context& ctx) {
    Editor& ne = *d.eds[1];
    if (!d.oldView) d.oldView = std::make_unique<ViewState>();
    const ui::Rect box = ctx.boundsOf(kDiffViewKey);
    layoutEditor(ne, box.w, box.h, ctx.scale());
    // The old text has no editor here, so its view takes its settings from the new editor. This
    // comes after the first layout and before `prepare`, which needs both.
    followEditorView(*d.oldView, ne, d.Old);
    d.prepare();
    layoutEditor(ne, box.w, box.h, ctx.scale());
    rebuildIfMoved(d, ctx);

    ui::El root = ui::box().key(kDiffViewKey).rebuildOnResize().clip();
    ui::El el = editorEl(d, ctx, 1).grow(1);
    if (d.FitContent) el.fillWidth();
    root.child(el.absolute().inset(0));
    buildBlocks(d, *d.sides[1], ctx, ne, root);
    buildSeparators(d, ctx, root);
    const int sides[] = {1};
    buildBars(d, ctx, root, sides);
    root.child(finishPainting(d));
    if (d.FitContent) {
        fit(d, ctx);
        root.height(float(contentHeight(ne)));
    } else {
        root.grow(1).fillWidth();
    }
    return root;
}

ui::El sideBySideView(DiffState& d, ui::Context& ctx) {
    Editor& oe = *d.eds[0];
    Editor& ne = *d.eds[1];
    d.scroll->members = {&oe, &ne};
    const ui::Rect box = ctx.boundsOf(kDiffViewKey);
    if (box.w != d.split.width) d.split.width = box.w;
    const float s = d.split.grow[0] + d.split.grow[1];
    // One pixel goes to the divider. At 800 wide, weights 0.3 and 0.7 share 799 pixels as 239.7
    // and 559.3; before measuring, the box is 0 wide and both widths are 0.
    const float usable = std::max(box.w - 1, 0.0F);
    const float w0 = s > 0 ? d.split.grow[0] * usable / s : 0;
    const float w1 = s > 0 ? d.split.grow[1] * usable / s : 0;
    const float scale = ctx.scale();
    layoutEditor(oe, w0, box.h, scale);
    layoutEditor(ne, w1, box.h, scale);
    measureAroundAnchors(d, oe, ne);
    d.prepare();
    layoutEditor(oe, w0, box.h, scale);
    layoutEditor(ne, w1, box.h, scale);
    if (!d.FitContent) {
        d.scroll->set(d.scroll->y);
        // Reveals wait until both sides have their final layout. Each one moves a single editor,
        // and its position is then set on the shared scroll so the other side follows. If both are
        // pending, the old side's comes last.
        for (Editor* e : {&ne, &oe}) {
            if (e->reveal.level == Reveal::none) continue;
            e->doReveal();
            d.scroll->set(e->scroll.y);
        }
    }
    rebuildIfMoved(d, ctx);

    ui::El row = ui::row().key(kDiffViewKey).rebuildOnResize().clip();
    ui::El divider = ui::box().key(kDiffViewKey / "diff divider").width(1).shrink(0).fillHeight();
    ui::El oldEl = editorEl(d, ctx, 0).basis(0).fillHeight();
    ui::El newEl = editorEl(d, ctx, 1).basis(0).fillHeight();
    row.child(oldEl).child(divider).child(newEl);
    // The divider is built before the panes get their weights, because a key or drag handled in it
    // changes `split.grow`. The editors above were laid out with the earlier weights, so a move
    // asks for another build.
    const bool moved = buildDivider(d, ctx, divider, row);
    oldEl.grow(d.split.grow[0]);
    newEl.grow(d.split.grow[1]);
    if (moved) ctx.rebuild();
    buildBlocks(d, *d.sides[0], ctx, oe, row);
    buildBlocks(d, *d.sides[1], ctx, ne, row);
    buildSeparators(d, ctx, row);
    const int sides[] = {0, 1};
    buildBars(d, ctx, row, sides);
    if (d.FitContent) {
        fit(d, ctx);
        row.height(float(std::max(contentHeight(oe), contentHeight(ne))));
    } else {
        row.grow(1).fillWidth();
    }
    return row;
}

}  // namespace

void setDiffEditorElement(DiffEditorElement build) {
    editorSlot() = std::move(build);
}

ui::El diffEditorElement(ui::Context& ctx, Editor& e) {
    if (editorSlot()) return editorSlot()(ctx, e);
    Editor* ep = &e;
    return ui::painter([ep](ui::Painter& p, const ui::PaintArgs& a) { paint(*ep, p, a); })
        .focusable()
        .noFocusRing()
        .cursor(ui::Cursor::Text)
        .onInput([ep](const ui::Event& ev, const ui::Rect& r) {
            return editorInput(*ep, inBox(ev, {r.x, r.y}));
        });
}

void setDiffEditorBars(DiffEditorBars build) {
    barsSlot() = std::move(build);
}

void diffEditorBars(ui::Context& ctx, Editor& e, ui::El parent) {
    if (barsSlot()) barsSlot()(ctx, e, parent);
}

ui::El DiffView(ui::Context& ctx, DiffState& d) {
    watchNew(d, ctx);
    d.ensure();
    setUpEditor(d, ctx, 1);
    if (!d.unified()) setUpEditor(d, ctx, 0);
    Editor& ne = *d.eds[1];
    d.endMark = "  " + ne.texts.NoNewlineAtEnd();
    const double scrolled = ne.scroll.y;
    for (size_t i = 0; i < 2; i++)
        if (d.sides[i]) d.sides[i]->bind(d, i == 0, i == 1 && d.unified());
    ui::El el = d.unified() ? unifiedView(d, ctx) : sideBySideView(d, ctx);
    // Building can itself move the new editor, for example by a reveal; a further frame is then
    // requested.
    if (ne.scroll.y != scrolled) ctx.requestFrame();
    return el;
}

}  // namespace tolva::editor
