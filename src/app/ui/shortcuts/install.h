#pragma once

#include <memory>

#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/window/window_view.h"

// Wires the Shortcuts page into a window. UI thread.
namespace tolva::app {

// The page the window's settings dialog (whose state is `prefs`) shows;
// while it records a key the window registers no shortcut of its own. Its
// questions show in `view`.
ShortcutsPage installShortcuts(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                               window::WindowView& view, std::shared_ptr<SettingsPrefs> prefs);

// The window whose dialog state is `p` records a key on its Shortcuts page.
bool recordingKeys(const SettingsPrefs& p);

}  // namespace tolva::app
