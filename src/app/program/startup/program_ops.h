#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/window_ops.h"

// The program's operations on one window: a group per part that does the
// work, those the program owns in small classes beside this one
// (program_*_ops.h, program_git_host.h), the others from the layer whose
// part they reach.
namespace tolva::app {

class Program;

// The operations `program` gives the window model `a` when it is made.
std::shared_ptr<WindowOps> programOps(Program& program, App& a);

}  // namespace tolva::app
