/*
 * Numbers paths from 1 in the order they are first asked for, so number n sits at index n - 1 and
 * 0 never names a path.
 */
#include "app/ui/sidebar/drag_table.h"

namespace tolva::app::sidebar {

uint64_t DragTable::idOf(const std::string& path) {
    const auto [it, added] = ids_.try_emplace(path, paths_.size() + 1);
    if (added) paths_.push_back(path);
    return it->second;
}

const std::string& DragTable::pathOf(uint64_t id) const {
    static const std::string none;
    return id >= 1 && id <= paths_.size() ? paths_[id - 1] : none;
}

// Numbering starts at 1 again, so an old number may then name another path.
void DragTable::clear() {
    ids_.clear();
    paths_.clear();
}

}  // namespace tolva::app::sidebar
