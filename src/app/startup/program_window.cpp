/*
 * Passes a window's posted actions and message boxes on to its native window, if it has one.
 */
#include "app/startup/program_window.h"

#include "app/workspace/workspace.h"

namespace tolva::app {

ProgramWindow::~ProgramWindow() = default;

void ProgramWindow::post(std::function<void()> action) const {
    if (native) native->post(std::move(action));
}

void ProgramWindow::ask(platform::ui::widgets::MessageBox box,
                        std::move_only_function<void(int)> answer) {
    view->messageBoxes().ask(std::move(box), std::move(answer));
    if (native) native->requestRebuild();
}

// Null when the window has no `win` or one of another type, so callers must check.
ProgramWindow* programWindow(const App& a) {
    return dynamic_cast<ProgramWindow*>(a.win.get());
}

}  // namespace tolva::app
