#pragma once

#include <memory>

#include "app/model/workspace/model_slots.h"
#include "app/ui/window/window_view.h"
#include "platform/gfx/window_painter.h"
#include "platform/shell/window.h"
#include "platform/ui/window.h"

// The native window of one window model: the platform window, the toolkit
// window building the model's view in it, and the painter joining the two.
namespace tolva::app {

class Program;

struct ProgramWindow : NativeWindow {
    std::shared_ptr<platform::shell::Window> native;
    std::unique_ptr<window::WindowView> view;
    std::unique_ptr<platform::ui::Window> toolkit;
    // Declared last: it lets go of the native window's handlers first.
    std::unique_ptr<platform::gfx::WindowPainter> painter;

    ~ProgramWindow() override;

    // Runs `action` on the UI thread as an update of the window, which
    // repaints after it; dropped once the window has closed.
    void post(std::function<void()> action) const;
    // An in-window message box; `answer` gets the button pressed.
    void ask(platform::ui::widgets::MessageBox box, std::move_only_function<void(int)> answer);
};

// The native window behind `a`; none while it has none.
ProgramWindow* programWindow(const App& a);

// An error box titled `title` with `detail` in `a`'s window, when it has
// one; nothing waits for it.
void showErrorIn(App& a, std::string title, std::string detail);

}  // namespace tolva::app
