/*
 * Builds the settings dialog anew on each build of its window and opens it on request. The
 * installer puts a closure into the window's slot; the closure ends a stray recording, then, if
 * the dialog is open, draws a side list of pages beside the title band and the scrolled page. All
 * of it works on one shared state record: opening sets the flag and page there, the controls
 * change them, and the next build reads them back.
 */
#include "app/ui/settings_dialog/settings_dialog.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "app/model/theme/choice.h"
#include "app/model/theme/derive.h"
#include "app/ui/menu/menu.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/icons.h"
#include "app/ui/settings_dialog/pages.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/scroll_view.h"
#include "platform/ui/widgets/toggle_switch.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

constexpr ui::Color kBlack = ui::Color::rgb(0x000000);

// A recording of the shortcuts page ends once the dialog is closed or shows
// another page, and the menu's accelerators come back.
void endStrayRecording(App& a, SettingsPrefs& p) {
    // Only an open dialog on the shortcuts page keeps a recording; the empty `id` makes the usual
    // build a cheap return.
    if (p.rec.id.empty() || (p.open && p.page == "shortcuts")) return;
    p.rec = {};
    auto t = a.tolva.lock();
    // The menu is resumed only if it is paused.
    if (t && t->menu && t->menu->paused) pauseMenu(*t, false);
}

// Keeps the dialog inside the window, also after the window shrank.
void clampOffset(ui::Point& offset, ui::Size window, ui::Size dialog) {
    // The centred dialog has half of the spare room on each side, so that is the furthest it may
    // move: 720 wide in a window of 1000 gives 140 either way. The floor of 0 keeps the lower
    // bound of the clamp from passing the upper one.
    const float x = std::max(0.f, (window.w - dialog.w) / 2);
    const float y = std::max(0.f, (window.h - dialog.h) / 2);
    offset.x = std::clamp(offset.x, -x, x);
    offset.y = std::clamp(offset.y, -y, y);
}

// The three arrays are matched by index, so a new page needs its place in all of them. The keys
// are the texts that `pageBody` and `pageTitle` compare with.
ui::El sideColumn(const DialogEnv& e, ui::Context& c) {
    const std::array<std::string, 5> labels = {e.m.SettingsGeneral(), e.m.SettingsEditor(),
                                               e.m.SettingsAppearance(), e.m.SettingsFonts(),
                                               e.m.SettingsShortcuts()};
    const std::array<std::string_view, 5> svgs = {
        icons::general(), icons::editor(), icons::appearance(), icons::fonts(), icons::keyboard()};
    const std::array<std::string_view, 5> keys = {"general", "editor", "appearance", "fonts",
                                                  "shortcuts"};
    std::array<widgets::SideEntry, 5> entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {keys[i], labels[i], e.iconId(svgs[i], 16, e.ch.text)};
    const std::string title = e.m.SettingsTitle();
    ui::El band = ui::row().padding(0, 18).child(ui::text(title).weight(700).color(e.ch.text));
    return ui::column()
        .width(180)
        .fillHeight()
        .shrink(0)
        .background(e.ch.bg)
        .borderRight(1, e.ch.line)
        .child(dragBand(e, c, "settings side band", band))
        .child(widgets::sideList(c, "settings pages", e.prefs.page, entries)
                   .grow()
                   .fillWidth()
                   .padding(0, 8)
                   .label(title));
}

ui::El closeButton(const DialogEnv& e, ui::Context& c) {
    const ui::Key key = "settings close";
    const bool hovered = c.pointer(key).hovered;
    // The click comes after the build, when the `DialogEnv` local to `settingsView` is gone. The
    // handler therefore holds the state record itself, which the slot's closure keeps alive.
    SettingsPrefs* p = &e.prefs;
    const std::string label = e.m.SettingsClose();
    return widgets::bareButton(c, key, e.icon(icons::closeIcon(), 14, e.ch.muted).passThrough(),
                               [p] { p->open = false; }, {.label = label})
        .size(28, 28)
        .radius(6)
        .justify(ui::Justify::Center)
        .align(ui::Align::Center)
        .background(hovered ? e.ch.hover : ui::Color())
        .transition();
}

// Adds the page's content to `col`. Nothing is returned, so this relies on a copied `ui::El`
// standing for the same element as the caller's.
void pageBody(const DialogEnv& e, ui::Context& c, const ShortcutsPage& shortcuts, ui::El col) {
    const std::string& page = e.prefs.page;
    if (page == "fonts") return fontsPage(e, c, col);
    if (page == "editor") return editorPage(e, c, col);
    if (page == "appearance") return appearancePage(e, c, col);
    if (page == "shortcuts") {
        if (shortcuts.body) col.child(shortcuts.body(e, c));
        return;
    }
    generalPage(e, c, col);
}

ui::El mainColumn(const DialogEnv& e, ui::Context& c, const ShortcutsPage& shortcuts) {
    ui::El band = ui::row()
                      .padding(0, 12, 0, 24)
                      .justify(ui::Justify::SpaceBetween)
                      .child(ui::text(pageTitle(e.m, e.prefs.page))
                                 .fontSize(e.size(2))
                                 .weight(700)
                                 .color(e.ch.text))
                      .child(closeButton(e, c));
    ui::El col = ui::column().grow().minWidth(0).fillHeight().child(
        dragBand(e, c, "settings title band", band));
    // The bar is a sibling of the scroll view, so it stays in place while the page scrolls.
    if (e.prefs.page == "shortcuts" && shortcuts.bar) col.child(shortcuts.bar(e, c));
    ui::El body = ui::column().fillWidth().padding(4, 24, 24, 24).gap(20);
    pageBody(e, c, shortcuts, body);
    // Each page keeps a scroll position of its own.
    const ui::Key scrollKey = ui::Key("settings scroll") / e.prefs.page;
    return col.child(
        widgets::scrollView(c, scrollKey, body, {.grow = true}).fillWidth().minHeight(0));
}

// The scheme the window is drawn with comes first; until the view has one, the choice is made from
// the three theme settings.
const theme::Scheme& schemeOf(const window::WindowView& view, const Settings& s) {
    if (view.scheme) return *view.scheme;
    return theme::schemeFor({s.Appearance, s.LightTheme, s.DarkTheme}, false);
}

void settingsView(ui::Context& c, App& a, SettingsPrefs& p, window::WindowView& view,
                  window::IconCache& icons, const ShortcutsPage& shortcuts) {
    // This must run before the return for a closed dialog: closing is one of the ways a recording
    // ends, and the menu would otherwise stay paused.
    endStrayRecording(a, p);
    auto t = a.tolva.lock();
    if (!p.open || !t) return;
    const ui::Size win = c.size();
    const ui::Size size = dialogSize(win);
    // The clamped offset is written back to the record. A dialog at 140 that a narrower window
    // pushed to 40 stays at 40 when the window grows again.
    clampOffset(p.offset, win, size);
    const theme::Scheme& scheme = schemeOf(view, *t->set);
    const DialogEnv e{.app = a,
                      .tolva = *t,
                      .prefs = p,
                      .scheme = scheme,
                      .ch = theme::chrome(scheme),
                      .m = Messages(c.locale()),
                      .fs = c.theme().fontSize,
                      .icons = icons,
                      .scale = c.scale()};
    const std::string title = e.m.SettingsTitle();
    ui::El box = ui::row()
                     .key("settings box")
                     .size(size.w, size.h)
                     .radius(10)
                     .border(1, e.ch.line)
                     .background(e.ch.panel)
                     .clip()
                     .shadow({{0, 8}, 28, 0, ui::withAlpha(kBlack, 0.35f)})
                     .label(title)
                     .child(sideColumn(e, c))
                     .child(mainColumn(e, c, shortcuts));
    widgets::modalDialog(c, "settings dialog", p.open, box,
                         {.label = title,
                          .offset = p.offset,
                          .backdrop = scheme.dark ? 0.45f : 0.25f,
                          .bare = true});
}

}  // namespace

// The closure holds the app weakly, so the slot does not keep it alive, but shares ownership of
// `prefs`. It refers to `view` and `icons` directly, so both must outlive the slot.
void installSettingsDialog(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                           window::WindowView& view, window::IconCache& icons,
                           platform::text::TextSystem& text, std::shared_ptr<SettingsPrefs> prefs,
                           ShortcutsPage shortcuts) {
    // Set before `prefs` is moved into the closure below, after which it is null here.
    prefs->text = &text;
    slots.settingsView = [w = std::weak_ptr<App>(a), prefs = std::move(prefs), &view, &icons,
                          shortcuts = std::move(shortcuts)](ui::Context& c) {
        if (auto a = w.lock()) settingsView(c, *a, *prefs, view, icons, shortcuts);
    };
}

void showSettings(SettingsPrefs& p) {
    p.open = true;
    if (p.page.empty()) p.page = "general";
    using namespace std::chrono_literals;
    // Polls without waiting. Assigning over the future of a running `std::async` task would block
    // the UI thread until that task ended, so a second opening leaves a busy one alone; a finished
    // one is replaced by a fresh task.
    const bool busy = p.warming.valid() && p.warming.wait_for(0s) != std::future_status::ready;
    // The task uses the bare pointer on another thread, so the text system must live until
    // `warming` is done.
    if (p.text && !busy)
        p.warming =
            std::async(std::launch::async, [text = p.text] { (void)text->installedFamilies(); });
}

// The fallback has to match that of `pageBody`, or an unknown page would show General's controls
// under another title.
std::string pageTitle(const Messages& m, std::string_view page) {
    if (page == "fonts") return m.SettingsFonts();
    if (page == "editor") return m.SettingsEditor();
    if (page == "shortcuts") return m.SettingsShortcuts();
    if (page == "appearance") return m.SettingsAppearance();
    return m.SettingsGeneral();
}

// Leaves at least 16 on each side: a 600 × 400 window gives 568 × 368, a 1920 × 1080 one the full
// 720 × 500.
ui::Size dialogSize(ui::Size window) {
    return {std::min(720.f, window.w - 32), std::min(500.f, window.h - 32)};
}

}  // namespace tolva::app
