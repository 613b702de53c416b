// Prints every command of the program, one per line: its id, its English
// caption (empty for commands kept out of the palette) and its first default
// key in the settings' key grammar (empty without one), separated by tabs.
// The end-to-end scenarios walk this list to run every command.
#include <fmt/core.h>

#include "app/commands/command.h"
#include "app/commands/package_init.h"
#include "app/keys/keymap.h"
#include "app/messages.h"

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
