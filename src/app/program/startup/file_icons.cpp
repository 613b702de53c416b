#include "app/program/startup/file_icons.h"

#include "app/model/settings/settings.h"
#include "app/program/startup/program_window.h"
#include "app/ui/fileicons/choice.h"

namespace tolva::app {

namespace {

fileicons::IconChoice choiceOf(const window::WindowView& view) {
    const App& a = view.app();
    fileicons::IconChoice choice;
    if (a.set) choice.set = a.set->FileIcons;
    if (view.scheme) {
        choice.dark = view.scheme->dark;
        choice.accent = view.scheme->accent;
    }
    return choice;
}

fileicons::RowIcon rowIcon(const window::WindowView& view, fileicons::IconFonts& fonts,
                           std::string_view path, bool isDir, bool open) {
    const fileicons::IconChoice choice = choiceOf(view);
    return isDir ? fileicons::folderIcon(open, choice) : fileicons::fileIcon(path, choice, &fonts);
}

float displayScale(App& a) {
    const ProgramWindow* pw = programWindow(a);
    return pw && pw->native ? pw->native->displayScale() : 1.0f;
}

}  // namespace

void wireFileIcons(window::WindowView& view, window::IconCache& icons, fileicons::IconFonts& fonts,
                   sidebar::SideBarSlots& seams, window::BarsSlots& bars) {
    window::WindowView* v = &view;
    seams.iconView = [v, &icons, &fonts](std::string_view path, bool isDir, bool open, float size,
                                         platform::ui::Color tint) {
        return rowIcon(*v, fonts, path, isDir, open)
            .view(icons, displayScale(v->app()), size, tint);
    };
    seams.iconColor = [v, &fonts](std::string_view path,
                                  bool isDir) -> std::optional<platform::ui::Color> {
        const platform::ui::Color c = rowIcon(*v, fonts, path, isDir, false).color;
        return c.set() ? std::optional(c) : std::nullopt;
    };
    bars.tabIcon = [v, &icons, &fonts](platform::ui::Context& c, Doc& d,
                                       platform::ui::Color color) {
        const fileicons::RowIcon icon = fileicons::fileIcon(d.path, choiceOf(*v), &fonts);
        return icon.view(icons, c.scale(), 14, icon.color.set() ? icon.color : color);
    };
}

}  // namespace tolva::app
