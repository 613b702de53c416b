#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/settings/settings.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/recent_list.h"
#include "base/error.h"

namespace tolva::platform::shell {
class RecentDocuments;
}  // namespace tolva::platform::shell

// The application (`Tolva`): its windows, the shared settings, the recent
// lists, the document watches and the slots (window.cpp).
namespace tolva::app {

struct App;
struct AppMenu;
struct FontLists;
struct Keymap;
struct Services;

// The application; one exists, made by `newTolva`.
struct Tolva : std::enable_shared_from_this<Tolva> {
    // The per-user data folder.
    std::string dir;
    std::shared_ptr<Settings> set;
    // The keys in force, replaced whole when they change, so a holder of the
    // old one sees the change by pointer.
    std::shared_ptr<const Keymap> keys;
    // The error of the last read of the settings file; while it holds, the
    // file is never written.
    std::optional<Error> setErr;
    // The settings file as last read or written.
    SettingsDisk setDisk;
    // Open windows in creation order.
    std::vector<std::shared_ptr<App>> wins;
    // The last-focused window.
    std::weak_ptr<App> last;
    // Set once the quit was accepted.
    bool quitting = false;
    // The platform signalled that it is ready.
    bool ready = false;
    RecentList recent;
    // The system's list of recent documents in `dir`, one object so that its
    // tasks share its lock (services/recent); made on first use.
    std::shared_ptr<platform::shell::RecentDocuments> systemRecent;
    // The folders of open documents being watched, each with the cancel of
    // its watch.
    std::map<std::string, std::function<void()>> docWatches;
    ModelSlots slots;
    // The slots of the application's parts (services.h); never none.
    std::shared_ptr<Services> svc;
    Services& services() const;
    // The menu bar's model, pause and synced marks (app/menu); made on first
    // use.
    std::shared_ptr<AppMenu> menu;
    // The installed font families as the settings dialog lists them, made on
    // first use and kept for the run.
    std::shared_ptr<const FontLists> fonts;

    // A window model with one empty pane, appended to `wins`; no native
    // window and no tab yet.
    std::shared_ptr<App> newWindow();
    // The window model of `win`; `last` when none is given or none matches.
    std::shared_ptr<App> at(const NativeWindow* win) const;
};

}  // namespace tolva::app
