/*
 * Carries terminal commands to the window's dock and answers questions about its state. Two
 * lookups serve every method: the dock for tabs and actions, the window's view for keyboard focus.
 * Either may be missing, and then questions get false, 0 or -1 and actions do nothing.
 */
#include "app/program/startup/program_terminal_ops.h"

#include "app/model/workspace/window_parts.h"
#include "app/program/startup/program_window.h"
#include "app/program/startup/terminal_wiring.h"

namespace tolva::app {

namespace {

// Each step may be null: the window, its parts, the terminal side and the dock. The pointer is
// borrowed and meant for use within the call.
terminal::TerminalDock* dockOf(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    const WindowParts* p = a ? a->parts.get() : nullptr;
    return p && p->terminal ? p->terminal->dock.get() : nullptr;
}

const window::WindowView* viewOf(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    return pw ? pw->view.get() : nullptr;
}

}  // namespace

bool ProgramTerminalOps::termPanelFocused() const {
    const window::WindowView* v = viewOf(window_);
    return v && v->termPanelFocused;
}

bool ProgramTerminalOps::termFocused() const {
    const window::WindowView* v = viewOf(window_);
    return v && v->termFocused;
}

bool ProgramTerminalOps::terminalOpen() const {
    auto* d = dockOf(window_);
    return d && d->open;
}

bool ProgramTerminalOps::terminalFindOpen() const {
    auto* d = dockOf(window_);
    return d && d->findOpen;
}

int ProgramTerminalOps::terminalCount() const {
    auto* d = dockOf(window_);
    return d ? static_cast<int>(d->tabs.size()) : 0;
}

// No dock gives -1, which can't be mistaken for the first tab, index 0.
int ProgramTerminalOps::terminalActive() const {
    auto* d = dockOf(window_);
    return d ? d->active : -1;
}

// The dock doesn't look up the focus itself; it is read from the view and handed over.
void ProgramTerminalOps::toggleTerminal() {
    if (auto* d = dockOf(window_)) d->toggleTerminal(termPanelFocused());
}

void ProgramTerminalOps::toggleBottomDock() {
    if (auto* d = dockOf(window_)) d->toggleBottomDock();
}

void ProgramTerminalOps::newTerminal() {
    if (auto* d = dockOf(window_)) d->newTerminal();
}

void ProgramTerminalOps::closeTerminal() {
    if (auto* d = dockOf(window_)) d->closeTerminal();
}

void ProgramTerminalOps::clearTerminal() {
    if (auto* d = dockOf(window_)) d->clearTerminal();
}

void ProgramTerminalOps::toggleTerminalZoom() {
    if (auto* d = dockOf(window_)) d->toggleTerminalZoom();
}

void ProgramTerminalOps::selectTerminal(int index) {
    if (auto* d = dockOf(window_)) d->selectTerminal(index);
}

void ProgramTerminalOps::showTerminalFind() {
    if (auto* d = dockOf(window_)) d->showTerminalFind();
}

// Only the sign of `delta` counts: 3 moves one match forward, just as 1 does, -2 moves one back,
// and 0 stays put.
void ProgramTerminalOps::terminalFindStep(int delta) {
    auto* d = dockOf(window_);
    if (!d || delta == 0) return;
    delta > 0 ? d->terminalFindNext() : d->terminalFindPrev();
}

}  // namespace tolva::app
