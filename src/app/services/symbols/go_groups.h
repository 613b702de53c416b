#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/services/symbols/symbol.h"

namespace tolva::app::symbols {

struct GoGroup {
    std::vector<Symbol> syms;
    // The offset just after the group's ")", or the end of the text when the
    // group is left open.
    int64_t end = 0;
};

// The names a parenthesised Go `type (` or `const (` group declares:
// `source` runs from the group's "(" on, `base` is that "(" 's offset, which
// every offset found is given. A type group lists each declaration's first
// name, a const group every name before a declaration's "=", those after
// commas too; "_" and names inside brackets or braces are not listed.
GoGroup goGroupSymbols(std::string_view source, int64_t base, bool isConst);

}  // namespace tolva::app::symbols
