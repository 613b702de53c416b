#pragma once

#include <functional>
#include <memory>

#include "app/model/workspace/window.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/terminal/dock.h"
#include "app/ui/terminal/panel.h"
#include "app/ui/window/window_view.h"
#include "platform/shell/background.h"

// A window's terminal dock as start-up joins it: the dock over the window,
// the workspace slot (the groups above the dock), the focus the window
// reads, and the status bar's toggle. UI thread.
namespace tolva::app {

// One window's dock and what its views are given.
struct TerminalWindow {
    std::shared_ptr<terminal::TerminalDock> dock;
    // The settings the dock reads, copied from the window's each frame; the
    // split is taken again only when the settings' own value changed, so a
    // divider drag is not undone.
    terminal::TermSettings settings;
    float settingsSplit = -1;
    // The scheme record handed to the sessions, the same one while the
    // scheme stays.
    const theme::Scheme* schemeOf = nullptr;
    terminal::SchemeRef scheme;
};

// Makes the dock of `a` (its sessions posting through `poster`) and fills
// the window's workspace slot and terminal focus and the side bar's terminal
// toggle.
std::shared_ptr<TerminalWindow> installTerminal(window::WindowSlots& slots,
                                                const std::shared_ptr<App>& a,
                                                window::WindowView& view,
                                                sidebar::SideBarSlots& sideBarSlots,
                                                platform::shell::Poster poster);

// Answers the native window's `holdsTerminals` from `terminal`'s dock (none
// once it has gone: no terminals), so a window emptied of documents stays
// open while its shells run.
void holdForTerminals(NativeWindow& native, std::weak_ptr<const TerminalWindow> terminal);

}  // namespace tolva::app
