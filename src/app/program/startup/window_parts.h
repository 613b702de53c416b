#pragma once

#include <memory>

#include "app/program/startup/git_wiring.h"
#include "app/program/startup/terminal_wiring.h"
#include "app/ui/settings_dialog/prefs.h"

namespace tolva::app {

// What start-up keeps of one window beyond its model until the window
// closes: its git side, its terminal dock and its settings dialog's state.
struct WindowParts {
    std::shared_ptr<GitWindow> git = std::make_shared<GitWindow>();
    std::shared_ptr<TerminalWindow> terminal;
    std::shared_ptr<SettingsPrefs> prefs = std::make_shared<SettingsPrefs>();
};

}  // namespace tolva::app
