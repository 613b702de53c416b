#include "editor/view/window_waker.h"

namespace tolva::editor {

void WindowWaker::follow(platform::ui::Invalidator window) {
    std::lock_guard lock(mutex_);
    window_ = std::move(window);
}

void WindowWaker::invalidate() {
    platform::ui::Invalidator window;
    {
        std::lock_guard lock(mutex_);
        window = window_;
    }
    // Marks in the change gutter come in at the build, so a repaint is not enough.
    window.rebuild();
}

}  // namespace tolva::editor
