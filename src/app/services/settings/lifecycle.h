#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/settings/settings.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window.h"
#include "app/services/keys/keymap.h"
#include "base/error.h"
#include "base/function_ref.h"

// The settings file's life: read at start-up, written after every change
// made in the interface, re-read when saved from a tab, never written while
// it does not read and never over an edit made elsewhere. UI thread.
namespace tolva::app {

// What the settings reach in the rest of the program. Unset ones do nothing.
struct SettingsSlots {
    // The key map is rebuilt from the user's overrides (the key map's own
    // builder by default).
    std::function<void(Tolva&, const std::vector<KeyChange>&)> newKeymap =
        [](Tolva& t, const std::vector<KeyChange>& keys) { t.keys = keymapOf(keys); };
    // The interface locale: a canonical tag, or empty to follow the system.
    std::function<void(Tolva&, const std::string& locale)> setLocale;
    // The menu bar is rebuilt (the model's menu slot by default).
    std::function<void(Tolva&)> refreshMenu = [](Tolva& t) { t.slots.refreshMenu(t); };
    // The window posts itself an empty update, so that it repaints.
    std::function<void(App&)> repaint;
    // The window re-reads the change-gutter bases of its documents and
    // reloads those changed on disk.
    std::function<void(App&)> reloadChanged;
    // The window drops its project's folder watches and empties its watch
    // table, then rebuilds its tree, index and tree marks.
    std::function<void(App&)> unwatch;
    std::function<void(App&)> refreshFolders;
    // Shows an error box titled `title` with `detail` from a task of its own;
    // nothing waits for it.
    std::function<void(Tolva&, std::string title, std::string detail)> showError;
};

// The settings of a folder as read, with the error that stopped the reading
// (a file that exists but cannot be read counts as one), and the stamp and
// bytes read (none when there is no file).
struct LoadedSettings {
    Settings set;
    std::optional<Error> err;
    SettingsDisk disk;
};

// The file "settings.json" of `dir`.
std::string settingsPath(std::string_view dir);

// Reads `settings.json` of `dir` over the defaults and repairs it
// (`Settings::migrate`). An empty `dir` or a missing file gives the defaults
// without error.
LoadedSettings loadSettings(std::string_view dir);

// Replaces `settings.json` of `dir` with `bytes` atomically, keeping the old
// file's permissions; the folder is made (0755, with its parents) when
// missing.
Result<void> writeSettingsAtomic(std::string_view dir, std::string_view bytes);

// The application for the data folder `dir` with its settings loaded (an
// error kept in `setErr`, to be shown once the windows exist) and its key
// map built; no window yet. Without `services` it gets a fresh record.
std::shared_ptr<Tolva> newTolva(std::string dir, ModelSlots slots = {},
                                std::shared_ptr<Services> services = nullptr);

// Every window with a native window repaints.
void redraw(Tolva& t);

// Repaints, then writes `set` unless there is no folder, `setErr` holds, or
// the bytes equal those last read or written. A failed write shows "Unable
// to save settings.json"; the settings in memory keep the change.
void saveSettings(Tolva& t);

// The one way the interface changes a setting: when the file changed on disk
// since it was last read or written it is re-read first (`reloadSettings`),
// then `mutate` runs on `set` and the settings are saved.
void changeSettings(Tolva& t, FunctionRef<void(Settings&)> mutate);

// Stores `language`, saves, and sets the interface locale from it.
void setLanguage(Tolva& t, const std::string& language);

// Re-reads the file of `dir` and applies it: a read that fails sets `setErr`,
// shows "Unable to read settings.json" and keeps the settings in effect;
// otherwise `set` is replaced, the key map, locale and menu follow, every
// window repaints, re-reads its change-gutter bases when the base changed
// and rebuilds its folders when an exclude list changed.
void reloadSettings(Tolva& t);

// Shows the error of the start-up read, if any; the ready handler calls it
// once the windows exist.
void reportSettingsError(Tolva& t);

}  // namespace tolva::app
