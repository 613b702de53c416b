/*
 * Returns the first variable in the list with a non-empty value, so an empty one falls through to
 * the next.
 */
#include "platform/shell/activation_token.h"

namespace tolva::platform::shell {

std::string activationToken(const sys::EnvLookup& env) {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = env(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace tolva::platform::shell
