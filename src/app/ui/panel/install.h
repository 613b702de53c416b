#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/ui/window/window_view.h"

// Wires the quick panel into one window.
namespace tolva::app::panel {

// Fills the window's `scrollBack` and `panelView` slots and lets the panel
// set the view's "terminal panel focused" flag (the palette's font-size
// rows). Call it once per window, before the view first builds.
void installPanel(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                  window::WindowView& view);

// Points the application's `panelOpen` and `cancelPanel` slots and the
// project's text prompt (`askText`) at each window's quick panel: start-up
// binds them once.
void wirePanel(Tolva& t);

}  // namespace tolva::app::panel
