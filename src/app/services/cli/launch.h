#pragma once

#include <span>
#include <string>

#include "base/error.h"

namespace tolva::app::cli {

// The "--cli" relaunch: starts this program again with exactly `args`, in
// the current folder (inherited when it cannot be read), detached in a
// session of its own with standard input and output on /dev/null, so the
// terminal that ran the launcher is free at once.
Result<void> launchCLI(std::span<const std::string> args);

}  // namespace tolva::app::cli
