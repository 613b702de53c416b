#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace tolva::editor::testing {

// Lines "0" to "n-1", each ending with a line break; the listed lines read
// "x" and their number instead.
inline std::string numbered(int n, const std::vector<int>& changed = {}) {
    std::string s;
    for (int i = 0; i < n; i++) {
        const bool x = std::find(changed.begin(), changed.end(), i) != changed.end();
        s += (x ? "x" + std::to_string(i) : std::to_string(i)) + "\n";
    }
    return s;
}

}  // namespace tolva::editor::testing
