#pragma once

#include <cstdlib>

#include "platform/ui/window.h"

namespace tolva::platform::ui::detail {

// The window whose frame is being built on this thread.
struct Building {
    static thread_local Window* current;

    static Window& window() {
        // Elements exist only inside a frame's build.
        if (!current) std::abort();
        return *current;
    }
    static Node* make(Kind k) { return window().newNode(k); }
    static Arena& arena() { return window().arena_; }
};

}  // namespace tolva::platform::ui::detail
