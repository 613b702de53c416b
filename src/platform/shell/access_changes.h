#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell/access_map.h"
#include "platform/ui/access.h"

namespace tolva::platform::shell::atspi {

// One thing a screen reader is told of between two trees of a window. Nodes
// by id; 0 is the window itself (the tree's root).
struct AccessEvent {
    enum class Kind : std::uint8_t {
        childAdded,    // `child` at `index` of `node`
        childRemoved,  // `child`, which was at `index` of `node`
        state,         // `state` of `node` turned `on`
        name,          // `node`'s name is now `text`
        description,
        textDeleted,  // `length` characters at `at`: `text`
        textInserted,
        caret,  // at `at`
        selection,
        announcement,  // `text`, politely
    };
    Kind kind = Kind::name;
    std::uint64_t node = 0;
    std::uint64_t child = 0;
    int index = 0;
    State state = State::focused;
    bool on = false;
    std::int64_t at = 0, length = 0;
    std::string text{};
};

// The id a node goes by: 0 for the root.
inline std::uint64_t nodeId(const ui::AccessTree& t, int index) {
    return index <= 0 ? 0 : t.nodes[std::size_t(index)].id;
}

// The events that take a reader from `before` to `after`, in the order to
// send them: removals, additions, changes of names, states and texts, the
// focus, announcements.
std::vector<AccessEvent> changesBetween(const ui::AccessTree& before, const ui::AccessTree& after);

}  // namespace tolva::platform::shell::atspi
