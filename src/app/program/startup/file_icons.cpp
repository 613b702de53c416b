/*
 * Connects a window's side bar and tabs to the file icon set. Each slot builds the icon choice
 * from the current settings and color scheme when it is called, picks a folder or file icon, and
 * draws it or reports its color.
 */
#include "app/program/startup/file_icons.h"

#include "app/model/settings/settings.h"
#include "app/program/startup/program_window.h"
#include "app/ui/fileicons/choice.h"

namespace tolva::app {

namespace {

// Built afresh on each call, so a changed setting or scheme counts from the next draw; without
// them the defaults stand.
fileicons::IconChoice choiceOf(const window::WindowView& view, fileicons::IconMatches& matches) {
    const App& a = view.app();
    fileicons::IconChoice choice;
    choice.matches = &matches;
    if (a.set) choice.set = a.set->FileIcons;
    if (view.scheme) {
        choice.dark = view.scheme->dark;
        choice.accent = view.scheme->accent;
    }
    return choice;
}

fileicons::RowIcon rowIcon(const fileicons::IconChoice& choice, fileicons::IconFonts& fonts,
                           std::string_view path, bool isDir, bool open) {
    return isDir ? fileicons::folderIcon(open, choice) : fileicons::fileIcon(path, choice, &fonts);
}

float displayScale(App& a) {
    const ProgramWindow* pw = programWindow(a);
    // Before there is a native window the scale is 1.
    return pw && pw->native ? pw->native->displayScale() : 1.0f;
}

}  // namespace

void wireFileIcons(window::WindowView& view, const FileIconParts& parts,
                   sidebar::SideBarSlots& slots, window::BarsSlots& bars) {
    // The slots keep this pointer and the references inside parts, so the view and those objects
    // must outlive them.
    window::WindowView* v = &view;
    slots.iconView = [v, parts](std::string_view path, bool isDir, bool open, float size,
                                platform::ui::Color tint) {
        return rowIcon(choiceOf(*v, parts.matches), parts.fonts, path, isDir, open)
            .view(parts.icons, displayScale(v->app()), size, tint);
    };
    slots.iconColor = [v, parts](std::string_view path,
                                 bool isDir) -> std::optional<platform::ui::Color> {
        const platform::ui::Color c =
            rowIcon(choiceOf(*v, parts.matches), parts.fonts, path, isDir, false).color;
        // An icon without a color of its own gives nullopt, not an unset color.
        return c.set() ? std::optional(c) : std::nullopt;
    };
    bars.tabIcon = [v, parts](platform::ui::Context& c, Doc& d, platform::ui::Color color) {
        const fileicons::RowIcon icon =
            fileicons::fileIcon(d.path, choiceOf(*v, parts.matches), &parts.fonts);
        // The icon's own color wins; the tab's color is the fallback.
        return icon.view(parts.icons, c.scale(), 14, icon.color.set() ? icon.color : color);
    };
}

}  // namespace tolva::app
