#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/ui/terminal/dock.h"
#include "platform/ui/color.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::app::terminal {

// The colours of a chrome record: the window's shell chrome or a scheme's.
struct TermChrome {
    platform::ui::Color bg, hover, line, panel, tab, text, muted;
};

// What the dock's views need of the window, until the window view offers it.
struct PanelEnv {
    TermChrome shell;   // the dock panel, header, tabs and the status-bar toggle
    TermChrome chrome;  // the colour scheme's: the find bar
    SchemeRef scheme;
    TermSettings* settings = nullptr;  // terminal_split is bound while it is dragged
    // The key text of a command ("" when unbound), and running one by name.
    std::function<std::string(std::string_view command)> keyText;
    std::function<void(std::string_view command)> runCommand;
    // The groups of the editor area.
    std::function<platform::ui::El(platform::ui::Context&)> groupsView;
    // Writes the settings file (after a divider drag).
    std::function<void()> saveSettings;
};

// The editor area: the groups alone (dock closed), the dock alone (zoomed),
// or both in a vertical split at `terminal_split` percent (20 … 85, else 68).
platform::ui::El workspaceView(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env);
// The dock panel: header, find bar when open, body.
platform::ui::El terminalPanel(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env);
platform::ui::El terminalHeader(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env,
                                const TermChrome& chrome);
platform::ui::El terminalTabItem(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env,
                                 int index, const TabRef& tab, bool active);
platform::ui::El terminalHeaderButtons(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env,
                                       const TermChrome& chrome);
platform::ui::El terminalFindBar(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env);
// The active terminal's view (synchronised with the scheme and settings first).
platform::ui::El terminalBody(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env);
// The status bar's toggle of the dock.
platform::ui::El terminalPanelButton(platform::ui::Context& c, TerminalDock& dock, PanelEnv& env);

// A terminal_split value as used: outside 20 … 85 it becomes 68.
float checkedTerminalSplit(float value);

}  // namespace tolva::app::terminal
