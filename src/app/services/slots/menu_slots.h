#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "base/error.h"
#include "platform/ui/widgets/menu.h"
#include "platform/ui/widgets/menu_bar.h"

// The slots of the menu bar (ui/menu/menu.h) and of the context menus
// (ui/menu/context_menus.h): what they reach of parts built elsewhere,
// held in the services record.
namespace tolva::platform::shell {
class Window;
}

namespace tolva::app::project {
class ProjectHost;
}

namespace tolva::app {

namespace theme {
struct Scheme;
}

// What the menu bar needs of other parts of the program; unset ones answer
// "no" or do nothing.
struct MenuSlots {
    // The native window of a window model; none in headless use.
    std::function<std::shared_ptr<platform::shell::Window>(const App&)> nativeOf;
    // Brings the windows back when none is open: the session's, else one new.
    std::function<void(Tolva&)> reopen;
    // Runs `action` later on the UI thread as an update of the window. Unset:
    // posted to the native window (dropped once it closed); a window without
    // one drops it.
    std::function<void(App&, std::function<void(App&)> action)> post;
    // Runs a command by id in a window; unset: the command table's `run`.
    std::function<void(App&, std::string_view id)> run;
    // The window records a shortcut (the settings dialog).
    std::function<bool(const App&)> recording;
    // The window has a pending chord or a chord key still held.
    std::function<bool(const App&)> chordPending;
    // The window's colour scheme for the frame being built. Unset: the
    // settings' scheme for a light interface.
    std::function<const theme::Scheme*(const App&)> schemeOf;
    // The updater's own item at the end of the File menu, once registered.
    std::function<std::optional<platform::ui::widgets::MenuBarItem>(Tolva&)> updaterItem;
};

// What the menus need of parts built elsewhere; unset ones do nothing (the
// shell services default to the platform's).
struct ContextMenuSlots {
    // The window's project, for removing a top-level folder.
    std::function<std::shared_ptr<project::ProjectHost>(App&)> project;
    // The quick-panel prompt that renames a file or folder.
    std::function<void(App&, const std::string& path)> promptRename;
    // Confirms, then moves a file or folder to the trash.
    std::function<void(App&, const std::string& path, bool folder)> trash;
    // Opens `folder` in the tree with a name field for a new file or folder.
    std::function<void(App&, const std::string& folder, bool makeFolder)> startCreate;
    // A terminal started in `dir` in the window's dock.
    std::function<void(App&, const std::string& dir)> openTerminalInDir;
    // The find-in-files bar searching `folder`.
    std::function<void(App&, const std::string& folder)> showFindInFiles;
    // Adds the permalink entries of a tab's document.
    std::function<void(platform::ui::widgets::Menu&, App&, const std::shared_ptr<Doc>&)>
        permalinkMenu;
    // The file manager showing the item, and a folder opened by the desktop.
    std::function<Result<void>(const std::string& path)> revealInFolder;
    std::function<Result<void>(const std::string& path)> openPath;
};

}  // namespace tolva::app
