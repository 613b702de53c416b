// The terminal group of a window's operations, on the window's dock.
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_ops.h"
#include "app/program/startup/program_window.h"
#include "app/program/startup/terminal_wiring.h"

namespace tolva::app {

namespace {

terminal::TerminalDock* dockOf(WindowParts* p) {
    return p && p->terminal ? p->terminal->dock.get() : nullptr;
}

const window::WindowView* viewOf(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    return pw ? pw->view.get() : nullptr;
}

}  // namespace

bool ProgramOps::termPanelFocused() const {
    const window::WindowView* v = viewOf(window);
    return v && v->termPanelFocused;
}

bool ProgramOps::termFocused() const {
    const window::WindowView* v = viewOf(window);
    return v && v->termFocused;
}

bool ProgramOps::terminalOpen() const {
    auto* d = dockOf(parts());
    return d && d->open;
}

bool ProgramOps::terminalFindOpen() const {
    auto* d = dockOf(parts());
    return d && d->findOpen;
}

int ProgramOps::terminalCount() const {
    auto* d = dockOf(parts());
    return d ? static_cast<int>(d->tabs.size()) : 0;
}

int ProgramOps::terminalActive() const {
    auto* d = dockOf(parts());
    return d ? d->active : -1;
}

void ProgramOps::toggleTerminal() {
    if (auto* d = dockOf(parts())) d->toggleTerminal(termPanelFocused());
}

void ProgramOps::toggleBottomDock() {
    if (auto* d = dockOf(parts())) d->toggleBottomDock();
}

void ProgramOps::newTerminal() {
    if (auto* d = dockOf(parts())) d->newTerminal();
}

void ProgramOps::closeTerminal() {
    if (auto* d = dockOf(parts())) d->closeTerminal();
}

void ProgramOps::clearTerminal() {
    if (auto* d = dockOf(parts())) d->clearTerminal();
}

void ProgramOps::toggleTerminalZoom() {
    if (auto* d = dockOf(parts())) d->toggleTerminalZoom();
}

void ProgramOps::selectTerminal(int index) {
    if (auto* d = dockOf(parts())) d->selectTerminal(index);
}

void ProgramOps::showTerminalFind() {
    if (auto* d = dockOf(parts())) d->showTerminalFind();
}

void ProgramOps::terminalFindStep(int delta) {
    auto* d = dockOf(parts());
    if (!d || delta == 0) return;
    delta > 0 ? d->terminalFindNext() : d->terminalFindPrev();
}

}  // namespace tolva::app
