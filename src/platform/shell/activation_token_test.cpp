/*
 * Runs activationToken against a map in place of the process environment, covering neither
 * variable, one, both, and an empty first one.
 */
#include "platform/shell/activation_token.h"

#include <gtest/gtest.h>

#include <map>

namespace tolva::platform::shell {
namespace {

TEST(ActivationToken, WaylandsTokenFirstThenTheStartupId) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string want;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"DESKTOP_STARTUP_ID", "x11-id"}}, "x11-id"},
        {{{"XDG_ACTIVATION_TOKEN", "wl"}, {"DESKTOP_STARTUP_ID", "x11-id"}}, "wl"},
        {{{"XDG_ACTIVATION_TOKEN", ""}, {"DESKTOP_STARTUP_ID", "x11-id"}}, "x11-id"},
    };
    for (const auto& c : cases) {
        // Null stands for an unset variable, distinct from an empty one. The pointer is into the
        // case's own map, which outlives the call.
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(activationToken(env), c.want);
    }
}

}  // namespace
}  // namespace tolva::platform::shell
