/*
 * Draws the find bar and turns its input into calls on the editor's find state. `buildFindBar`
 * brings the search up to date, makes the box and lets the host's builder or `DefaultFindBar` fill
 * it through a FindBar. That object holds just references, with the query, the options and the
 * open flag living in `ed.find`, so a button's action can make a new one when it runs. The fields
 * pass Enter and Escape back to it during the build. How much is drawn depends on a width class
 * taken from the editor's last known width.
 */
#include "editor/view/overlays/find_bar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/view/overlays/bar_units.h"
#include "editor/view/overlays/shield.h"
#include "platform/ui/widgets/button.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

// This accessor and the next five return references into the editor's find state, so a widget
// edits that state itself and there is no copy to write back.
std::string& FindBar::Query() {
    return ed.find.query;
}
std::string& FindBar::Replacement() {
    return ed.find.replace;
}
bool& FindBar::CaseSensitive() {
    return ed.find.caseSens;
}
bool& FindBar::WholeWord() {
    return ed.find.wholeWord;
}
bool& FindBar::Regexp() {
    return ed.find.regex;
}
bool& FindBar::InSelection() {
    return ed.find.inSelection;
}
// The wish and the permission are kept apart: on a read-only editor `replacing` may be true and
// this is still false. The flag survives and counts again if the editor becomes editable.
bool FindBar::Replacing() const {
    return ed.find.replacing && CanReplace();
}
void FindBar::SetReplacing(bool on) {
    ed.find.replacing = on;
}
bool FindBar::CanReplace() const {
    return !ed.options.readOnly;
}

std::pair<int64_t, int64_t> FindBar::Matches() {
    // Searching first makes the count and the index belong to the present query and text, even if
    // either changed since the last build.
    ed.find.search(ed);
    if (ed.find.matches.empty()) return {0, -1};
    return {static_cast<int64_t>(ed.find.matches.size()), ed.find.current};
}

std::string FindBar::Status() {
    ed.find.search(ed);
    return ed.find.status(ed.texts);
}

const std::optional<Error>& FindBar::Err() const {
    return ed.find.err;
}

// Each action catches the editor up first: it may run from a click after
// another view edited the buffer.
void FindBar::Next() {
    ed.retry([this] { return ed.find.step(ed, 1); });
}
void FindBar::Previous() {
    ed.retry([this] { return ed.find.step(ed, -1); });
}
void FindBar::SelectAll() {
    // Reports true whatever `selectAll` did, unlike the two steps above, which hand the result of
    // `step` to `retry`.
    ed.retry([this] {
        ed.find.selectAll(ed);
        return true;
    });
}
void FindBar::Replace() {
    ed.retry([this] {
        ed.find.replaceOne(ed);
        return true;
    });
}
void FindBar::ReplaceAll() {
    ed.retry([this] {
        ed.find.replaceAll(ed);
        return true;
    });
}
// Sets flags and moves nothing itself: the focus goes to the text in a later frame, on `refocus`.
// The query and the options are left as they are.
void FindBar::Close() {
    ed.find.open = false;
    ed.reveal.boxAt = -1;
    ed.refocus = true;
}

ui::El FindBar::QueryInput(const widgets::TextInputResult& input) {
    ui::El el = input.el;
    if (ed.find.focusQuery) {
        // Cleared before the rebuild asked for below. If it stayed set, each build would select
        // the query again and every typed character would replace the one before.
        ed.find.focusQuery = false;
        el.takeFocus();
        // The end of the range is counted in runes, not bytes: "né" takes three bytes in UTF-8,
        // but its range ends at 2.
        widgets::selectTextRange(c, el.node()->key, 0, utf8::count(ed.find.query).runes);
        // The input takes the range when it is next built: before any key
        // reaches it.
        c.rebuild();
    }
    if (input.submitted) {
        // The first match wins, so Shift+Alt+Enter steps back and does not select all.
        if (input.submitMods & ui::mods::Shift)
            Previous();
        else if (input.submitMods & ui::mods::Alt)
            SelectAll();
        else
            Next();
    } else if (input.escaped) {
        Close();
    }
    return el;
}

ui::El FindBar::ReplacementInput(const widgets::TextInputResult& input) {
    if (input.submitted) {
        // Tests one bit, so the modifier still means replace all when others are held with it.
        if (input.submitMods & ui::mods::Primary)
            ReplaceAll();
        else
            Replace();
    } else if (input.escaped) {
        Close();
    }
    return input.el;
}

// A width of zero or less counts as not measured yet. The fallback of 600 lies in the wide class,
// so a bar built before the first layout shows all its parts.
float findBarWidth(const Editor& e) {
    if (e.frame.laidW > 0) return e.frame.laidW;
    if (e.frame.box.w > 0) return e.frame.box.w;
    return 600;
}

// The limits belong to the class above them: 359 gives 0, 360 gives 1, 519 gives 1 and 520 gives
// 2.
int findBarWidthClass(float width) {
    return width < 360 ? 0 : (width < 520 ? 1 : 2);
}

namespace {

constexpr int kNarrow = 0;
constexpr int kWide = 2;

// The Texts methods return strings by value while the widgets take views. The copy in the
// context's arena keeps the characters alive after the temporary string is gone.
std::string_view frameText(ui::Context& c, const std::string& s) {
    return c.arena().copy(s);
}

// A small glyph button that leaves the focus in the field.
ui::El iconButton(ui::Context& c, ui::Key key, std::string_view glyph, std::string_view label,
                  ui::ActionFn act) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const ui::PointerInfo p = c.pointer(key);
    widgets::ButtonOptions o;
    // One text serves as both name and tooltip, since a bare arrow or cross does not say what the
    // button does.
    o.label = label;
    o.tooltip = label;
    o.keepFocus = true;
    ui::El g = ui::text(glyph).fontSize(u.F - 1).color(t.text).passThrough();
    return widgets::bareButton(c, key, g, act, o)
        .padding(u.s / 2, u.s * 1.5f)
        .radius(u.R - 2)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .background(p.pressed ? t.surfacePressed : (p.hovered ? t.surfaceHovered : ui::Color{}));
}

// Member pointers let one loop pair each toggle with its label and its flag. The glyph is also the
// name in the toggle's key, so glyphs must differ from each other and from the bar's other key
// names.
struct Option {
    std::string_view glyph;
    std::string (Texts::*label)() const;
    bool& (FindBar::*flag)();
};

constexpr std::array<Option, 4> kOptions = {{
    {"Aa", &Texts::MatchCase, &FindBar::CaseSensitive},
    {"ab", &Texts::MatchWholeWord, &FindBar::WholeWord},
    {".*", &Texts::UseRegularExpression, &FindBar::Regexp},
    {"[ ]", &Texts::FindInSelection, &FindBar::InSelection},
}};

// The four option toggles, keeping the focus in the query field.
void addToggles(ui::Context& c, ui::El owner, ui::El field, FindBar& bar) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    for (const Option& o : kOptions) {
        // A reference, so that the toggle flips the editor's own flag. The colours below are
        // chosen after the toggle is made and follow the flag's value at that point.
        bool& on = (bar.*o.flag)();
        std::string_view label = frameText(c, (bar.ed.texts.*o.label)());
        widgets::ButtonOptions bo;
        bo.label = label;
        bo.tooltip = label;
        bo.keepFocus = true;
        const ui::Key key = scopedKey(owner, o.glyph);
        ui::El toggle = widgets::toggleButton(c, key, o.glyph, on, bo)
                            .padding(u.s / 2, u.s)
                            .radius(u.R - 2)
                            .border(0, ui::Color{})
                            .background(on ? scaleAlpha(t.accent, 0.2f) : ui::Color{});
        // The glyph is the button's only child.
        if (ui::Node* g = toggle.node()->first)
            ui::El(g).fontSize(u.F - 2).color(on ? t.accent : t.text);
        field.child(toggle);
    }
}

// `target` is the string the input edits. `query` chooses the key, the FindBar method that handles
// the keys, and whether toggles may follow.
struct Field {
    std::string* target;
    std::string_view label;
    bool invalid;
    bool query;
};

// A text input in a bordered row, with the toggles at its end for the query.
ui::El field(ui::Context& c, FindBar& bar, ui::El owner, const Field& f, int widthClass) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const ui::Key key = scopedKey(owner, f.query ? "query" : "replacement");
    widgets::TextInputOptions o;
    o.placeholder = f.label;
    o.label = f.label;
    o.invalid = f.invalid;
    // The input gets neither ring nor border of its own, because the row around it shows focus and
    // errors with its border.
    o.noFocusRing = true;
    o.grow = true;
    o.escape = true;
    widgets::TextInputResult in = widgets::textInput(c, key, *f.target, o);
    in.el.padding(u.s, u.s * 2).border(0, ui::Color{}).background(ui::Color{});
    // Enter and Escape act here, in the middle of the build, so the current match or the open flag
    // may change before the rest of the bar is drawn.
    ui::El input = f.query ? bar.QueryInput(in) : bar.ReplacementInput(in);
    ui::El row = ui::row()
                     .align(ui::Align::Center)
                     .maxWidth(u.s * 75)
                     .padding(0, u.s / 2, 0, 0)
                     .background(t.background)
                     .radius(u.R - 2)
                     .child(input);
    if (f.query && widthClass != kNarrow) addToggles(c, owner, row, bar);
    // An error outranks the focus: an invalid query has the danger colour even while its field is
    // focused.
    const ui::Color line = f.invalid ? t.danger : (c.hasFocus(key) ? t.accent : t.border);
    return row.border(1, line);
}

// The bar's width: what its parts take, with the query field at its widest,
// within the editor. Without it the field's column, which takes the room
// left, would stretch the bar across the editor.
float barWidth(ui::Context& c, FindBar& bar, int widthClass) {
    const BarUnits u = barUnits(c.theme());
    // An icon button's padding is 1.5 s on each side, and its glyph is taken to be F wide: with s
    // = 4 and F = 12 that makes 24.
    const float glyph = u.s * 3 + u.F;
    // Close is always there, the replace toggle needs an editable buffer, and the two steps need
    // more than the narrow class. An editable wide bar counts 4, a narrow one 2.
    int icons = 1 + (bar.CanReplace() ? 1 : 0) + (widthClass != kNarrow ? 2 : 0);
    float tools = float(icons) * (glyph + u.s);
    if (widthClass == kWide) tools += u.s * 24;
    if (bar.Replacing() && widthClass != kNarrow) {
        // The label widths are estimated, not measured, at 0.75 F for each rune: 18 runes at F =
        // 12 give 162. The 9 s cover the padding of two buttons, 4 s each, and the gap between
        // them. The larger value wins because both rows share the grid's second column.
        const auto chars = utf8::count(bar.ed.texts.Replace() + bar.ed.texts.ReplaceAll()).runes;
        tools = std::max(tools, u.s * 9 + float(chars) * u.F * 0.75f);
    }
    // 75 s is the most a field's row may take. The 4 s are the bar's padding, 1.5 s on either
    // side, and the column gap.
    const float natural = u.s * 75 + u.s * 4 + tools;
    // The 5 s are the box's side margins from `buildFindBar`, 4 s and 1 s. With s = 4, an editor
    // 300 wide allows a bar of at most 280, and a tiny one gives 0, not a negative width.
    return std::max(0.f, std::min(natural, findBarWidth(bar.ed) - u.s * 5));
}

}  // namespace

// Lays the parts out in a grid of two columns, fields in the first and tools in the second, with
// the replacement in row 1. Narrower classes leave parts out instead of shrinking them.
void DefaultFindBar(ui::Context& c, ui::El el, FindBar& bar) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const int widthClass = findBarWidthClass(findBarWidth(bar.ed));
    Texts& texts = bar.ed.texts;
    el.padding(u.s * 1.5f)
        .width(barWidth(c, bar, widthClass))
        .background(t.surface)
        .border(1, t.border)
        .radius(u.R)
        .shadow(barShadow(2, 8, 46));
    ui::El g = ui::grid({ui::Track::fr(), ui::Track::content()}).columnGap(u.s).rowGap(u.s);
    el.child(g);

    const std::string_view find = frameText(c, texts.Find());
    // Built before the counter, so that a step made by Enter in this field already shows in the
    // status text below.
    g.child(field(c, bar, el, {&bar.Query(), find, bar.Err().has_value(), true}, widthClass)
                .cell(0, 0));

    ui::El tools = ui::row().gap(u.s).align(ui::Align::Center).cell(0, 1);
    if (widthClass == kWide) {
        tools.child(ui::text(frameText(c, bar.Status()))
                        .fontSize(u.F - 2)
                        .color(t.mutedText)
                        .minWidth(u.s * 16)
                        .role(ui::Role::Status));
    }
    auto act = [&c](auto f) { return ui::ActionFn::make(c.arena(), f); };
    // The actions run after this build, when `bar` is no longer valid. They capture the editor and
    // the context by pointer and make a new FindBar on the spot.
    Editor* e = &bar.ed;
    ui::Context* ctx = &c;
    if (widthClass != kNarrow) {
        tools.child(iconButton(c, scopedKey(el, "previous"), "↑",
                               frameText(c, texts.PreviousMatch()),
                               act([e, ctx] { FindBar(*ctx, *e).Previous(); })));
        tools.child(iconButton(c, scopedKey(el, "next"), "↓", frameText(c, texts.NextMatch()),
                               act([e, ctx] { FindBar(*ctx, *e).Next(); })));
    }
    const std::string_view replace = frameText(c, texts.Replace());
    if (bar.CanReplace()) {
        tools.child(iconButton(c, scopedKey(el, "replace toggle"), "⇄", replace, act([e, ctx] {
                                   FindBar b(*ctx, *e);
                                   b.SetReplacing(!b.Replacing());
                               })));
    }
    tools.child(iconButton(c, scopedKey(el, "close"), "✕", frameText(c, texts.Close()),
                           act([e, ctx] { FindBar(*ctx, *e).Close(); })));
    g.child(tools);

    // Covers the read-only case too, so no replacement field is built there even with the flag
    // set.
    if (!bar.Replacing()) return;
    g.child(field(c, bar, el, {&bar.Replacement(), replace, false, false}, widthClass).cell(1, 0));
    ui::El buttons = ui::row().gap(u.s).align(ui::Align::Center).cell(1, 1);
    // The narrow class has no room for these buttons; Enter and Ctrl+Enter in the replacement
    // field still do their work.
    if (widthClass != kNarrow) {
        auto small = [&](ui::Key key, std::string_view label, ui::ActionFn f) {
            ui::El b = widgets::button(c, key, label, f).padding(u.s / 2, u.s * 2);
            // The font size belongs to the label, which is the button's first child, not to the
            // button itself.
            if (ui::Node* tx = b.node()->first) ui::El(tx).fontSize(u.F - 1);
            return b;
        };
        buttons.child(small(scopedKey(el, "replace one"), replace,
                            act([e, ctx] { FindBar(*ctx, *e).Replace(); })));
        buttons.child(small(scopedKey(el, "replace all"), frameText(c, texts.ReplaceAll()),
                            act([e, ctx] { FindBar(*ctx, *e).ReplaceAll(); })));
    }
    g.child(buttons);
}

// Pinning all four edges makes the row as tall as the editor, which gives the sticky box that
// whole height to travel in. Aligning the box to the start keeps it at its own height instead of
// the row's.
ui::El barInRow(ui::Context& c, ui::Key key, ui::Justify justify, ui::El box) {
    const BarUnits u = barUnits(c.theme());
    return ui::row()
        .key(key)
        .absolute()
        .top(0)
        .bottom(0)
        .left(0)
        .right(0)
        .justify(justify)
        .passThrough()
        .child(box.stickyTop(u.s).alignSelf(ui::Align::Start));
}

void buildFindBar(Editor& e, ui::Context& c, ui::El host) {
    const BarUnits u = barUnits(c.theme());
    e.find.update(e);
    // Records the width this build was made for, so that a layout with another width can be told
    // apart and followed by a new build.
    e.find.builtW = findBarWidth(e);
    ui::El box = ui::box()
                     .key(scopedKey(host, "code find"))
                     .role(ui::Role::Toolbar)
                     .label(frameText(c, e.texts.Find()))
                     .cursor(ui::Cursor::Arrow)
                     .onInput(shield)
                     .margin(0, u.s * 4, 0, u.s);
    if (e.options.fitContent) {
        host.child(barInRow(c, scopedKey(host, "code find row"), ui::Justify::End, box));
    } else {
        host.child(box.absolute().top(u.s).right(0));
    }
    FindBar bar(c, e);
    if (e.options.renderFindBar)
        e.options.renderFindBar(c, box, bar);
    else
        DefaultFindBar(c, box, bar);
    // The builder may have changed the query or an option through the references it was given.
    // This second update applies the change in the same build, not one build late.
    e.find.update(e);
    Editor* ed = &e;
    // Does what `Next` and `Previous` do, without a FindBar. The shortcuts sit on `host`, not on
    // the box, so they do not depend on what the builder drew.
    host.shortcut(ui::mods::None, ui::keys::F3,
                  [ed] { ed->retry([ed] { return ed->find.step(*ed, 1); }); })
        .shortcut(ui::mods::Shift, ui::keys::F3,
                  [ed] { ed->retry([ed] { return ed->find.step(*ed, -1); }); });
}

}  // namespace tolva::editor
