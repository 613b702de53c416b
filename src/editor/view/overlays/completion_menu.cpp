/*
 * Builds the completion list as an overlay under the word being typed. Each build makes a fresh
 * CompletionMenu over the editor's completion state and hands it to the host's builder or to
 * DefaultCompletions. Choose and Close only record a wish on it; buildCompletions carries that out
 * once the builder has returned, so the match list stays put while rows are made from it. A click
 * on a row takes the same path, as Item turns it into a choice.
 */
#include "editor/view/overlays/completion_menu.h"

#include <algorithm>
#include <array>

#include "editor/editor.h"
#include "editor/view/overlays/bar_units.h"
#include "editor/view/overlays/shield.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/scroll_view.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

struct KindLook {
    std::string_view icon;
    TokenKind token;
};

// Kinds 1 to 9; every other kind looks like 0.
constexpr std::array<KindLook, 10> kKinds = {{
    {"≡", TokenKind::Text},
    {"k", TokenKind::Keyword},
    {"ƒ", TokenKind::Function},
    {"ƒ", TokenKind::Function},
    {"x", TokenKind::Text},
    {"·", TokenKind::Property},
    {"T", TokenKind::Type},
    {"{}", TokenKind::Type},
    {"π", TokenKind::Constant},
    {"⌘", TokenKind::Text},
}};

// The kind is the index into the table, so the order of its entries matters. There are ten, so
// kinds 10 and 255 both fall back to the first.
const KindLook& lookOf(CompletionKind kind) {
    return kind < kKinds.size() ? kKinds[kind] : kKinds[0];
}

}  // namespace

std::string_view completionIcon(CompletionKind kind) {
    return lookOf(kind).icon;
}

TokenKind completionToken(CompletionKind kind) {
    return lookOf(kind).token;
}

// The result refers to the editor's two lists, so use it within the build and not after the items
// or the filter change.
CompletionMatches CompletionMenu::Items() const {
    return {ed.complete.items, ed.complete.filtered};
}

// A position among the matches, not an index into all items; CompletionMatches maps one to the
// other.
int64_t CompletionMenu::Selected() const {
    return static_cast<int64_t>(ed.complete.selected);
}

const std::string& CompletionMenu::Prefix() const {
    return ed.complete.prefix;
}

// An index outside the matches leaves an earlier choice in place; of several valid ones the last
// wins.
void CompletionMenu::Choose(int64_t i) {
    if (i >= 0 && i < static_cast<int64_t>(ed.complete.filtered.size())) chosen = i;
}

void CompletionMenu::Close() {
    closing = true;
}

const platform::text::TextStyle& CompletionMenu::Font() const {
    return ed.view.font;
}

float CompletionMenu::LineHeight() const {
    return ed.view.lineHeight;
}

const editor::Theme& CompletionMenu::Theme() const {
    return ed.view.theme;
}

// The key comes from the row's position, so pointer and handle state stay with the place in the
// list when the filter changes. An index outside the matches still gives a row, but one with no
// label whose click is ignored.
ui::El CompletionMenu::Item(int64_t i) {
    const ui::Key key = ui::Key::within(menu_, ui::Key(i));
    // The click is seen by the build after it, so the menu acts on it
    // after the builder like on any other choice.
    const ui::PointerInfo p = c.pointer(key);
    // Letting go outside the row chooses nothing.
    if (p.released && p.hovered) Choose(i);
    widgets::ButtonOptions o;
    o.keepFocus = true;
    const bool inRange = i >= 0 && i < static_cast<int64_t>(ed.complete.filtered.size());
    if (inRange) o.label = c.arena().copy(Items()[static_cast<size_t>(i)].Label);
    ui::El row = widgets::bareButton(
                     c, key, ui::El{}, [] {}, o)
                     .noFocusRing()
                     .role(ui::Role::ListItem)
                     .cursor(ui::Cursor::Arrow);
    if (i != Selected()) return row;
    row.states(ui::states::Selected);
    // Holds for one build: buildCompletions clears it after the builder, so later builds do not
    // pull the list back while the user scrolls.
    if (ed.complete.scrollTo) {
        ui::Handle& h = c.state<ui::Handle>(key);
        h.scrollIntoView();
        row.handle(h);
    }
    return row;
}

namespace {

ui::Font editorFont(ui::Context& c, const CompletionMenu& m, float delta) {
    const platform::text::TextStyle& f = m.Font();
    return {.family = c.arena().copy(f.family), .size = f.size + delta};
}

// Takes the row from Item, which brings its key, click and selection, and lays the parts in it.
// They let the pointer through, so a click on the label counts as one on the row.
ui::El completionRow(ui::Context& c, CompletionMenu& m, size_t i, const Completion& item) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const Theme& et = m.Theme();
    const float lh = m.LineHeight();
    ui::El row = m.Item(static_cast<int64_t>(i))
                     .justify(ui::Justify::Start)
                     .gap(u.s * 2)
                     .align(ui::Align::Center)
                     .padding(u.s / 2, u.s * 1.5f)
                     .radius(u.R - 2)
                     .height(lh + 2);
    if (static_cast<int64_t>(i) == m.Selected()) row.background(scaleAlpha(t.accent, 0.18f));
    const TokenStyle& look = et.Tokens[static_cast<size_t>(completionToken(item.Kind))];
    const ui::Font mono{.family = "monospace", .size = m.Font().size - 1};
    // Zero alpha marks a token style without a colour of its own; the icon then takes the text
    // colour.
    row.child(ui::text(completionIcon(item.Kind))
                  .font(mono)
                  .color(look.Color.a > 0 ? look.Color : et.Text)
                  .width(u.s * 3)
                  .shrink(0)
                  .passThrough());
    row.child(ui::text(c.arena().copy(item.Label))
                  .font(editorFont(c, m, 0))
                  .color(et.Text)
                  .maxLines(1)
                  .minWidth(0)
                  .passThrough());
    if (!item.Detail.empty()) {
        // The spacer takes the room, so the detail ends at the row's end.
        row.child(ui::box().grow().passThrough());
        row.child(ui::text(c.arena().copy(item.Detail))
                      .font(editorFont(c, m, -1))
                      .color(t.mutedText)
                      .maxLines(1)
                      .minWidth(0)
                      .passThrough());
    }
    return row;
}

}  // namespace

void DefaultCompletions(ui::Context& c, ui::El el, CompletionMenu& menu) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const float lh = menu.LineHeight();
    // With a spacing of 4 and lines of 20 the menu is at most 188 high and 240 to 600 wide. Rows
    // are 2 taller than a line, so the 180 given to them shows about eight.
    el.background(t.surface)
        .border(1, t.border)
        .radius(u.R)
        .shadow(barShadow(4, 16, 51))
        .padding(u.s)
        .maxHeight(u.s * 2 + 9 * lh)
        .minWidth(u.s * 60)
        .maxWidth(u.s * 150);
    const CompletionMatches items = menu.Items();
    ui::El rows = ui::column();
    const size_t shown = std::min(items.size(), kMaxCompletionRows);
    for (size_t i = 0; i < shown; i++)
        rows.child(completionRow(c, menu, i, items[i]));
    const ui::Key key = scopedKey(el, "rows");
    // The rows give way to the documentation within the menu's height.
    el.child(widgets::scrollView(c, key, rows, {.maxHeight = 9 * lh}).minHeight(0));

    // Looks in the matches and not in the rows, so a selected match past the last built row still
    // shows its documentation. With no matches, 0 >= 0 returns here.
    const size_t selected = static_cast<size_t>(std::max<int64_t>(menu.Selected(), 0));
    if (selected >= items.size() || items[selected].Documentation.empty()) return;
    el.child(ui::box().height(1).background(t.border).margin(u.s, 0, u.s, 0).shrink(0));
    el.child(ui::text(c.arena().copy(items[selected].Documentation))
                 .fontSize(u.F - 1)
                 .color(t.mutedText)
                 .maxWidth(u.s * 140)
                 .padding(u.s / 2, u.s * 1.5f)
                 .maxLines(0)
                 .shrink(0));
}

void buildCompletions(Editor& e, ui::Context& c, ui::El anchor) {
    const ui::Key key = scopedKey(anchor, "code completions");
    ui::El box = ui::overlay()
                     .key(key)
                     .anchorTo(anchor, ui::Anchor::BottomLeft, ui::Anchor::TopLeft)
                     .role(ui::Role::List)
                     .label(c.arena().copy(e.texts.Completions()))
                     .cursor(ui::Cursor::Arrow)
                     .keepFocus()
                     .onInput(shield);
    CompletionMenu menu(c, e, key);
    if (e.options.renderCompletions)
        e.options.renderCompletions(c, box, menu);
    else
        DefaultCompletions(c, box, menu);
    // A choice goes before a close made in the same build. acceptCompletion takes no index, so the
    // choice has to become the selection first. The rebuild replaces the menu just built from the
    // old state.
    if (menu.chosen >= 0) {
        e.complete.selected = static_cast<size_t>(menu.chosen);
        e.retry([&e] { return e.acceptCompletion(); });
        c.rebuild();
    } else if (menu.closing) {
        e.complete.close();
        c.rebuild();
    }
    e.complete.scrollTo = false;
}

}  // namespace tolva::editor
