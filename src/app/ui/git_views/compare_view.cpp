/*
 * Draws a comparison tab, its header, and the status bar's counts and layout menu. On each draw
 * `diffView` copies the current settings into the comparison's diff state, installs the find bar
 * and revert callbacks, then places the header above the diff widget. The diff state is what the
 * parts share: the menu writes its layout, and the header and widget read it. Callbacks that
 * outlive a draw hold the tab weakly.
 */
#include "app/ui/git_views/compare_view.h"

#include <algorithm>

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/layout.h"
#include "app/services/keys/keymap.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/status_bar.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::git {

namespace ui = platform::ui;

namespace {

float spacingOf(const ui::Theme& t) {
    // A theme without a positive spacing gets 4, so the button padding built from it never
    // collapses.
    return t.spacing > 0 ? t.spacing : 4;
}

// The editor token style's colour of `kind`, else `fallback`.
ui::Color tokenColor(const theme::Scheme& s, size_t kind, ui::Color fallback) {
    // The range check must come first, since a scheme may list fewer token styles than `kind`.
    return kind < s.tokens.size() && s.tokens[kind] ? s.tokens[kind]->Color : fallback;
}

// Copies the settings' display options into the comparison's widget.
void displayOptions(App& a, Comparison& cmp, const theme::Scheme& scheme) {
    editor::DiffState& d = cmp.diff;
    // `a.set` must be present here; unlike other parts of the window state, it is not checked.
    const Settings& s = *a.set;
    d.Colors = theme::editorTheme(scheme);
    // Without key settings the widget keeps the bindings it already has.
    if (const auto t = a.tolva.lock(); t && t->keys) d.Bindings = t->keys->editor;
    d.Wrap = s.WordWrap;
    d.TabSize = static_cast<int>(s.TabSize);
    // An equal font is left in place and not assigned again on every draw.
    if (!(d.Font == s.font())) d.Font = s.font();
    d.LineHeight = window::lineHeightOf(s.FontSize, s.LinePaddingTop, s.LinePaddingBottom);
}

struct Side {
    std::string name;
    std::string path;  // shown through `rel`; empty shows none
    bool badge = false;
};

ui::El headerCell(ui::Context& c, const Side& side, const CompareFrame& f, bool grow) {
    const ui::Theme& t = c.theme();
    const float s = t.fontSize;
    ui::El cell = ui::row().padding(0, 12).gap(8).align(ui::Align::Center).minWidth(0);
    // A zero basis with growth gives both cells the same width, however long their names are.
    if (grow) cell.grow().basis(0);
    // Text goes into the arena because the strings here end with this call, before the element is
    // drawn. The sizes are taken from the theme but do not drop below 8.
    cell.child(ui::text(c.arena().copy(side.name))
                   .fontSize(std::max(s - 1, 8.f))
                   .color(f.chrome.text)
                   .maxLines(1)
                   .shrink(1)
                   .minWidth(0));
    if (!side.path.empty()) {
        const std::string shown = f.rel ? f.rel(side.path) : side.path;
        cell.child(ui::text(c.arena().copy(shown))
                       .fontSize(std::max(s - 2, 8.f))
                       .color(f.chrome.muted)
                       .maxLines(1)
                       .shrink(1)
                       .minWidth(0));
    }
    if (side.badge) {
        const ui::Color accent = f.scheme->accent;
        cell.child(ui::box()
                       .padding(1, 6)
                       .radius(4)
                       .shrink(0)
                       .background(ui::withAlpha(accent, 0.15f))
                       .child(ui::text(c.arena().copy(CompareEditable()))
                                  .fontSize(std::max(s - 3, 8.f))
                                  .color(accent)));
    }
    return cell;
}

}  // namespace

ui::El diffHeader(ui::Context& c, const Comparison& cmp, const CompareFrame& f) {
    const ui::Theme& t = c.theme();
    const float s = t.fontSize;
    const auto src = cmp.src.lock();
    const std::string srcName = src ? src->name(Messages{}) : std::string();
    Side left{cmp.oldName, cmp.oldPath};
    Side right{srcName, src ? src->path : std::string(), true};
    // Both sides are the same document here, so "on disk" and "edited" labels tell them apart and
    // the paths are left out.
    if (cmp.unsaved) {
        left = {CompareOnDisk(cmp.oldName), ""};
        right = {CompareEdited(srcName), "", true};
    }
    // The height grows with the font but not below 30: a font size of 13 gives 18 + 12 = 30, and
    // 16 gives 18 + 15 = 33.
    ui::El header = ui::row()
                        .key("diff header")
                        .fillWidth()
                        .height(std::max(18 + std::max(s - 1, 8.f), 30.f))
                        .shrink(0)
                        .align(ui::Align::Center)
                        .background(f.chrome.bg)
                        .borderBottom(1, f.chrome.line);
    // Two equal cells with a divider of width 1, to match the two columns below.
    if (cmp.diff.Layout == editor::DiffLayout::sideBySide) {
        return header.child(headerCell(c, left, f, true))
            .child(ui::box().width(1).fillHeight().shrink(0).background(f.chrome.line))
            .child(headerCell(c, right, f, true));
    }
    // In the unified layout there are no columns to line up with, so the names stand together as
    // old → new and shrink when space runs out.
    return header.child(
        ui::row()
            .grow()
            .minWidth(0)
            .align(ui::Align::Center)
            .child(headerCell(c, left, f, false).shrink(1))
            .child(ui::text("→").fontSize(std::max(s - 1, 8.f)).color(f.chrome.muted).shrink(0))
            .child(headerCell(c, right, f, false).shrink(1)));
}

ui::El diffView(ui::Context& c, App& a, const std::shared_ptr<Doc>& tab, const CompareFrame& f) {
    Comparison* cmp = comparisonOf(*tab);
    if (!cmp || !f.scheme) return {};
    displayOptions(a, *cmp, *f.scheme);
    // The tab owns the comparison, which owns this callback, so a strong reference would form a
    // cycle and keep the tab alive. `findBar` is copied because `f` is only borrowed for this
    // call.
    cmp->diff.RenderFindBar = [find = f.findBar, weak = std::weak_ptr(tab)](
                                  ui::Context& ctx, ui::El at, editor::FindBar& bar) {
        if (const auto d = weak.lock(); d && find) find(ctx, at, bar, *d);
    };
    // Reverting a hunk is offered only against the saved text, the one comparison built with
    // `HunkActions` on.
    if (cmp->unsaved) cmp->diff.RenderHunkActions = revertAction;
    const ui::Key key = window::elementKey(window::key(*tab));
    // Focus landing inside the diff, for instance by a click in another group, makes this tab the
    // current one. The second check keeps later draws from showing it again.
    if (c.focusWithin(key) && a.current() != tab) a.show(tab);
    return ui::column()
        .key(key)
        .grow()
        .fillWidth()
        .minHeight(0)
        .child(diffHeader(c, *cmp, f))
        .child(editor::DiffView(c, cmp->diff).grow().fillWidth().minHeight(0));
}

ui::El diffCounts(ui::Context& c, Doc& tab, const theme::Scheme& scheme,
                  const theme::Chrome& chrome) {
    Comparison* found = comparisonOf(tab);
    if (!found) return {};
    Comparison& cmp = *found;
    const float s = std::max(c.theme().fontSize - 1, 8.f);
    const int n = static_cast<int>(cmp.diff.Hunks().size());
    const auto [added, removed] = cmp.diff.Stats();
    // Against the saved text the hunks count as changes, in other comparisons as differences.
    const std::string count = cmp.unsaved ? StatusChanges(n) : StatusDifferences(n);
    const auto piece = [&](std::string text, ui::Color color) {
        return ui::text(c.arena().copy(text)).fontSize(s).color(color).shrink(0);
    };
    // Three added and one removed line read "+3 −1" after the count, each in its own colour, or in
    // the normal text colour when the scheme has no style for it.
    return ui::row()
        .key("status diff counts")
        .gap(6)
        .align(ui::Align::Center)
        .shrink(0)
        .child(piece(count, chrome.muted))
        .child(piece("+" + std::to_string(added), tokenColor(scheme, 22, chrome.text)))
        .child(piece("\u2212" + std::to_string(removed), tokenColor(scheme, 23, chrome.text)));
}

ui::El diffLayoutButton(ui::Context& c, Doc& tab, const theme::Chrome& chrome) {
    Comparison* cmp = comparisonOf(tab);
    if (!cmp) return {};
    const bool unified = cmp->diff.Layout == editor::DiffLayout::unified;
    const std::string name = unified ? CompareUnified() : CompareSideBySide();
    auto build = [weak = tab.weak_from_this(), unified](ui::widgets::Menu& menu) {
        // Each choice finds the comparison again when picked, since the tab may have closed while
        // the menu was open. It changes this comparison's layout only, not the settings.
        auto set = [weak](editor::DiffLayout l) {
            return [weak, l] {
                const auto d = weak.lock();
                if (Comparison* cmp = d ? comparisonOf(*d) : nullptr) cmp->diff.Layout = l;
            };
        };
        menu.item(CompareSideBySide(), set(editor::DiffLayout::sideBySide)).radio(!unified);
        menu.item(CompareUnified(), set(editor::DiffLayout::unified)).radio(unified);
    };
    return window::statusMenu(c, chrome, "status diff layout", name, StatusDiffLayout(name),
                              std::move(build));
}

void revertAction(ui::Context& c, ui::El bar, editor::DiffHunkActions& act) {
    const ui::Theme& t = c.theme();
    const float size = act.d && act.d->Font.size > 0 ? act.d->Font.size : 13;
    const float lineHeight = act.d && act.d->LineHeight > 0 ? act.d->LineHeight : 1.5f;
    // The button is 4 lower than a text line, so it fits within one. Without usable values, 13 ×
    // 1.5 − 4 gives 15.5.
    const float h = size * lineHeight - 4;
    // Copied because the click handler runs later, when the borrowed `act` may be gone.
    const editor::DiffHunkActions run = act;
    bar.child(
        ui::box()
            .key(bar.node()->key / "revert")
            .padding(0, 2 * spacingOf(t))
            .height(h)
            .align(ui::Align::Center)
            .justify(ui::Justify::Center)
            .radius(std::max(t.radius - 2, 0.f))
            .background(t.surface)
            .border(1, t.border)
            .cursor(ui::Cursor::Hand)
            .role(ui::Role::Button)
            .label(c.arena().copy(CompareRevert()))
            .child(ui::text(c.arena().copy(CompareRevert()))
                       .fontSize(std::min(std::max(t.fontSize - 2, 8.f), std::max(h - 4, 8.f)))
                       .color(t.text))
            .onInput([run](const ui::Event& e, const ui::Rect&) {
                const auto* p = std::get_if<ui::PointerDown>(&e);
                // Other events and buttons return false and so stay unhandled here; the revert
                // happens on the press, not on the release.
                if (!p || p->button != ui::buttons::Primary) return false;
                run.Revert();
                return true;
            }));
}

}  // namespace tolva::app::git
