#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

namespace tolva::platform::ui {

enum class Role : std::uint8_t {
    None,
    Button,
    Toggle,
    Checkbox,
    TextInput,
    Select,
    ComboBox,
    Switch,
    SegmentedControl,
    SideList,
    List,
    ListItem,
    Tree,
    TreeItem,
    TabList,
    Tab,
    Toolbar,
    Pane,
    Dialog,
    Menu,
    MenuItem,
    Tooltip,
    Status,    // polite live updates
    Document,  // editable text document
    Image,
    Group,
    Text,
    Link,
    Heading,
    Separator,
    ScrollView,
    Insertion,  // an inserted line of a comparison
    Deletion,   // a deleted line of a comparison
    Splitter,   // a movable divider with a range
    MenuBar,
};

// Accessibility states, as bits.
using AccessStates = std::uint16_t;

namespace states {
inline constexpr AccessStates None = 0;
inline constexpr AccessStates MultiLine = 1;
inline constexpr AccessStates ReadOnly = 2;
inline constexpr AccessStates Checked = 4;
inline constexpr AccessStates Selected = 8;
inline constexpr AccessStates Disabled = 16;
inline constexpr AccessStates Expanded = 32;
inline constexpr AccessStates Invalid = 64;
inline constexpr AccessStates Focused = 128;
}  // namespace states

// The name tests and the accessibility bridge use for a role.
const char* roleName(Role r);

// One node of a window's accessibility tree.
struct AccessNode {
    Role role = Role::None;
    std::string label;
    std::string value;
    std::string placeholder;
    AccessStates states = states::None;
    Rect bounds;
    std::uint64_t id = 0;         // the element's identity
    std::vector<Rect> lineBoxes;  // of an editable text, line by line
    // Beside each line box, when set: its first line (from the value's first)
    // and the lines it covers when more than one, else 0 (a fold's box).
    std::vector<std::pair<std::int64_t, std::int64_t>> lineSpans;
    std::int64_t selectionStart = -1;  // in characters of `value`; -1 none
    std::int64_t selectionEnd = -1;
    // Where the caret is, in characters of `value`; -1: at the selection's
    // end, or none without a selection.
    std::int64_t caret = -1;
    // A splitter's range and position, in pixels; all 0 for other roles.
    double rangeMin = 0, rangeMax = 0, rangeValue = 0, rangeStep = 0;
    int parent = -1;  // index in the tree; -1 for the root
    std::vector<int> children;

    friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

// What an element's children callback adds below its node: nodes that are
// no elements of their own (an editor's lines).
class AccessChildren {
public:
    // Nodes go at `used` on, over the storage of an earlier tree's.
    AccessChildren(std::vector<AccessNode>& nodes, std::size_t& used, int parent)
        : nodes_(nodes), used_(used), parent_(parent) {}
    // The element's node's id.
    std::uint64_t parentId() const { return nodes_[std::size_t(parent_)].id; }
    void add(AccessNode n);

private:
    std::vector<AccessNode>& nodes_;
    std::size_t& used_;
    int parent_;
};

// The accessibility tree of one frame: nodes in tree order, the root first.
struct AccessTree {
    std::vector<AccessNode> nodes;

    friend bool operator==(const AccessTree&, const AccessTree&) = default;

    const AccessNode* findByLabel(std::string_view label) const;
    std::vector<const AccessNode*> findByRole(Role r) const;
};

}  // namespace tolva::platform::ui
