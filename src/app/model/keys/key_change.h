#pragma once

#include <string>
#include <vector>

namespace tolva::app {

// One user key override, an entry of the settings' `keys` list: a command id
// (with its argument where it takes one) and its key texts in the settings
// form ("ctrl+shift+p", "ctrl+k ctrl+b"); an empty list unbinds the command.
// The settings file reads and writes it; entries are kept as written, unknown
// ids and unreadable texts included.
struct KeyChange {
    std::string command;
    std::vector<std::string> keys;
    bool operator==(const KeyChange&) const = default;
};

}  // namespace tolva::app
