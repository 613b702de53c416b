#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolva::platform::sys {

// Starts `argv[0]` (looked up on the search path when it has no slash) with
// exactly these arguments, never through a shell: in its own session, with
// standard input and output on /dev/null, in `workingDir` when it is not empty.
// Does not wait for the program; it is reaped in the background when it ends.
Result<void> startDetached(const std::vector<std::string>& argv,
                           const std::filesystem::path& workingDir = {});

}  // namespace tolva::platform::sys
