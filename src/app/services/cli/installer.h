#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tolva::app {
struct App;
}

// The command-line launcher: a small script in the user's ~/.local/bin that
// starts this program with "--cli" and the arguments it was given.
namespace tolva::app::cli {

// The line that marks a launcher as ours: only a file holding it is replaced.
inline constexpr std::string_view kLauncherMarker =
    "# Tolva command-line launcher; installing the CLI again replaces this file.";

// The launcher's text: passes "$@" on untouched, with the program's path
// single-quoted (so no character of it means anything to the shell).
std::string launcherScript(std::string_view program);

// Writes the launcher `tolva` into `home`/.local/bin (made 0755 when missing)
// for `program`, mode 0755, replacing the file whole. Refuses a folder whose
// path holds ":" (a search path could not name it) and a file in the way
// that is not a launcher of ours, which is kept. Returns the launcher's path.
Result<std::filesystem::path> installLauncher(const std::filesystem::path& home,
                                              const std::filesystem::path& program);

// The "install_cli" command: installs the launcher for this program under
// the user's home on a task of its own, then tells the window how it went in
// a message box ("CLI Installed" with the launcher's path, or "Unable to
// install CLI" with the reason), through the window's shell operations,
// whose `ShellOps::installCLI` calls it.
void installCLI(App& a);

}  // namespace tolva::app::cli
