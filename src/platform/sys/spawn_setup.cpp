/*
 * Initialises both posix_spawn objects in the constructor and destroys them in the destructor, so
 * an instance must live until the spawn call that uses it returns.
 */
#include "platform/sys/spawn_setup.h"

#include <csignal>

namespace tolva::platform::sys {

SpawnSetup::SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The mask and default set stored below take effect only with their flags set here.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
}

SpawnSetup::~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
}

}  // namespace tolva::platform::sys
