/*
 * Carries updates, message boxes and error boxes from a window model to the native window behind
 * it. The model's `win` leads there by a downcast, and calls on the platform window are skipped
 * while there is none.
 */
#include "app/program/startup/program_window.h"

#include "app/model/workspace/window.h"

namespace tolva::app {

ProgramWindow::~ProgramWindow() {
    // The frame log reads the toolkit window, which goes with this.
    if (native) native->onPresented(nullptr);
}

void ProgramWindow::post(std::function<void()> action) const {
    if (native) native->post(std::move(action));
}

void ProgramWindow::ask(platform::ui::widgets::MessageBox box,
                        std::move_only_function<void(int)> answer) {
    // The box goes in first, so the rebuild asked for next finds it.
    view->messageBoxes().ask(std::move(box), std::move(answer));
    if (native) native->requestRebuild();
}

ProgramWindow* programWindow(const App& a) {
    return dynamic_cast<ProgramWindow*>(a.win.get());
}

void showErrorIn(App& a, std::string title, std::string detail) {
    ProgramWindow* pw = programWindow(a);
    if (!pw) return;
    platform::ui::widgets::MessageBox box;
    box.type = platform::ui::widgets::MessageType::Error;
    box.message = std::move(title);
    box.detail = std::move(detail);
    pw->ask(std::move(box), [](int) {});
}

}  // namespace tolva::app
