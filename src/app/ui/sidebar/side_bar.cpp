/*
 * Builds the side bar and switches its panels. SideBar::build puts an optional title band above
 * one of three bodies: the git panel, a drop zone when the project has no folders, or the file
 * tree. Features from elsewhere come in as slots, each tested before it is called, so the bar
 * works with some of them unset. A click on a panel button runs a command by its id, while
 * showPanel and switchPanel change the side and store whether it shows. installSideBar ties a bar
 * to its window, and the calls set by wireSideBar look that bar up through the app.
 */
#include "app/ui/sidebar/side_bar.h"

#include <algorithm>

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/window_parts.h"
#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/keys/keymap.h"
#include "app/services/opening/open.h"
#include "app/services/project/exclude.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/sidebar/icons.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::app::sidebar {
namespace {

namespace widgets = platform::ui::widgets;

constexpr std::string_view kProjectMenu = "side bar menu";

// One less than the theme's font size but not under 8: 14 gives 13, 8.5 gives 8.
float smallSize(const ui::Theme& t) {
    return std::max(t.fontSize - 1, 8.f);
}

// An unset list becomes null and a set but empty one does not, so the two stay distinct. The
// pointer leads into `list` and is good only as long as that lives.
const std::vector<std::string>* present(const std::optional<std::vector<std::string>>& list) {
    return list ? &*list : nullptr;
}

// Marks `folder` open in the window's tree.
void openFolder(App& a, const std::string& folder) {
    const auto host = project::hostOf(a);
    if (!host) return;
    // Adds an entry for a folder not met before. A flag already there is changed in place, so
    // everything that shares it sees the folder open.
    std::shared_ptr<bool>& flag = host->project().open[folder];
    if (!flag) flag = std::make_shared<bool>(true);
    *flag = true;
}

}  // namespace

// Sets the panel and stores whether any shows.
void switchPanel(App& a, SidePanel p);

SideBar::SideBar(std::weak_ptr<App> app, window::WindowView& view, SideBarSlots slots)
    : app_(std::move(app)), view_(view), slots_(std::move(slots)) {
    // The return type is spelled out because the lambda would otherwise return the list by value
    // and not by reference.
    list_ = [](project::ProjectHost& host,
               const std::string& folder) -> const std::vector<project::DirItem>& {
        return project::shownDirItems(host, folder);
    };
}

// `list` must hold a function, as filesTree calls it without a test.
void SideBar::setLister(Lister list) {
    list_ = std::move(list);
}

const TreePatterns& SideBar::patterns(project::ProjectHost& host) {
    project::ExcludeSettings s = host.excludeSettings();
    // Made again only when the settings change, so a frame copies no list.
    if (patternsMade_ && s.folderExclude == settings_.folderExclude &&
        s.fileExclude == settings_.fileExclude) {
        return patterns_;
    }
    // present() points into s, so the patterns have to be made before s is moved into settings_.
    patterns_ = {project::patternsOr(present(s.folderExclude), project::defaultFolderExcludes()),
                 project::patternsOr(present(s.fileExclude), project::defaultFileExcludes())};
    settings_ = std::move(s);
    patternsMade_ = true;
    return patterns_;
}

ui::El SideBar::build(ui::Context& c) {
    const auto a = app_.lock();
    if (!a || !view_.scheme) return ui::box();
    const auto host = project::hostOf(*a);
    project::Project* p = host ? &host->project() : nullptr;
    // The jump is used up here, so only this one frame is asked to be instant.
    if (p && p->jump) {
        c.instantFrame();
        p->jump = false;
    }
    const theme::Chrome chrome = theme::shell(view_);
    ui::El col =
        ui::column().grow().fillWidth().fillHeight().minHeight(0).background(chrome.bg).key(
            "side bar");
    col = widgets::contextMenu(c, kProjectMenu, col, projectMenu(*a));
    // title() gives an empty element when there is nothing to show, and that must not be added.
    if (ui::El band = title(c)) col.child(band);
    if (a->side == SidePanel::git) {
        col.child(gitBody(c));
        // The tree is not drawn in this state, so its caches are let go.
        if (p) dropTreeCaches(cache_, *p);
    } else if (!p || p->folders.empty()) {
        col.child(empty(c));
        if (p) dropTreeCaches(cache_, *p);
    } else {
        // The marks are read again when the folders they belong to are no longer the project's,
        // for example after one was added.
        if (slots_.markFolders && slots_.markFolders() != p->folders) host->readMarks();
        // Without a current document this passes null, which filesTree accepts.
        col.child(filesTree(c, a->current().get()));
    }
    return col;
}

ui::El SideBar::gitBody(ui::Context& c) {
    if (slots_.hasRepository && slots_.hasRepository() && slots_.gitPanel) {
        return slots_.gitPanel(c);
    }
    const ui::Theme& t = c.theme();
    return ui::column()
        .grow()
        .fillWidth()
        .padding(16)
        .align(ui::Align::Center)
        .child(ui::text(SideBarNoRepository())
                   .fontSize(smallSize(t))
                   .color(theme::shell(view_).muted)
                   .maxLines(0));
}

// Has three results: nothing when there is neither a repository nor a title band, a bare spacer
// when there is only the band, and a row with buttons when there is a repository.
ui::El SideBar::title(ui::Context& c) {
    const float band = window::titleBand(c);
    const bool repo = slots_.hasRepository && slots_.hasRepository();
    if (!repo) {
        // A band without buttons only stands for the title bar.
        if (band <= 0) return {};
        return ui::box().fillWidth().height(band).key("side bar band");
    }
    const float fs = smallSize(c.theme());
    const float inset = slots_.titleInset ? slots_.titleInset() : 0;
    // The row is as high as the tallest of the title band, 34, and the small font plus 22. Without
    // a band a small font of 11 gives 34 and one of 15 gives 37.
    ui::El row = ui::row()
                     .fillWidth()
                     .shrink(0)
                     .height(std::max({band, 34.f, 22 + fs}))
                     .gap(2)
                     .align(ui::Align::Center)
                     .key("side bar title");
    // Keeps the start of the row clear by the inset and 6 more; the growing box after the buttons
    // takes the remaining width, so they stay at the start.
    row.child(ui::box().width(inset + 6).shrink(0));
    if (slots_.titleButtons) slots_.titleButtons(c, row);
    row.child(ui::box().grow());
    return row;
}

ui::El gitButton(ui::Context& c, const theme::Chrome& chrome, ui::El icon, std::string_view label,
                 std::string_view tooltip, ui::ActionFn action) {
    // The tooltip doubles as the element key, so buttons side by side need different tooltips or
    // they would share hover state.
    const ui::Key key(tooltip);
    const float fs = smallSize(c.theme());
    ui::El content = ui::row()
                         .height(std::max(10 + fs, 22.f))
                         .padding(0, 6)
                         .gap(5)
                         .radius(4)
                         .align(ui::Align::Center)
                         .shrink(1)
                         .minWidth(0)
                         .clipHorizontal()
                         .transition();
    if (c.pointer(key).hovered) content.background(chrome.hover);
    if (icon) content.child(icon);
    content.child(
        ui::text(label).fontSize(fs).color(chrome.muted).maxLines(1).shrink(1).minWidth(0));
    // Copied into the frame's arena because the button holds a view, and the caller's string may
    // end before the button does.
    const std::string_view text = c.arena().copy(tooltip);
    return widgets::bareButton(c, key, content, action,
                               {.label = text, .tooltip = text, .keepFocus = true})
        .shrink(1)
        .minWidth(0);
}

ui::El SideBar::empty(ui::Context& c) {
    const ui::Theme& t = c.theme();
    const theme::Chrome chrome = theme::shell(view_);
    std::weak_ptr<App> weak = app_;
    // A plain pointer, so the window's core must outlive the zone. It lets the drop handler read
    // the open slot at the time of the drop, not as it was at the build.
    window::WindowCore* core = &view_.core();
    // SDL reports no drag-over for files from outside the program, so the
    // zone cannot light up while they hover; the drop itself works.
    return ui::column()
        .grow()
        .fillWidth()
        .margin(8, 8, 8, 8)
        .padding(16)
        .gap(12)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .radius(t.radius)
        .transition()
        .key("side bar empty")
        .onFileDrop([weak, core](std::span<const std::string> paths, ui::Point) {
            const auto a = weak.lock();
            if (!a) return;
            const std::vector<std::string> list(paths.begin(), paths.end());
            const auto& open = core->slots.open;
            // The window's own open slot goes first; app::open is used when none is set.
            open ? open(*a, list) : app::open(*a, list);
        })
        .child(ui::text(SideBarDropFolder()).fontSize(smallSize(t)).color(chrome.muted).maxLines(0))
        .child(widgets::button(c, "open folder", MenuOpenFolder(), [weak] {
            const auto a = weak.lock();
            if (!a) return;
            if (const auto host = project::hostOf(*a)) project::promptAddFolder(host);
        }));
}

ui::El SideBar::panelButtons(ui::Context& c) {
    const auto a = app_.lock();
    if (!a || !view_.scheme) return ui::row();
    const theme::Chrome chrome = theme::shell(view_);
    // The icon of the panel now showing gets the text colour, the others the muted one.
    const auto color = [&](SidePanel p) { return a->side == p ? chrome.text : chrome.muted; };
    ui::El row = ui::row().gap(2).align(ui::Align::Center).key("panel buttons");
    row.child(panelButton(c, SidePanel::files, fileTreeIcon(16, color(SidePanel::files)),
                          SideBarFilesPanel(), "toggle_files_panel"));
    row.child(panelButton(c, SidePanel::git, branchIcon(16, color(SidePanel::git)),
                          SideBarGitPanel(), "toggle_git_panel"));
    if (slots_.terminalButton) {
        // The slot may return an empty element, and then no button is added.
        if (ui::El term = slots_.terminalButton(c)) row.child(term);
    }
    return row;
}

ui::El SideBar::panelButton(ui::Context& c, SidePanel panel, ui::El icon, std::string_view label,
                            std::string_view id) {
    const auto a = app_.lock();
    // `id` is both the element key and the command the button runs.
    const ui::Key key(id);
    // The key text follows after two spaces: label "Files" and key "Ctrl+E" give "Files  Ctrl+E".
    // A command without a key shows the label alone.
    std::string tip(label);
    if (const auto t = a ? a->tolva.lock() : nullptr; t && t->keys) {
        if (const std::string keyText = text(*t->keys, id); !keyText.empty()) {
            tip += "  " + keyText;
        }
    }
    ui::El box = ui::box()
                     .size(22, 20)
                     .radius(4)
                     .align(ui::Align::Center)
                     .justify(ui::Justify::Center)
                     .transition()
                     .child(icon);
    if (c.pointer(key).hovered && view_.scheme) box.background(theme::shell(view_).hover);
    std::weak_ptr<App> weak = app_;
    const std::string_view command = c.arena().copy(id);
    const bool active = a && a->side == panel;
    return widgets::bareButton(
               c, key, box,
               [weak, command] {
                   // Runs the command instead of calling showPanel, so a click and the command's
                   // key do the same thing.
                   if (const auto w = weak.lock()) run(*w, command);
               },
               {.label = c.arena().copy(label), .tooltip = c.arena().copy(tip), .keepFocus = true})
        .states(active ? ui::states::Checked : ui::states::None);
}

void SideBar::showPanel(SidePanel p) {
    const auto a = app_.lock();
    if (!a) return;
    // The panel's data is read only on coming from another side, and before the switch; asking for
    // git while it already shows reads nothing again.
    if (p == SidePanel::git && a->side != SidePanel::git && slots_.readGitPanel) {
        slots_.readGitPanel();
    }
    switchPanel(*a, p);
}

std::shared_ptr<SideBar> sideBarOf(const App& a) {
    return a.parts->sideBar;
}

// Without a bar the side still changes and is stored, only the git panel's read is left out.
void showPanel(App& a, SidePanel p) {
    if (const auto bar = sideBarOf(a)) return bar->showPanel(p);
    switchPanel(a, p);
}

void switchPanel(App& a, SidePanel p) {
    // Changes even when the Tolva is gone; only the stored setting is skipped then.
    a.side = p;
    const bool shown = p != SidePanel::none;
    if (const auto t = a.tolva.lock()) {
        // The setting says just whether a panel shows: files and git both store true, so which one
        // it was is not kept here.
        changeSettings(*t, [shown](Settings& s) { s.SideBar = shown; });
    }
}

std::shared_ptr<SideBar> installSideBar(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                                        window::WindowView& view, SideBarSlots sideBarSlots) {
    // The app's parts and the window's slot share the bar, so it lives as long as either. With a
    // null app it is not registered, and build() gives an empty box.
    auto bar = std::make_shared<SideBar>(a, view, std::move(sideBarSlots));
    if (a) a->parts->sideBar = bar;
    slots.sideBar = [bar](ui::Context& c) { return bar->build(c); };
    return bar;
}

// The calls find the bar from the app they are given when they run, so they also work for a bar
// installed later; without one, revealPath does nothing.
void wireSideBar(Services& services) {
    services.docCommand.revealPath = [](App& a, std::string path) {
        if (const auto bar = sideBarOf(a)) bar->reveal(std::move(path));
    };
    services.docCommand.openFolder = openFolder;
}

}  // namespace tolva::app::sidebar
