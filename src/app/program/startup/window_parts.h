#pragma once

#include <memory>

#include "app/program/startup/git_wiring.h"
#include "app/program/startup/terminal_wiring.h"

namespace tolva::app {

// What start-up keeps of one window beyond its model until the window
// closes: its git side and its terminal dock.
struct WindowParts {
    std::shared_ptr<GitWindow> git = std::make_shared<GitWindow>();
    std::shared_ptr<TerminalWindow> terminal;
};

}  // namespace tolva::app
