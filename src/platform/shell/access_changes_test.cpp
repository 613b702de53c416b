/*
 * Checks the events between two small trees by writing each tree as a table of rows and the events
 * as one line of text. treeOf builds the trees, changesBetween compares them and describe spells
 * out the result, so an expected string fixes the order of the events as well as their content.
 */
#include "platform/shell/access_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::platform::shell::atspi {
namespace {

using Kind = AccessEvent::Kind;
using ui::Role;

// A tree from (id, parent id, role, label) rows, the root first.
struct Row {
    std::uint64_t id;
    // Names the parent by id, not by row number; ignored for the first row.
    std::uint64_t parent;
    Role role;
    std::string label;
    ui::AccessStates states = 0;
    std::string value{};
};

// Rows must list a parent before its children, since only nodes already built are searched for it.
// Children end up in row order, which gives them the indexes the tests expect.
ui::AccessTree treeOf(const std::vector<Row>& rows) {
    ui::AccessTree t;
    for (const Row& r : rows) {
        ui::AccessNode n;
        n.id = r.id;
        n.role = r.role;
        n.label = r.label;
        n.states = r.states;
        n.value = r.value;
        // The node's index once pushed. It is linked into its parent before it is stored itself.
        const int self = int(t.nodes.size());
        if (self > 0) {
            for (int i = 0; i < self; i++)
                if (t.nodes[std::size_t(i)].id == r.parent) n.parent = i;
            t.nodes[std::size_t(n.parent)].children.push_back(self);
        }
        t.nodes.push_back(std::move(n));
    }
    return t;
}

// Every event ends in "; ", so no events give an empty string. Caret, selection, text and
// announcement events leave out the node's id, so a test that needs to tell such nodes apart can't
// rely on this text.
std::string describe(const std::vector<AccessEvent>& events) {
    std::string out;
    for (const AccessEvent& e : events) {
        switch (e.kind) {
            case Kind::childAdded:
                out += "add " + std::to_string(e.child) + "@" + std::to_string(e.index) + " to " +
                       std::to_string(e.node);
                break;
            case Kind::childRemoved:
                out += "remove " + std::to_string(e.child) + "@" + std::to_string(e.index) +
                       " from " + std::to_string(e.node);
                break;
            case Kind::state:
                // A plus means the state turned on, a minus that it turned off: "focused- 1" is
                // node 1 losing focus.
                out +=
                    std::string(stateName(e.state)) + (e.on ? "+ " : "- ") + std::to_string(e.node);
                break;
            case Kind::name:
                out += "name " + std::to_string(e.node) + " " + e.text;
                break;
            case Kind::description:
                out += "description " + std::to_string(e.node) + " " + e.text;
                break;
            case Kind::textDeleted:
                // Offset, then length, then the text: "insert 3+1 X" is one character put in at 3.
                out += "delete " + std::to_string(e.at) + "+" + std::to_string(e.length) + " " +
                       e.text;
                break;
            case Kind::textInserted:
                out += "insert " + std::to_string(e.at) + "+" + std::to_string(e.length) + " " +
                       e.text;
                break;
            case Kind::caret:
                out += "caret " + std::to_string(e.at);
                break;
            case Kind::selection:
                out += "selection";
                break;
            case Kind::announcement:
                out += "announce " + e.text;
                break;
        }
        out += "; ";
    }
    return out;
}

// Not 0 on purpose of the checks below: events name the root as 0 whatever id its node has.
constexpr std::uint64_t kRoot = 100;

TEST(AccessChanges, TheSameTreeTellsNothing) {
    const auto t = treeOf({{kRoot, 0, Role::Pane, ""},
                           {1, kRoot, Role::Button, "Save"},
                           {2, kRoot, Role::Document, "Code editor", 0, "text"}});
    EXPECT_EQ(describe(changesBetween(t, t)), "");
}

// The input 3 gets no addition of its own, as it comes with its new parent 2. Node 1 is still
// there, so it is told to have lost the focus before 3 gains it.
TEST(AccessChanges, AFindBarOpeningTellsItsAdditionThenTheFocus) {
    const auto before = treeOf({{kRoot, 0, Role::Pane, ""},
                                {1, kRoot, Role::Document, "Code editor", ui::states::Focused}});
    const auto after = treeOf({{kRoot, 0, Role::Pane, ""},
                               {1, kRoot, Role::Document, "Code editor"},
                               {2, 1, Role::Toolbar, "Find"},
                               {3, 2, Role::TextInput, "Find", ui::states::Focused}});
    EXPECT_EQ(describe(changesBetween(before, after)), "add 2@0 to 1; focused- 1; focused+ 3; ");
}

// The dialog leaves from old index 1 and the menu takes new index 1. The button and the menu item
// go unmentioned as children, and nothing had focus before, so there is only a gain.
TEST(AccessChanges, ADialogClosingAndAMenuOpening) {
    const auto before = treeOf({{kRoot, 0, Role::Pane, ""},
                                {1, kRoot, Role::MenuBar, "Menu bar"},
                                {2, kRoot, Role::Dialog, "Settings"},
                                {3, 2, Role::Button, "Close"}});
    const auto after = treeOf({{kRoot, 0, Role::Pane, ""},
                               {1, kRoot, Role::MenuBar, "Menu bar"},
                               {4, kRoot, Role::Menu, "File"},
                               {5, 4, Role::MenuItem, "Open…", ui::states::Focused}});
    EXPECT_EQ(describe(changesBetween(before, after)),
              "remove 2@1 from 0; add 4@1 to 0; showing+ 4; focused+ 5; ");
}

// Both tabs survive, but as [1, 2] and then [2, 1], so both are removed from the end and added
// from the start.
TEST(AccessChanges, SurvivorsOutOfOrderAreToldAsAllNew) {
    const auto before = treeOf(
        {{kRoot, 0, Role::Pane, ""}, {1, kRoot, Role::Tab, "a"}, {2, kRoot, Role::Tab, "b"}});
    const auto after = treeOf(
        {{kRoot, 0, Role::Pane, ""}, {2, kRoot, Role::Tab, "b"}, {1, kRoot, Role::Tab, "a"}});
    EXPECT_EQ(describe(changesBetween(before, after)),
              "remove 2@1 from 0; remove 1@0 from 0; add 2@0 to 0; add 1@1 to 0; ");
}

TEST(AccessChanges, TypingTellsTheTextAndTheCaret) {
    auto before = treeOf(
        {{kRoot, 0, Role::Pane, ""}, {1, kRoot, Role::Document, "Code editor", 0, "ab\ncd"}});
    // Only the selection is set, so the caret event below comes from the selection's end moving
    // from 3 to 4.
    before.nodes[1].selectionStart = before.nodes[1].selectionEnd = 3;
    auto after = before;
    after.nodes[1].value = "ab\nXcd";
    after.nodes[1].selectionStart = after.nodes[1].selectionEnd = 4;
    EXPECT_EQ(describe(changesBetween(before, after)), "insert 3+1 X; caret 4; ");

    // A selection made backwards: it spans 0 to 4 with the caret at its start, so the caret moves
    // from 4 to 0.
    auto selected = after;
    selected.nodes[1].selectionStart = 0;
    selected.nodes[1].caret = 0;
    EXPECT_EQ(describe(changesBetween(after, selected)), "caret 0; selection; ");

    // The first four characters are deleted. The caret falls back to the selection's end, 0, where
    // it already was, so no caret event follows; the selection event tells that 0 to 4 is no
    // longer selected.
    auto replaced = selected;
    replaced.nodes[1].value = "cd";
    replaced.nodes[1].selectionStart = replaced.nodes[1].selectionEnd = 0;
    replaced.nodes[1].caret = -1;
    EXPECT_EQ(describe(changesBetween(selected, replaced)), "delete 0+4 ab\nX; selection; ");
}

// Changes go node by node in tree order, with the announcement held back to the end. The Status
// has no label, so its value is both its description and what is announced. One Disabled flag
// turns off two states.
TEST(AccessChanges, StatesNamesAndNotices) {
    const auto before = treeOf({{kRoot, 0, Role::Pane, ""},
                                {1, kRoot, Role::Checkbox, "Wrap"},
                                {2, kRoot, Role::Status, "", 0, "1 of 3"},
                                {3, kRoot, Role::Tab, "a.txt"}});
    const auto after = treeOf({{kRoot, 0, Role::Pane, ""},
                               {1, kRoot, Role::Checkbox, "Wrap", ui::states::Checked},
                               {2, kRoot, Role::Status, "", 0, "2 of 3"},
                               {3, kRoot, Role::Tab, "b.txt", ui::states::Disabled}});
    EXPECT_EQ(describe(changesBetween(before, after)),
              "checked+ 1; description 2 2 of 3; name 3 b.txt; enabled- 3; sensitive- 3; "
              "announce 2 of 3; ");
}

TEST(AccessChanges, AComparisonLineKeepsItsIdAcrossFrames) {
    // Lines scrolled: the first goes, one comes at the end; the rest stay.
    const auto before = treeOf({{kRoot, 0, Role::Pane, ""},
                                {1, kRoot, Role::Document, "New text"},
                                {10, 1, Role::Text, "a", 0, "Line 1"},
                                {11, 1, Role::Insertion, "b", 0, "Line 2"}});
    const auto after = treeOf({{kRoot, 0, Role::Pane, ""},
                               {1, kRoot, Role::Document, "New text"},
                               {11, 1, Role::Insertion, "b", 0, "Line 2"},
                               {12, 1, Role::Deletion, "c", 0, "Old line 3"}});
    EXPECT_EQ(describe(changesBetween(before, after)), "remove 10@0 from 1; add 12@1 to 1; ");
}

}  // namespace
}  // namespace tolva::platform::shell::atspi
