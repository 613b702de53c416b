#pragma once

#include <memory>

#include "app/messages.h"
#include "app/ui/menu/menu.h"

// The Window menu, which the desktop does not fill here: Minimize, Maximize
// or Restore for the window whose bar was clicked, then one radio item per
// open window by its title, which raises and focuses it. UI thread.
namespace tolva::app {

// The native window of a window model (`services().menu.nativeOf`); none without.
std::shared_ptr<platform::shell::Window> nativeOf(const App& a);

// What the Window menu lists now.
WindowMenuKey windowMenuKey(Tolva& t);
// The Window menu listing `windows`.
platform::ui::widgets::MenuBarItem windowMenu(Tolva& t, const Messages& m,
                                              const WindowMenuKey& windows);
// Rebuilds the Window menu of the model and of every window's bar when the
// windows, their titles or the maximised state changed since the last time.
void syncWindowMenu(Tolva& t);

}  // namespace tolva::app
