#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"

namespace tolva::platform::sys {

// Reads an environment variable; null when unset. Injected so tests need not
// touch the process environment.
using EnvLookup = std::function<const char*(const char*)>;

// The process environment.
EnvLookup processEnvironment();

// The user's home directory: $HOME, else the password database entry.
Result<std::filesystem::path> homeDirectory(const EnvLookup& env = processEnvironment());

// The per-user data directory, $XDG_CONFIG_HOME/tolva or ~/.config/tolva,
// created private (0700) when missing. A relative $XDG_CONFIG_HOME is ignored,
// as the base directory rules ask.
Result<std::filesystem::path> dataDirectory(const EnvLookup& env = processEnvironment());

// The directory for the lock and socket of the running instance:
// $XDG_RUNTIME_DIR/tolva, else "run" inside the data directory; private.
Result<std::filesystem::path> runtimeDirectory(const EnvLookup& env = processEnvironment());

// The running program's own file.
Result<std::filesystem::path> executablePath();

// The resources shipped with the program: "resources" beside the executable.
Result<std::filesystem::path> resourcesDirectory();

// Makes `dir` (and missing parents) exist and checks that the directory itself
// is a real directory owned by this user with no access for others, tightening
// its mode to 0700 when it is looser. Refuses a symbolic link or a directory
// of another user, since a lock and a socket live there.
Result<void> ensurePrivateDirectory(const std::filesystem::path& dir);

}  // namespace tolva::platform::sys
