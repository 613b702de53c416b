#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/access.h"

namespace tolva::platform::shell::atspi {

// AT-SPI's role numbers the bridge gives.
namespace role {
inline constexpr std::uint32_t checkBox = 7, comboBox = 11, dialog = 16, frame = 23, image = 27,
                               label = 29, list = 31, listItem = 32, menu = 33, menuBar = 34,
                               menuItem = 35, pageTab = 37, pageTabList = 38, panel = 39,
                               pushButton = 43, scrollPane = 49, separator = 50, splitPane = 53,
                               statusBar = 54, toggleButton = 62, toolBar = 63, toolTip = 64,
                               tree = 65, application = 75, entry = 79, heading = 83, link = 88,
                               treeItem = 91, documentText = 94, contentDeletion = 125,
                               contentInsertion = 126;
}  // namespace role

// AT-SPI's state numbers: bit n of the set is state n.
enum class State : std::uint8_t {
    active = 1,
    checked = 4,
    collapsed = 5,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    modal = 16,
    multiLine = 17,
    pressed = 20,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    singleLine = 26,
    visible = 30,
    invalidEntry = 36,
    selectableText = 38,
    checkable = 41,
    readOnly = 43,
};

// The two 32-bit words of a state set, as GetState answers.
struct StateSet {
    std::array<std::uint32_t, 2> words{};
    void add(State s) { words[std::uint8_t(s) / 32] |= 1u << (std::uint8_t(s) % 32); }
    bool has(State s) const { return words[std::uint8_t(s) / 32] >> (std::uint8_t(s) % 32) & 1; }
    friend bool operator==(const StateSet&, const StateSet&) = default;
};

// The state's name in a "StateChanged" event's detail.
const char* stateName(State s);

std::uint32_t roleOf(ui::Role r);
// Whether a node of the role carries editable or readable text through the
// Text interface (its value), as against a name only.
bool hasText(ui::Role r);
// Whether the role stands for a range (the Value interface).
bool hasValue(ui::Role r);
StateSet statesOf(const ui::AccessNode& n);

}  // namespace tolva::platform::shell::atspi
