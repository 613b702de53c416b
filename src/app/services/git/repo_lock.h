#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace tolva::app::git {

// The lock of the repository folder `dir`, held around one repository-changing
// git process. Paths that clean to the same text share one lock; locks live as
// long as the process. The caller locks and unlocks it. Any thread.
std::mutex& repoLock(std::string_view dir);

// Lexical cleaning of a "/" path: repeated "/" and "." elements removed, ".."
// taken back against the element before it (dropped at the root), no trailing
// "/"; "" becomes ".". "\" is an ordinary byte of a file name here.
std::string cleanPath(std::string_view path);

}  // namespace tolva::app::git
