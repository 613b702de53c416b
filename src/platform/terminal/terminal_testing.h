#pragma once

#include <chrono>
#include <thread>

#include "platform/terminal/terminal.h"

namespace tolva::platform::terminal {

// Pumps until `done` holds; false after a generous deadline (a hung child,
// not a speed check).
template <class F>
bool pumpUntil(Terminal& t, F done) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        t.pump(4ms);
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

}  // namespace tolva::platform::terminal
