/*
 * Builds the separators between the shown parts of a diff and draws the default look of
 * separators, hunk actions and the gutter button. buildSeparators() goes through the blocks in
 * view, fills a DiffSeparator for each gap or header and passes it with an empty box to the user's
 * renderer or to DefaultSeparator(). Buttons run on a primary press through pressable(), and their
 * handlers own copies of the separator or hunk actions, since the originals live only during the
 * build. Expanding ends in DiffState::expand(), called with the gap's `a`.
 */
#include <algorithm>
#include <string>

#include "editor/diffview/diff_view.h"
#include "platform/ui/display_list.h"
#include "platform/ui/window.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

float spacingOf(const ui::Theme& t) {
    return t.spacing > 0 ? t.spacing : 4;
}

const Texts& textsOf(const DiffState& d) {
    // Static, so the returned reference stays valid when there is no new-side editor to take the
    // texts from.
    static const Texts english;
    return d.eds[1] ? d.eds[1]->texts : english;
}

enum class Chevron : uint8_t { up, down, all };

// The chevrons of an arrow button, centred in its box.
void paintChevron(ui::Painter& p, ui::Rect box, Chevron c, Color ink) {
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    // The outer points lie at dy0 and the tip at dy1, measured from the centre with y growing
    // downwards. A tip at -1.75 therefore points up.
    auto stroke = [&](float dy0, float dy1) {
        const ui::Point pts[3] = {{cx - 3.5F, cy + dy0}, {cx, cy + dy1}, {cx + 3.5F, cy + dy0}};
        p.stroke(pts, 1.5F, ink);
    };
    if (c == Chevron::up) stroke(1.75F, -1.75F);
    if (c == Chevron::down) stroke(-1.75F, 1.75F);
    // Two chevrons pointing apart, with a clear space of 4 between them: one from -2 to -5.5, the
    // other from 2 to 5.5.
    if (c == Chevron::all) {
        stroke(-2, -5.5F);
        stroke(2, 5.5F);
    }
}

// A primary press runs `action`, or `all` with Shift held.
template <class F, class G>
ui::El pressable(ui::El el, F action, G all) {
    // Both actions are copied into the handler. It acts on the press, not the release, and returns
    // true just for a primary press, so other events are reported as not handled.
    return el.onInput([action, all](const ui::Event& ev, const ui::Rect&) {
        const auto* p = std::get_if<ui::PointerDown>(&ev);
        if (!p || p->button != ui::buttons::Primary) return false;
        if (p->mods & ui::mods::Shift)
            all();
        else
            action();
        return true;
    });
}

void arrowButton(ui::Context& ctx, ui::El row, const DiffSeparator& s, Chevron c,
                 const std::string& label) {
    const ui::Key key = ui::Key(label);
    // This key must be the one given to the button below, or the hover state would be looked up
    // for a different element. The label makes it unique, so two buttons in a row need different
    // labels.
    const bool hovered = ctx.pointer(row.node()->key / key).hovered;
    const Color ink = ctx.theme().mutedText;
    // `s` belongs to the running build, while the handler runs on a later press and so needs its
    // own copy.
    DiffSeparator sep = s;
    auto run = [sep, c] {
        if (c == Chevron::up) sep.ExpandUp();
        if (c == Chevron::down) sep.ExpandDown();
        if (c == Chevron::all) sep.ExpandAll();
    };
    ui::El b = ui::painter([c, ink](ui::Painter& p, const ui::PaintArgs& a) {
                   paintChevron(p, a.box, c, ink);
               })
                   .key(row.node()->key / key)
                   .size(20, 20)
                   .radius(4)
                   .role(ui::Role::Button)
                   .label(ctx.arena().copy(label))
                   .tooltip(ctx.arena().copy(label))
                   .cursor(ui::Cursor::Hand)
                   .keepFocus();
    if (hovered) b.background(scaleAlpha(s.theme.Text, 0.08F));
    // Shift turns an up or down arrow into one that opens the whole gap.
    row.child(pressable(b, run, [sep] { sep.ExpandAll(); }));
}

}  // namespace

// The sign gives the direction, -1 up and 1 down, and the last argument asks for the whole gap
// instead of one step.
void DiffSeparator::ExpandUp() const {
    d->expand(a, -1, false);
}

void DiffSeparator::ExpandDown() const {
    d->expand(a, 1, false);
}

void DiffSeparator::ExpandAll() const {
    d->expand(a, 1, true);
}

void buildSeparators(DiffState& d, ui::Context& ctx, ui::El parent) {
    d.built = d.geom();
    Editor& ne = d.editorOf(DiffSide::newSide);
    const Texts& texts = textsOf(d);
    const float track = d.FitContent || d.NoScrollbars ? 0 : ne.barStyle.trackWidth;
    const float sum = d.split.grow[0] + d.split.grow[1];
    blocksInView(ne, [&](const LineBlock& b, double y) {
        DiffSeparator s;
        s.d = &d;
        s.Step = d.expansionStep();
        s.theme = ne.theme;
        s.font = ne.view.font;
        // Same division as for the editors: a width of 1001 and equal grow values give 500. It is
        // not set in the unified layout, and DefaultSeparator() then leaves the header's width
        // unlimited.
        if (!d.unified() && sum > 0) s.oldWidth = (d.split.width - 1) * d.split.grow[0] / sum;
        ui::Key key;
        std::string label, description;
        if (b.kind == uint8_t(DiffBlock::separator)) {
            // For a separator `hunk` is an index into gapList, not into the hunks; one that does
            // not fit the list is passed over.
            if (b.hunk < 0 || size_t(b.hunk) >= d.gapList.size()) return;
            const DiffGap& g = d.gapList[size_t(b.hunk)];
            s.Lines = b.to - b.from;
            s.First = g.before;
            s.Last = g.after;
            s.a = g.a;
            // The key is built from the gap's `a` and not from its place in the list, which shifts
            // when an earlier gap goes away.
            key = kDiffViewKey / ("separator " + std::to_string(g.a));
            label = texts.UnmodifiedLines(s.Lines);
            // Line numbers are zero-based inside and shown from 1: hideB 10 with 5 hidden lines
            // reads 11 to 15. When both sides hide the same numbers, one range is enough.
            description = g.hideA == g.hideB
                              ? texts.UnmodifiedLineNumbers(g.hideB + 1, g.hideB + g.hidden)
                              : texts.UnmodifiedLineNumbersOldNew(g.hideA + 1, g.hideA + g.hidden,
                                                                  g.hideB + 1, g.hideB + g.hidden);
        } else if (b.kind == uint8_t(DiffBlock::header)) {
            const auto* text = std::get_if<std::string>(&b.id);
            // `Lines` is not set for a header, and that is how DefaultSeparator() tells it from a
            // gap. An id that is not a string gives an empty header.
            s.Header = text ? *text : std::string();
            key = kDiffViewKey / ("header " + std::to_string(b.hunk));
        } else {
            return;
        }
        // The box lies over the editor, so its input handler passes events on to the editor's
        // wheelOnly().
        Editor* nep = &ne;
        ui::El box = ui::box()
                         .key(key)
                         .absolute()
                         .left(0)
                         .right(track)
                         .top(float(y - ne.scroll.y))
                         .height(b.height)
                         .cursor(ui::Cursor::Arrow)
                         .keepFocus()
                         .onInput([nep](const ui::Event& ev, const ui::Rect&) {
                             return wheelOnly(*nep, ev);
                         });
        // A gap is announced as a button with its line count and numbers; a header is plain text
        // and gets no role.
        if (s.Lines >= 1)
            box.role(ui::Role::Button)
                .label(ctx.arena().copy(label))
                .value(ctx.arena().copy(description));
        parent.child(box);
        if (d.RenderSeparator)
            d.RenderSeparator(ctx, box, s);
        else
            DefaultSeparator(ctx, box, s);
    });
}

void DefaultSeparator(ui::Context& ctx, ui::El el, DiffSeparator& s) {
    const float sp = spacingOf(ctx.theme());
    const Texts& texts = textsOf(*s.d);
    el.padding(4);
    ui::El row = ui::row()
                     .key(el.node()->key / "row")
                     .grow(1)
                     .gap(sp / 2)
                     .padding(0, 1.5F * sp)
                     .radius(6)
                     .align(ui::Align::Center)
                     .background(mixLab(s.theme.Background, s.theme.Text, 0.06F));
    el.child(row);
    if (s.Lines <= 0) {
        // One size smaller than the code, but not below 1.
        ui::Font f{ctx.arena().copy(s.font.family), std::max(s.font.size - 1, 1.0F)};
        ui::El header =
            ui::text(ctx.arena().copy(s.Header)).font(f).color(ctx.theme().mutedText).shrink(1);
        // Keeps the header within the old side. The 4 is the outer padding and the 3 * sp the
        // row's padding on both sides; with oldWidth 500 and spacing 4, that leaves 484.
        if (s.oldWidth > 0) header.maxWidth(std::max(s.oldWidth - 4 - 3 * sp, 0.0F));
        row.child(header);
        return;
    }
    // The order of the tests decides: a gap marked First gets the up arrow even if it is also
    // marked Last. In between, two arrows appear when one step is not enough. With a step of 20,
    // 50 lines get both arrows, while 20 lines get the single one that opens everything.
    if (s.First) {
        arrowButton(ctx, row, s, Chevron::up, texts.ExpandUp());
    } else if (s.Last) {
        arrowButton(ctx, row, s, Chevron::down, texts.ExpandDown());
    } else if (s.Step < s.Lines) {
        arrowButton(ctx, row, s, Chevron::down, texts.ExpandDown());
        arrowButton(ctx, row, s, Chevron::up, texts.ExpandUp());
    } else {
        arrowButton(ctx, row, s, Chevron::all, texts.ExpandAll());
    }
    const std::string count = texts.UnmodifiedLines(s.Lines);
    DiffSeparator sep = s;
    ui::El all = ui::box()
                     .key(row.node()->key / "all")
                     .padding(sp / 2, sp)
                     .radius(4)
                     .cursor(ui::Cursor::Hand)
                     .role(ui::Role::Button)
                     .label(ctx.arena().copy(texts.Expand(count)))
                     .child(ui::text(ctx.arena().copy(count))
                                .fontSize(std::max(ctx.theme().fontSize - 1, 11.0F))
                                .color(ctx.theme().mutedText));
    // The count itself opens the whole gap with or without Shift, so both actions are the same.
    row.child(pressable(
        all, [sep] { sep.ExpandAll(); }, [sep] { sep.ExpandAll(); }));
}

void DefaultHunkActions(ui::Context& ctx, ui::El el, DiffHunkActions& a) {
    const ui::Theme& t = ctx.theme();
    const float sp = spacingOf(t);
    const Texts& texts = textsOf(*a.d);
    // Without a new-side editor 20 stands in for the line height, so the buttons come out 16 high.
    const float lh = a.d->eds[1] ? a.d->eds[1]->view.lineHeight : 20;
    el.gap(sp);
    // The caller's object is a local that is gone by the time of a press, so each button holds a
    // copy.
    const DiffHunkActions act = a;
    auto button = [&](const char* key, const std::string& text, auto run) {
        ui::El b = ui::box()
                       .key(el.node()->key / key)
                       .padding(0, 2 * sp)
                       .height(lh - 4)
                       .align(ui::Align::Center)
                       .justify(ui::Justify::Center)
                       .radius(std::max(t.radius - 2, 0.0F))
                       .background(t.surface)
                       .border(1, t.border)
                       .cursor(ui::Cursor::Hand)
                       .role(ui::Role::Button)
                       .label(ctx.arena().copy(texts.HunkAction(text)))
                       .child(ui::text(ctx.arena().copy(text))
                                  .fontSize(std::max(t.fontSize - 2, 11.0F))
                                  .color(t.text));
        // Shift has no special meaning here, so `run` is passed for both actions.
        el.child(pressable(b, run, run));
    };
    button("revert", texts.Revert(), [act] { act.Revert(); });
    button("keep", texts.Keep(), [act] { act.Keep(); });
}

// Sets just the look and the label; the size and the click handler were put on the element by the
// caller.
void DefaultGutterButton(ui::Context& ctx, ui::El el, const DiffLineRange& range) {
    const ui::Theme& t = ctx.theme();
    const Color ink = t.textOnAccent;
    el.radius(4)
        .background(t.accent)
        .role(ui::Role::Button)
        .label(ctx.arena().copy(Texts{}.Line(range.Start + 1)))
        .child(ui::painter([ink](ui::Painter& p, const ui::PaintArgs& a) {
                   const float cx = a.box.x + a.box.w / 2, cy = a.box.y + a.box.h / 2;
                   // Two bars of 8 by 1.5, each shifted by half its size from the centre, cross to
                   // form a plus sign.
                   p.fill({cx - 4, cy - 0.75F, 8, 1.5F}, ink);
                   p.fill({cx - 0.75F, cy - 4, 1.5F, 8}, ink);
               }).grow(1));
}

}  // namespace tolva::editor
