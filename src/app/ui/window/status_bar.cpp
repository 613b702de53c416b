/*
 * Builds a window's status bar from the focused document, the window's state and the optional
 * slots in `env`. statusBar adds its children from left to right, so the order of its calls is the
 * order on screen. The counted texts go through caches that the caller keeps between calls. Each
 * button of a text document goes through statusMenu, which turns a text, a label and a menu
 * builder into a button with its own popup. Menu actions run later than the build, so they hold
 * the window or the document weakly and do nothing once it is gone.
 */
#include "app/ui/window/status_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/messages.h"
#include "app/model/files/indentation.h"
#include "app/model/keys/keys.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/services/commands/command.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/ui/window/images.h"
#include "app/ui/window/status_menus.h"
#include "app/ui/window/window_view.h"
#include "editor/syntax/languages.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app::window {

const std::string_view kWarningIcon =
    "<svg viewBox=\"0 0 16 16\"><g fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.6\" "
    "stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<path d=\"M8 2.25L14.25 13.25H1.75Z\"/><path d=\"M8 6.5V9.5\"/>"
    "<path d=\"M8 11.4h0.01\"/></g></svg>";

namespace {

namespace widgets = ui::widgets;

// Callers pass local strings such as `pos` and `hint`, which end with the function that builds the
// bar, so the text is copied into the context's arena.
ui::El smallText(ui::Context& c, std::string_view s, ui::Color color) {
    return ui::text(c.arena().copy(s)).fontSize(smallTextSize(c)).color(color).maxLines(1);
}

RunCommand runner(App& a) {
    // Holds the window weakly: a menu item may still keep this callback when the window is gone,
    // and then the call does nothing.
    return [weak = a.weak_from_this()](const std::string& id) {
        if (const auto w = weak.lock()) run(*w, id);
    };
}

ui::El noticeRow(ui::Context& c, const Notice& n, const theme::Chrome& chrome, ui::Color danger,
                 IconCache* icons) {
    const ui::Color color = n.err ? danger : chrome.muted;
    ui::El r = ui::row().key("status notice").minWidth(0).shrink(1).gap(5).align(ui::Align::Center);
    // The icon goes in before the text, so the text is the row's last child with or without it.
    // When there is no icon cache, an empty 12 by 12 box takes the icon's place and the text keeps
    // its offset.
    if (n.err) {
        ui::El icon =
            icons ? icons->element(kWarningIcon, 12, c.scale(), color) : ui::box().size(12, 12);
        r.child(icon.key("status warning").shrink(0));
    }
    // Only the text gives way in a narrow bar, since the icon has shrink(0).
    return r.child(smallText(c, n.text, color).minWidth(0).shrink(1));
}

// Encoding, line ending, indentation and syntax of a text document.
void textButtons(ui::Context& c, ui::El bar, App& a, Doc& d, const theme::Chrome& chrome,
                 const Messages& m) {
    const RunCommand run = runner(a);
    // Reopening needs a file to go back to and no unsaved edits, so an untitled or changed
    // document gets that submenu disabled.
    const bool canReopen = !d.path.empty() && !d.dirty();
    const Settings& s = *a.set;
    const IndentUse use = indentOf(d.state, IndentChoice{d.tabSize, d.indent},
                                   IndentSettings{s.TabSize, s.TranslateTabsToSpaces});
    // statusMenu copies text and label into the arena, so these locals may end with this call.
    // Only `menu` is moved out, which leaves the other two fields intact within the same argument
    // list.
    StatusButton enc = encodingButton(m, d.enc, canReopen, run);
    StatusButton end = lineEndingButton(m, d.lineEnding(), run);
    StatusButton ind = indentButton(m, use.tabSize, use.spaces, run);
    bar.child(statusMenu(c, chrome, "status encoding", enc.text, enc.label, std::move(enc.menu))
                  .minWidth(0));
    bar.child(
        statusMenu(c, chrome, "status line ending", end.text, end.label, std::move(end.menu)));
    bar.child(statusMenu(c, chrome, "status indent", ind.text, ind.label, std::move(ind.menu)));
    bar.child(syntaxButton(c, chrome, d));
}

}  // namespace

ui::El statusMenu(ui::Context& c, const theme::Chrome& chrome, ui::Key key, std::string_view text,
                  std::string_view label, widgets::MenuBuilder build) {
    // Deriving the popup's key from the button's gives each button a menu of its own, so the open
    // check below concerns that one only.
    const ui::Key menuKey = key / "menu";
    widgets::popupMenu(c, menuKey);
    const ui::Rect bounds = c.boundsOf(key);
    auto open = [ctx = &c, menuKey, bounds, build = std::move(build)] {
        // A click while the menu is open closes it. `build` is not moved out here, so the same
        // handler can open the menu again.
        if (widgets::menuOpen(*ctx, menuKey)) {
            widgets::closeMenu(*ctx, menuKey);
            return;
        }
        widgets::openMenu(*ctx, menuKey, {bounds.x, bounds.y}, build, bounds);
    };
    widgets::ButtonOptions o;
    o.label = c.arena().copy(label);
    o.keepFocus = true;
    const bool hovered = c.pointer(key).hovered;
    // The height below stays 20 up to a text size of 12 and then grows with it: 14 gives 22. The
    // bar itself follows the same rule 4 higher, with 24 and 26.
    const float s = smallTextSize(c);
    return widgets::bareButton(c, key, smallText(c, text, chrome.muted).minWidth(0).shrink(1),
                               std::move(open), o)
        .height(std::max(20.f, s + 8))
        .padding(0, 8)
        .radius(4)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .minWidth(0)
        .shrink(1)
        .background(hovered ? chrome.hover : ui::Color{})
        .transition();
}

ui::El syntaxButton(ui::Context& c, const theme::Chrome& chrome, Doc& d) {
    const Messages m(c.locale());
    const editor::Language* now = d.state.Document ? d.state.Document->Language() : nullptr;
    const std::string name = now ? now->Name : m.PlainText();
    // The builder outlives this call and its `m`, so it owns a copy of the plain-text name and
    // holds the document weakly.
    auto build = [weak = d.weak_from_this(), now, plain = m.PlainText()](widgets::Menu& menu) {
        // Makes the action of one row; a null language stands for plain text.
        auto set = [weak](const editor::Language* l) {
            return [weak, l] {
                if (const auto d = weak.lock(); d && d->state.Document)
                    d->state.Document->SetLanguage(l);
            };
        };
        menu.item(plain, set(nullptr)).radio(now == nullptr);
        menu.separator();
        // Rows are matched by pointer, not by name, so `now` must point into this same table for
        // its row to be marked.
        for (const editor::Language* l : editor::Languages())
            menu.item(l->Name, set(l)).radio(l == now);
    };
    return statusMenu(c, chrome, "status syntax", name, m.StatusSyntax(name), std::move(build));
}

std::string statusPosition(Doc* d, const BarsSlots& env, PositionCache& cache, const Messages& m) {
    if (!d) return {};
    if (d->kind == DocKind::image) {
        // An unset slot and a slot that has no size to give both lead to an empty text.
        const auto size = env.imageSize ? env.imageSize(*d) : std::nullopt;
        if (!size) return {};
        return fmt::format("{} \u00d7 {}", int(size->w), int(size->h));
    }
    if (d->kind != DocKind::text) return {};
    const auto sels = d->state.Selections();
    // Two or more selections return before positionText, so the position cache keeps what it held
    // for the last single caret.
    if (sels.size() >= 2) return m.StatusSelections(int64_t(sels.size()));
    return positionText(cache, *d, m);
}

ui::El statusBar(ui::Context& c, WindowView& view, const BarsSlots& env, StatusCaches& caches) {
    App& a = view.app();
    const Messages m(c.locale());
    const theme::Chrome chrome = theme::shell(view);
    const float s = smallTextSize(c);
    // An index outside the groups, such as -1, means no document. The shared pointer keeps the
    // document alive while its parts of the bar are built.
    const std::shared_ptr<Doc> d = a.focus >= 0 && a.focus < int(a.groups.size())
                                       ? a.groups[size_t(a.focus)]->activeDoc()
                                       : nullptr;
    ui::El bar = ui::row()
                     .key("status bar")
                     .fillWidth()
                     .height(std::max(24.f, 12 + s))
                     .shrink(0)
                     .padding(0, 6)
                     .gap(8)
                     .align(ui::Align::Center)
                     .background(chrome.bg)
                     .role(ui::Role::Group);
    if (env.panelButtons) bar.child(env.panelButtons(c));
    const std::string pos = statusPosition(d.get(), env, caches.position, m);
    // Added even when the text is empty, so the element with this key is there for each kind of
    // document.
    bar.child(smallText(c, pos, chrome.muted).key("status position").shrink(0));
    if (d && d->kind == DocKind::text) {
        // Several bare carets still reach the counting, but with no characters selected the
        // summary is empty and the child is left out.
        const auto sels = d->state.Selections();
        const std::string sel = selectionStatus(caches.selection, *d, sels, m);
        if (!sel.empty())
            bar.child(smallText(c, sel, chrome.muted).key("status selection").shrink(0));
    }
    if (view.core().chords.chord) {
        const std::string hint = shortcutText(ui::mods::Ctrl, ui::keys::K) + "\u2026";
        bar.child(smallText(c, hint, view.scheme->accent).key("status chord").shrink(0));
    }
    if (const std::string remote = opsOf(a).git->remoteStatus(); !remote.empty())
        bar.child(smallText(c, remote, chrome.muted).key("status remote"));
    const bool comparison = d && d->kind == DocKind::comparison;
    if (comparison && env.diffCounts) bar.child(env.diffCounts(c, *d));
    if (!a.notice.text.empty())
        bar.child(noticeRow(c, a.notice, chrome, theme::danger(*view.scheme), env.icons));
    // The growing box takes up the free width and so pushes what follows to the right end.
    bar.child(ui::box().grow().minWidth(0));
    if (comparison) {
        if (env.diffLayoutButton) bar.child(env.diffLayoutButton(c, *d));
    } else if (d && d->kind == DocKind::text) {
        // `bar` is passed by value, yet the buttons show in the bar returned below, because the
        // copy refers to the same element.
        textButtons(c, bar, a, *d, chrome, m);
    }
    return bar;
}

}  // namespace tolva::app::window
