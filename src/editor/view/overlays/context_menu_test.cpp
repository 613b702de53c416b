/*
 * Tests the context menu by building it over a test editor and comparing its entries as short
 * strings. `built` fills a Menu directly, `entries` flattens it, and `submenu` runs a submenu's
 * callback to list what that adds. Where running a command matters, one test opens the menu with
 * simulated clicks and then calls an action from a table itself. The other tests cover what
 * depends on the editor's options, its selection and the interface language.
 */
#include "editor/view/overlays/context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/view/widget_testing.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::EditorWindow;
using ui::widgets::Menu;
using ui::widgets::MenuEntry;

// An entry as "label", "label [keys]", "label (off)", "label >" or "-".
std::string describe(const MenuEntry& m) {
    // The suffixes below come in a fixed order, keys before state, so a disabled entry with keys
    // reads "Cut [Ctrl+X] (off)".
    if (m.separator) return "-";
    std::string out = m.label;
    if (!m.accelerator.empty()) out += " [" + m.accelerator + "]";
    if (!m.enabled) out += " (off)";
    if (m.submenu) out += " >";
    return out;
}

std::vector<std::string> entries(Menu& m) {
    std::vector<std::string> out;
    for (const MenuEntry& e : m.entries())
        out.push_back(describe(e));
    return out;
}

Menu built(Editor& e) {
    Menu m;
    menu(e, m);
    return m;
}

// Runs the callback of the first entry that has both this label and a submenu, on a new Menu.
// Without such an entry the list is empty, so a missing submenu fails the comparison in the caller
// instead of crashing.
std::vector<std::string> submenu(Menu& m, const std::string& label) {
    for (MenuEntry& e : m.entries()) {
        if (e.label != label || !e.submenu) continue;
        Menu sub;
        e.submenu(sub);
        return entries(sub);
    }
    return {};
}

TEST(ContextMenu, EntriesFollowTheEditorsState) {
    using Lines = std::vector<std::string>;
    const Lines plain = {"Cut [Ctrl+X]",
                         "Copy [Ctrl+C]",
                         "Paste [Ctrl+V]",
                         "-",
                         "Select All [Ctrl+A]",
                         "Toggle Comment [Ctrl+/]",
                         "Selection >",
                         "Transform >",
                         "Folding >"};
    // The definition entry and its separator go in front of the plain menu, the host's separator
    // and entry behind it.
    Lines definition = {"Go to Definition [F12]", "-"};
    definition.insert(definition.end(), plain.begin(), plain.end());
    Lines host = plain;
    host.insert(host.end(), {"-", "Host entry"});
    struct MenuCase {
        const char* name;
        std::function<void(State&)> set;
        Lines want;
    };
    // The read-only list is written out because it differs in several places: cut and paste are
    // off, and Toggle Comment and Transform are gone. The case without folding drops the last
    // plain line, which is the Folding submenu.
    const MenuCase cases[] = {
        {"plain", [](State&) {}, plain},
        {"with a definition", [](State& s) { s.OnDefinition = [](int64_t) {}; }, definition},
        {"read-only",
         [](State& s) { s.ReadOnly = true; },
         {"Cut [Ctrl+X] (off)", "Copy [Ctrl+C]", "Paste [Ctrl+V] (off)", "-", "Select All [Ctrl+A]",
          "Selection >", "Folding >"}},
        {"no folding", [](State& s) { s.NoFolding = true; }, Lines(plain.begin(), plain.end() - 1)},
        {"host entries", [](State& s) { s.ContextMenu = [](Menu& m) { m.item("Host entry"); }; },
         host},
    };
    for (const MenuCase& c : cases) {
        // A new window for each case keeps one case's options out of the next.
        EditorWindow w("abc", c.set);
        Menu m = built(w.e());
        EXPECT_EQ(entries(m), c.want) << c.name;
    }
}

TEST(ContextMenu, SubmenusListTheirCommands) {
    EditorWindow w("abc");
    Menu m = built(w.e());
    EXPECT_EQ(submenu(m, "Selection"),
              (std::vector<std::string>{"Select Next Occurrence [Ctrl+D]",
                                        "Select All Occurrences [Ctrl+Shift+L]", "Expand Selection",
                                        "Split into Lines (off)"}));
    EXPECT_EQ(submenu(m, "Transform"),
              (std::vector<std::string>{"Upper Case", "Lower Case", "Title Case", "Snake Case",
                                        "Kebab Case", "Camel Case", "Pascal Case", "-",
                                        "Sort Lines", "Reverse Lines", "Unique Lines", "Join Lines",
                                        "Trim Trailing Whitespace"}));
    EXPECT_EQ(submenu(m, "Folding"),
              (std::vector<std::string>{"Fold", "Unfold", "Fold All", "Unfold All"}));
}

TEST(ContextMenu, SplitIntoLinesNeedsASelectedRange) {
    struct SplitCase {
        std::vector<Selection> sels;
        bool enabled;
    };
    // The second case has two carets and no range, which shows that the number of selections does
    // not enable the entry; the third has one range, 2 to 5, between two carets.
    const SplitCase cases[] = {
        {{{0, 0}}, false},
        {{{0, 0}, {4, 4}}, false},
        {{{0, 0}, {2, 5}, {8, 8}}, true},
    };
    for (const SplitCase& c : cases) {
        EditorWindow w("abc\ndef\nghi");
        w.s.SetSelections(c.sels);
        Menu m = built(w.e());
        const std::vector<std::string> sub = submenu(m, "Selection");
        // Stops the test here if entries are missing, since the next check reads index 3.
        ASSERT_EQ(sub.size(), 4u);
        EXPECT_EQ(sub[3], c.enabled ? "Split into Lines" : "Split into Lines (off)")
            << c.sels.size();
    }
}

TEST(ContextMenu, APickRunsItsCommand) {
    EditorWindow w("abc def");
    w.focus();
    const ui::Rect r = w.rect();
    // The secondary click opens the menu inside the editor; the primary click further down is the
    // pick.
    w.h->click({r.x + 200, r.y + 5}, ui::buttons::Secondary);
    const std::vector<ui::Node*> found = w.h->findByText("Select All");
    // An assertion rather than an expectation, because the click below uses the first node found.
    ASSERT_FALSE(found.empty());
    w.h->click(ui::centerOf(found[0]->rect));
    EXPECT_EQ(w.s.SelectedText(), "abc def");
    // And from a submenu's table.
    Menu m = built(w.e());
    for (MenuEntry& e : m.entries()) {
        if (e.label != "Transform") continue;
        Menu sub;
        e.submenu(sub);
        // Upper Case is the table's first row. The whole text is still selected from the pick
        // above, so both words change.
        sub.entries()[0].action();
    }
    EXPECT_EQ(w.text(), "ABC DEF");
}

TEST(ContextMenu, ChineseLabelsFollowTheInterfaceLocale) {
    EditorWindow w("abc");
    w.h->window().setLocale("zh-Hans");
    // A frame runs between the change of locale and the reading of labels, so that the editor is
    // built in the new language first.
    w.h->frame();
    Menu m = built(w.e());
    // A separator counts as an entry: cut is 0, copy 1, paste 2, the separator 3 and select all 4,
    // hence at least five.
    ASSERT_GE(m.entries().size(), 5u);
    EXPECT_EQ(m.entries()[0].label, "剪切");
    EXPECT_EQ(m.entries()[4].label, "全选");
    const ui::AccessNode* n = w.node();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->label, "代码编辑器");
}

}  // namespace
}  // namespace tolva::editor
