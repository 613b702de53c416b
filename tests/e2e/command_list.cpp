// Prints every command of the program, one per line: its id, its English
// caption (empty for commands kept out of the palette) and its first default
// key in the settings' key grammar (empty without one), separated by tabs.
// The end-to-end scenarios walk this list to run every command.
#include <fmt/core.h>

#include "app/messages.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"
#include "app/services/keys/keymap.h"

int main() {
    using namespace tolva::app;
    initPackage();
    const Messages english;
    const auto keys = newKeymap({});
    for (const Command& c : commandTable()) {
        const std::string caption = c.caption ? c.caption(english) : std::string();
        fmt::print("{}\t{}\t{}\n", c.id, caption, text(*keys, c.id));
    }
    return 0;
}
