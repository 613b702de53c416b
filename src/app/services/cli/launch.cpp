/*
 * Starts the running executable again as a detached process, its own path first in the argument
 * list; if that path is unknown, the error is returned and nothing starts.
 */
#include "app/services/cli/launch.h"

#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/spawn.h"

namespace tolva::app::cli {

Result<void> launchCLI(std::span<const std::string> args) {
    auto program = platform::sys::executablePath();
    if (!program) return std::unexpected(program.error());
    std::vector<std::string> argv{program->string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // A failure here is not passed on.
    auto wd = platform::sys::absolutePath(".");
    return platform::sys::startDetached(argv,
                                        wd ? std::filesystem::path(*wd) : std::filesystem::path());
}

}  // namespace tolva::app::cli
