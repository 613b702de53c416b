#pragma once

#include <spawn.h>

namespace tolva::platform::sys {

// posix_spawn's attribute objects, owned so every way out destroys them, set
// up for a child in a session of its own (no controlling terminal to prompt
// on, one process group to end it with) with no signal blocked and every
// signal at its default. Callers add their file actions.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};

    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace tolva::platform::sys
