/*
 * Puts a menu bar above a text field in a harness window, drives it with clicks, pointer moves and
 * keys, and checks the drawn tree, the model and the handlers that ran. One fixture owns the bar,
 * the field's text and a log of clicks. Nodes are found by the label drawn, so stripped marks and
 * names derived from roles are covered as well. After an install, a rebuild and a frame run before
 * the tree is searched again.
 */
#include "platform/ui/widgets/menu_bar.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

MenuBarItem item(std::string label, std::string id = {}, ItemKind kind = ItemKind::Plain) {
    MenuBarItem it;
    it.label = std::move(label);
    it.id = std::move(id);
    it.kind = kind;
    return it;
}
MenuBarItem separator() {
    return item("", "", ItemKind::Separator);
}
// The label stays empty, so the text a test finds, such as "Select All" for selectAll, is made by
// the bar from the role.
MenuBarItem role(std::string r) {
    MenuBarItem it;
    it.role = std::move(r);
    return it;
}

// The harness's builder and the click handlers hold this object's address, so a Bar must stay
// where it was made. The bar and the field are declared before the harness, so they exist when it
// is built and outlive it.
struct Bar {
    MenuBar bar;
    std::string field = "hello";
    std::vector<std::string> clicks;
    Window* clickedIn = nullptr;
    Harness h{[this](Context& c) {
        return column().child(bar.build(c, "bar")).child(textInput(c, "field", field).el);
    }};

    Bar() {
        bar.install(model());
        h.window().rebuild();
        h.frame();
    }
    MenuBarItem clicking(MenuBarItem it) {
        // The name logged is the id, or the label of an item without one. The handler keeps its
        // own copy, since the item is copied into menus after this returns.
        std::string name = it.id.empty() ? it.label : it.id;
        it.click = [this, name](Window& w) {
            clicks.push_back(name);
            clickedIn = &w;
        };
        return it;
    }
    MenuModel model() {
        MenuModel m;
        MenuBarItem app = role("appMenu");
        MenuBarItem file = item("File");
        MenuBarItem save = clicking(item("Save", "save"));
        save.accelerator = "Ctrl+S";
        file.submenu = {save, clicking(item("Rev&ert File", "revert"))};
        MenuBarItem edit = role("editMenu");
        edit.submenu = {role("undo"), role("redo"), separator(), role("copy"), role("selectAll")};
        MenuBarItem view = item("View");
        MenuBarItem layout = item("Layout");
        layout.submenu = {clicking(item("Single", "layout single", ItemKind::Radio)),
                          clicking(item("Columns", "layout columns", ItemKind::Radio)), separator(),
                          clicking(item("Compact", "style compact", ItemKind::Radio)),
                          clicking(item("Comfortable", "style comfortable", ItemKind::Radio))};
        // Indices count the separator: 0 and 1 are one radio group, 2 is the separator, 3 and 4
        // are the other group. The marks go in before the layout is copied into the View submenu
        // below; set later, they would miss the copy.
        layout.submenu[0].checked = true;
        layout.submenu[3].checked = true;
        view.submenu = {clicking(item("Word Wrap", "wrap", ItemKind::Check)), layout};
        m.items = {app, file, edit, view};
        return m;
    }
    Node* find(std::string_view label) { return h.findByLabel(label); }
    void open(std::string_view title) { h.click(centerOf(find(title)->rect)); }
    void choose(std::string_view label) {
        // ASSERT_NE leaves only this helper when the label is missing; the test that called it
        // goes on. The entry is looked up again after the pointer move, so the click goes to where
        // it lies by then.
        Node* n = find(label);
        ASSERT_NE(n, nullptr) << label;
        h.move(centerOf(n->rect));
        h.click(centerOf(find(label)->rect));
    }
    bool checked(std::string_view id) { return bar.model().find(id)->checked; }
};

TEST(MenuBar, RadioGroupsAreRunsBetweenSeparators) {
    Bar b;
    MenuModel& m = b.bar.model();
    EXPECT_TRUE(m.setChecked("layout columns", true));
    EXPECT_FALSE(b.checked("layout single"));
    EXPECT_TRUE(b.checked("style compact"));  // the other group keeps its mark
    b.open("View");
    b.h.move(centerOf(b.find("Layout")->rect));
    EXPECT_TRUE(b.find("Columns")->access->states & states::Checked);
    // Comfortable is at index 4, so its neighbour at 3 loses the mark, while the separator at 2
    // shields Columns at 1.
    b.choose("Comfortable");
    EXPECT_EQ(b.clicks, (std::vector<std::string>{"style comfortable"}));
    EXPECT_EQ(b.clickedIn, &b.h.window());
    EXPECT_FALSE(b.checked("style compact"));
    EXPECT_TRUE(b.checked("style comfortable"));
    EXPECT_TRUE(b.checked("layout columns"));
    // A check item flips before its handler runs.
    b.open("View");
    b.choose("Word Wrap");
    EXPECT_TRUE(b.checked("wrap"));
    EXPECT_FALSE(m.setChecked("missing", true));
}

TEST(MenuBar, InPlaceUpdatesAndRebuild) {
    Bar b;
    MenuModel& m = b.bar.model();
    EXPECT_TRUE(m.setEnabled("revert", false));
    EXPECT_TRUE(m.setAccelerator("save", "Ctrl+Alt+S"));
    b.open("File");
    EXPECT_TRUE(b.find("Revert File")->access->states & states::Disabled);
    auto texts = b.h.displayList().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ctrl+Alt+S"), texts.end());
    b.choose("Revert File");
    EXPECT_TRUE(b.clicks.empty());
    // Disabled after the menu opened: the choice is checked again.
    m.setEnabled("revert", true);
    // A refused choice leaves the menu open, and a click on an open title closes it, so the menu
    // is dismissed before it is opened again.
    b.h.key(keys::Escape);
    b.open("File");
    // The entry was drawn enabled and the model changes under the open menu, so an empty log shows
    // that the choice goes by the model rather than by the drawn state.
    m.setEnabled("revert", false);
    b.choose("Revert File");
    EXPECT_TRUE(b.clicks.empty());
    b.h.key(keys::Escape);
    // The accelerator is only shown: the key does nothing.
    b.h.key(keys::S, mods::Ctrl | mods::Alt);
    EXPECT_TRUE(b.clicks.empty());
    // The whole bar replaced.
    MenuModel other;
    MenuBarItem help = item("Help");
    help.submenu = {b.clicking(item("About", "about"))};
    other.items = {help};
    b.bar.install(std::move(other));
    b.h.window().rebuild();
    b.h.frame();
    EXPECT_EQ(b.find("File"), nullptr);
    b.open("Help");
    b.choose("About");
    EXPECT_EQ(b.clicks, (std::vector<std::string>{"about"}));
}

TEST(MenuBar, MouseKeepsEditorFocusAndEditRolesReachIt) {
    Bar b;
    b.h.click("field");
    std::uint64_t field = b.h.window().focusedId();
    EXPECT_EQ(b.find("appMenu"), nullptr);  // no application menu in a drawn bar
    b.open("Edit");
    EXPECT_EQ(b.h.window().focusedId(), field);
    EXPECT_TRUE(b.find("Edit")->access->states & states::Expanded);
    // Moving to another title switches menus.
    b.h.move(centerOf(b.find("View")->rect));
    EXPECT_NE(b.find("Word Wrap"), nullptr);
    EXPECT_EQ(b.find("Select All"), nullptr);
    b.h.move(centerOf(b.find("Edit")->rect));
    b.choose("Select All");
    b.open("Edit");
    b.choose("Copy");
    EXPECT_EQ(b.h.window().clipboard().text(), "hello");
    EXPECT_EQ(b.h.window().focusedId(), field);
    // A second click on the open title closes it.
    b.open("Edit");
    b.open("Edit");
    EXPECT_EQ(b.find("Undo"), nullptr);
    EXPECT_TRUE(isEditRole("pasteAndMatchStyle"));
    // Other roles go to the bar's role handler.
    std::vector<std::string> roles;
    // The handler belongs to the bar, not to its model, so it survives the install below.
    b.bar.onRole = [&](std::string_view r, Window&) { roles.emplace_back(r); };
    MenuModel m = b.model();
    // Index 3 is View: the appMenu item counts at index 0 though it is not drawn.
    m.items[3].submenu.push_back(role("togglefullscreen"));
    b.bar.install(std::move(m));
    b.h.window().rebuild();
    b.h.frame();
    b.open("View");
    b.choose("Toggle Full Screen");
    EXPECT_EQ(roles, (std::vector<std::string>{"togglefullscreen"}));
    EXPECT_FALSE(isEditRole("togglefullscreen"));
}

// The entry drawn highlighted in the innermost open menu; empty when none is.
std::string highlighted(Bar& b) {
    std::string lit;
    // The loop does not stop at the first hit: the last lit entry wins, so with a submenu open
    // this relies on the submenu's entries coming after its parent's.
    for (Node* n : b.h.findByRole(Role::MenuItem))
        if (n->background == b.h.window().theme().accent) lit = n->access->label;
    return lit;
}

TEST(MenuBar, KeyboardOpensMovesAndChooses) {
    Bar b;
    b.h.click("field");
    std::uint64_t field = b.h.window().focusedId();
    struct Step {
        KeyCode key;
        Mods mods;
        const char* open;  // the title expanded after it; empty: none
        const char* lit;   // the entry highlighted
    };
    // The rows run in order on one bar, each from the state left by the one before, so they can't
    // be reordered freely. Right from View, the last title, wraps to File, but Right on Layout
    // enters its submenu instead.
    const Step steps[] = {
        {keys::F10, mods::None, "File", "Save"},
        {keys::Down, mods::None, "File", "Revert File"},
        {keys::Right, mods::None, "Edit", "Undo"},
        {keys::Right, mods::None, "View", "Word Wrap"},
        {keys::Right, mods::None, "File", "Save"},  // round to the first
        {keys::Left, mods::None, "View", "Word Wrap"},
        {keys::Down, mods::None, "View", "Layout"},
        {keys::Right, mods::None, "View", "Single"},  // into the submenu
        {keys::Left, mods::None, "View", "Layout"},   // and out
        {keys::Escape, mods::None, "", ""},
        {keys::V, mods::Alt, "View", "Word Wrap"},
        {keys::F10, mods::None, "File", "Save"},  // switches menus
        {keys::F10, mods::None, "", ""},          // and closes
    };
    for (const Step& s : steps) {
        b.h.key(s.key, s.mods);
        std::string open;
        for (const char* t : {"File", "Edit", "View"})
            if (b.find(t)->access->states & states::Expanded) open = t;
        EXPECT_EQ(open, s.open) << "after key " << s.key;
        EXPECT_EQ(highlighted(b), s.lit) << "after key " << s.key;
    }
    // Enter chooses; a mnemonic (the marked letter, else the first) too.
    b.h.key(keys::F10);
    b.h.key(keys::Enter);
    b.h.key(keys::F, mods::Alt);
    // E is the marked letter of "Rev&ert File", whose first letter is R; "Word Wrap" has no mark,
    // so its first letter W chooses it.
    b.h.key(keys::E);
    b.h.key(keys::V, mods::Alt);
    b.h.key(keys::W);
    EXPECT_EQ(b.clicks, (std::vector<std::string>{"save", "revert", "wrap"}));
    EXPECT_TRUE(b.checked("wrap"));
    // The marks are not drawn.
    b.h.key(keys::F10);
    EXPECT_NE(b.find("Revert File"), nullptr);
    b.h.key(keys::Escape);
    // The focus never left the field.
    EXPECT_EQ(b.h.window().focusedId(), field);
}

TEST(MenuBar, AltAloneOpensAndClosesAltWithAnotherKeyDoesNot) {
    Bar b;
    auto expanded = [&] { return bool(b.find("File")->access->states & states::Expanded); };
    // Alt alone is a key down with no key code and the Alt modifier, then a key up with no
    // modifier left.
    auto altTap = [&] {
        b.h.keyDown(keys::None, mods::Alt);
        b.h.keyUp(keys::None, mods::None);
    };
    altTap();
    EXPECT_TRUE(expanded());
    EXPECT_EQ(highlighted(b), "Save");
    altTap();
    EXPECT_FALSE(expanded());
    // Alt held for a shortcut, or released after a press, opens nothing.
    b.h.keyDown(keys::None, mods::Alt);
    b.h.key(keys::Digit1, mods::Alt);
    b.h.keyUp(keys::None, mods::None);
    EXPECT_FALSE(expanded());
    b.h.keyDown(keys::None, mods::Alt);
    b.h.click("field");
    b.h.keyUp(keys::None, mods::None);
    EXPECT_FALSE(expanded());
}

TEST(MenuBar, WithoutKeyboardAccessTheBarTakesNoKeys) {
    Bar b;
    b.bar.keyboardAccess = false;
    // The flag is cleared after the fixture's first build, so the bar is built once more with it
    // off before the keys are sent.
    b.h.window().rebuild();
    b.h.frame();
    b.h.click("field");
    auto expanded = [&] { return bool(b.find("File")->access->states & states::Expanded); };
    b.h.key(keys::F10);
    EXPECT_FALSE(expanded());
    b.h.key(keys::F, mods::Alt);
    EXPECT_FALSE(expanded());
    b.h.keyDown(keys::None, mods::Alt);
    b.h.keyUp(keys::None, mods::None);
    EXPECT_FALSE(expanded());
    // The pointer still opens it.
    b.open("File");
    EXPECT_TRUE(expanded());
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
