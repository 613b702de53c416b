#pragma once

#include <string>

#include "platform/sys/paths.h"

namespace tolva::platform::shell {

// The token a desktop hands a program it launches, so the window that program
// raises may take the focus: Wayland's `XDG_ACTIVATION_TOKEN`, else the X
// startup notification's `DESKTOP_STARTUP_ID`; empty when neither is set.
std::string activationToken(const sys::EnvLookup& env = sys::processEnvironment());

}  // namespace tolva::platform::shell
