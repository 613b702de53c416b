#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The toolkit's drag payload carries a number; the tree keeps the paths its
// rows offer by number. UI thread.
namespace tolva::app::sidebar {

// The payload type of a dragged tree row (`treeDrag`).
inline constexpr std::string_view kTreeDrag = "tree-path";

class DragTable {
public:
    // The number of `path`, the same one while the table is kept.
    uint64_t idOf(const std::string& path);
    // The path of a number; empty when unknown.
    const std::string& pathOf(uint64_t id) const;
    // Forgets every path (between drags, so the table holds one frame's rows).
    void clear();

private:
    std::unordered_map<std::string, uint64_t> ids_;
    std::vector<std::string> paths_;
};

}  // namespace tolva::app::sidebar
