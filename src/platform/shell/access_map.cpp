/*
 * Translates the toolkit's roles and state flags into those of AT-SPI. Roles map by plain lookup,
 * while a node's state set is worked out from its flags and its role together, since some states
 * say what a kind of node can do rather than what it is doing. The comparison of trees works on
 * these derived sets, so a state added or dropped here can also change which events readers get.
 */
#include "platform/shell/access_map.h"

namespace tolva::platform::shell::atspi {

using ui::Role;

// Returns string literals, so the pointer stays valid. Some names are hyphenated and differ from
// the enumerator's spelling. There is no default case, which lets a compiler that warns about
// unhandled enumerators point out a new one.
const char* stateName(State s) {
    switch (s) {
        case State::active:
            return "active";
        case State::checked:
            return "checked";
        case State::collapsed:
            return "collapsed";
        case State::editable:
            return "editable";
        case State::enabled:
            return "enabled";
        case State::expandable:
            return "expandable";
        case State::expanded:
            return "expanded";
        case State::focusable:
            return "focusable";
        case State::focused:
            return "focused";
        case State::modal:
            return "modal";
        case State::multiLine:
            return "multi-line";
        case State::pressed:
            return "pressed";
        case State::selectable:
            return "selectable";
        case State::selected:
            return "selected";
        case State::sensitive:
            return "sensitive";
        case State::showing:
            return "showing";
        case State::singleLine:
            return "single-line";
        case State::visible:
            return "visible";
        case State::invalidEntry:
            return "invalid-entry";
        case State::selectableText:
            return "selectable-text";
        case State::checkable:
            return "checkable";
        case State::readOnly:
            return "read-only";
    }
    // Reached only for a value that has no case above.
    return "invalid";
}

// Several toolkit roles may share one AT-SPI role: Toggle and Switch both become a toggle button,
// Select and ComboBox a combo box. The mapping can't be reversed.
std::uint32_t roleOf(Role r) {
    switch (r) {
        case Role::Button:
            return role::pushButton;
        case Role::Toggle:
        case Role::Switch:
            return role::toggleButton;
        case Role::Checkbox:
            return role::checkBox;
        case Role::TextInput:
            return role::entry;
        case Role::Select:
        case Role::ComboBox:
            return role::comboBox;
        case Role::SideList:
        case Role::List:
            return role::list;
        case Role::ListItem:
            return role::listItem;
        case Role::Tree:
            return role::tree;
        case Role::TreeItem:
            return role::treeItem;
        case Role::TabList:
            return role::pageTabList;
        case Role::Tab:
            return role::pageTab;
        case Role::Toolbar:
            return role::toolBar;
        case Role::MenuBar:
            return role::menuBar;
        case Role::Dialog:
            return role::dialog;
        case Role::Menu:
            return role::menu;
        case Role::MenuItem:
            return role::menuItem;
        case Role::Tooltip:
            return role::toolTip;
        case Role::Status:
            return role::statusBar;
        case Role::Document:
            return role::documentText;
        case Role::Image:
            return role::image;
        case Role::Text:
            return role::label;
        case Role::Link:
            return role::link;
        case Role::Heading:
            return role::heading;
        case Role::Separator:
            return role::separator;
        case Role::ScrollView:
            return role::scrollPane;
        case Role::Insertion:
            return role::contentInsertion;
        case Role::Deletion:
            return role::contentDeletion;
        case Role::Splitter:
            return role::splitPane;
        // Containers with no closer match are plain panels, as is a value with no case.
        case Role::None:
        case Role::SegmentedControl:
        case Role::Pane:
        case Role::Group:
            return role::panel;
    }
    return role::panel;
}

// Decides more than the text states in statesOf: changesBetween sends a changed value as text
// edits for these roles and as a new description for the others.
bool hasText(Role r) {
    return r == Role::TextInput || r == Role::Document;
}

bool hasValue(Role r) {
    return r == Role::Splitter;
}

namespace {

// Roles that can take the focus. A role not listed falls to the default and is not focusable, so a
// new interactive role has to be added here.
bool focusable(Role r) {
    switch (r) {
        case Role::Button:
        case Role::Toggle:
        case Role::Switch:
        case Role::Checkbox:
        case Role::TextInput:
        case Role::Select:
        case Role::ComboBox:
        case Role::ListItem:
        case Role::TreeItem:
        case Role::Tab:
        case Role::MenuItem:
        case Role::Document:
        case Role::Link:
        case Role::Splitter:
            return true;
        default:
            return false;
    }
}

// Whether the role can be selected at all, apart from whether the node is.
bool selectable(Role r) {
    return r == Role::ListItem || r == Role::TreeItem || r == Role::Tab;
}

bool checkable(Role r) {
    return r == Role::Checkbox || r == Role::Toggle || r == Role::Switch;
}

}  // namespace

// Builds the set afresh from one node, without looking at its parent or children. A disabled
// Checkbox with the Checked flag gives visible, showing, checkable and checked, but not enabled,
// sensitive or focusable.
StateSet statesOf(const ui::AccessNode& n) {
    namespace st = ui::states;
    StateSet s;
    // Given to every node without a condition: being in the tree is enough.
    s.add(State::visible);
    s.add(State::showing);
    // Disabled withholds three states at once, of which changesBetween watches two, so the flag's
    // change tells enabled and sensitive.
    if (!(n.states & st::Disabled)) {
        s.add(State::enabled);
        s.add(State::sensitive);
        if (focusable(n.role)) s.add(State::focusable);
    }
    // Follows the flag alone, whatever the role and even if the node is disabled.
    if (n.states & st::Focused) s.add(State::focused);
    if (selectable(n.role)) s.add(State::selectable);
    if (n.states & st::Selected) s.add(State::selected);
    if (checkable(n.role)) s.add(State::checkable);
    // A Toggle that is on is both checked and pressed, so flipping it gives two events; a Checkbox
    // or Switch gives one.
    if (n.states & st::Checked) {
        s.add(State::checked);
        if (n.role == Role::Toggle) s.add(State::pressed);
    }
    if (n.states & st::Expanded) {
        s.add(State::expandable);
        s.add(State::expanded);
    }
    if (n.states & st::Invalid) s.add(State::invalidEntry);
    // Follows from the role alone; no flag is asked.
    if (n.role == Role::Dialog) s.add(State::modal);
    // Text roles get exactly one state of each pair. Turning ReadOnly on thus tells two changes,
    // readOnly on and editable off.
    if (hasText(n.role)) {
        s.add(State::selectableText);
        s.add(n.states & st::MultiLine ? State::multiLine : State::singleLine);
        s.add(n.states & st::ReadOnly ? State::readOnly : State::editable);
    } else if (n.states & st::ReadOnly) {
        // Other roles carry readOnly only when flagged, and its absence does not make them
        // editable.
        s.add(State::readOnly);
    }
    return s;
}

}  // namespace tolva::platform::shell::atspi
