#pragma once

#include <cstdint>
#include <string>

namespace tolva::app::symbols {

// A definition or Markdown heading: its name, the byte offset of the name
// and its heading level (0 for a definition).
struct Symbol {
    std::string name;
    int64_t at = 0;
    int level = 0;

    bool operator==(const Symbol&) const = default;
};

}  // namespace tolva::app::symbols
