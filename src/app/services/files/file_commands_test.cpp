/*
 * Checks the command lists and the status bar menus that lead to them. The command tests join the
 * three lists in a fixed order and look at ids, captions and actions by index. The menu tests
 * build a button, fill its menu, run the entries and compare the command ids collected by a
 * callback, so a menu and the command list have to agree on their ids.
 */
#include "app/services/files/file_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "app/ui/window/status_menus.h"

namespace tolva::app {
namespace {

using platform::ui::widgets::Mark;
using platform::ui::widgets::Menu;

// The order matters to the indexes used below: encodings take 0 to 21, line endings 22 to 24 and
// indentation 25 to 36.
std::vector<FileCommand> allCommands() {
    std::vector<FileCommand> all;
    // The elements of the braced list are const, so each `part` is a copy, and its commands can be
    // moved out.
    for (auto part : {encodingCommands(), lineEndingCommands(), indentCommands()})
        all.insert(all.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
    return all;
}

TEST(FileCommands, IdsAndCaptionsInBothLanguages) {
    auto all = allCommands();
    ASSERT_EQ(encodingCommands().size(), 22u);
    ASSERT_EQ(lineEndingCommands().size(), 3u);
    ASSERT_EQ(indentCommands().size(), 12u);
    Messages en, zh("zh-Hans");
    std::set<std::string> ids;
    for (const auto& c : all) {
        SCOPED_TRACE(c.id);
        // The insertion fails for an id already seen, so this proves the ids unique across all
        // three lists.
        EXPECT_TRUE(ids.insert(c.id).second);
        EXPECT_FALSE(c.caption(en).empty());
        // Every caption must differ between the two locales, so one left untranslated fails here.
        EXPECT_NE(c.caption(zh), c.caption(en));
    }
    struct Expected {
        size_t index;
        const char* id;
        const char* caption;
    };
    // Encoding row r has its reopen command at 2r and its save command at 2r + 1: index 11 saves
    // in row 5 and index 21 in row 10.
    const Expected expected[] = {
        {0, "reopen UTF-8", "Reopen with Encoding: UTF-8"},
        {11, "save Western (ISO 8859-1)", "Save with Encoding: Western (ISO 8859-1)"},
        {21, "save EUC-KR", "Save with Encoding: EUC-KR"},
        {22, "set_line_ending windows", "Line Endings: Windows"},
        {24, "set_line_ending cr", "Line Endings: Mac OS 9"},
        {25, "toggle_setting translate_tabs_to_spaces", "Indent Using Spaces: Toggle"},
        {26, "detect_indentation", "Indentation: Guess Settings From Buffer"},
        {27, "expand_tabs", "Indentation: Convert to Spaces"},
        {28, "unexpand_tabs", "Indentation: Convert to Tabs"},
        {29, "set_setting tab_size 1", "Indentation: Tab Width 1"},
        {36, "set_setting tab_size 8", "Indentation: Tab Width 8"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(all[e.index].id, e.id);
        EXPECT_EQ(all[e.index].caption(en), e.caption);
    }
    // The encoding's title follows the caption's locale.
    EXPECT_EQ(all[8].caption(zh), zh.CmdReopenWithEncoding(zh.EncodingWindows1252()));
}

TEST(FileCommands, ActionsNameTheirRows) {
    auto enc = encodingCommands();
    // Both 12 and 13 belong to row 6, the first to reopen and the second to save.
    EXPECT_EQ(std::get<ReopenWithEncoding>(enc[12].action).encoding->name, "GBK");
    EXPECT_EQ(std::get<SaveWithEncoding>(enc[13].action).encoding->name, "GBK");
    EXPECT_EQ(std::get<SetLineEnding>(lineEndingCommands()[1].action).ending->text, "\n");
    auto indent = indentCommands();
    EXPECT_EQ(std::get<ConvertIndentation>(indent[3].action).direction, IndentDirection::toTabs);
    // Four fixed commands come first, so size 8 is at 4 + 7 = 11.
    EXPECT_EQ(std::get<SetTabSize>(indent[11].action).size, 8);
}

TEST(StatusButtons, EncodingMenu) {
    Messages en;
    std::vector<std::string> ran;
    // Records ids instead of running commands; `ran` is held by reference and must outlive the
    // menus' actions.
    RunCommand run = [&](const std::string& id) { ran.push_back(id); };
    for (bool canReopen : {true, false}) {
        auto b = encodingButton(en, encodingNamed("Western (Windows 1252)"), canReopen, run);
        EXPECT_EQ(b.text, "Western (Windows 1252)");
        EXPECT_EQ(b.label, "Encoding: Western (Windows 1252)");
        Menu menu;
        b.menu(menu);
        ASSERT_EQ(menu.entries().size(), 2u);
        EXPECT_EQ(menu.entries()[0].label, "Reopen with Encoding");
        // Only reopening depends on canReopen; saving stays enabled in both rounds.
        EXPECT_EQ(menu.entries()[0].enabled, canReopen);
        EXPECT_EQ(menu.entries()[1].label, "Save with Encoding");
        EXPECT_TRUE(menu.entries()[1].enabled);
        Menu save;
        menu.entries()[1].submenu(save);
        ASSERT_EQ(save.entries().size(), encodingTable().size());
        // The submenu follows the table's order, so entry 6 is the row behind commands 12 and 13.
        EXPECT_EQ(save.entries()[6].label, "GBK");
        EXPECT_EQ(save.entries()[6].mark, Mark::None);
        // The loop runs twice, and the next check compares the whole list, so ids from the first
        // round must go.
        ran.clear();
        save.entries()[6].action();
        EXPECT_EQ(ran, std::vector<std::string>{"save GBK"});
        Menu reopen;
        menu.entries()[0].submenu(reopen);
        // The submenu is filled and run even in the round where its parent entry is disabled.
        reopen.entries()[8].action();
        EXPECT_EQ(ran.back(), "reopen Big5");
    }
    // Without an encoding the button falls back to UTF-8.
    EXPECT_EQ(encodingButton(en, nullptr, false, run).text, "UTF-8");
}

TEST(StatusButtons, LineEndingMenuTicksTheDocumentsEnding) {
    Messages en;
    std::vector<std::string> ran;
    RunCommand run = [&](const std::string& id) { ran.push_back(id); };
    auto b = lineEndingButton(en, "\r\n", run);
    EXPECT_EQ(b.text, "CRLF");
    EXPECT_EQ(b.label, "Line Endings: CRLF");
    Menu menu;
    b.menu(menu);
    ASSERT_EQ(menu.entries().size(), 3u);
    const char* labels[] = {"Windows", "Unix", "Mac OS 9"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.entries()[i].label, labels[i]);
        // All three entries are of the check kind, but only the one for the document's ending is
        // ticked.
        EXPECT_EQ(menu.entries()[i].mark, Mark::Check);
        EXPECT_EQ(menu.entries()[i].checked, i == 0);
        menu.entries()[i].action();
    }
    // The ids come in table order, one for each entry run in the loop.
    EXPECT_EQ(ran, (std::vector<std::string>{"set_line_ending windows", "set_line_ending unix",
                                             "set_line_ending cr"}));
    EXPECT_EQ(lineEndingButton(en, "\r", run).text, "CR");
}

TEST(StatusButtons, IndentMenu) {
    Messages en;
    std::vector<std::string> ran;
    RunCommand run = [&](const std::string& id) { ran.push_back(id); };
    // The same number reads differently by style: "Spaces" when indenting with spaces, "Tab Size"
    // with tabs.
    EXPECT_EQ(indentButton(en, 4, true, run).text, "Spaces: 4");
    auto b = indentButton(en, 3, false, run);
    EXPECT_EQ(b.text, "Tab Size: 3");
    Menu menu;
    b.menu(menu);
    std::vector<std::string> shape;
    for (auto& e : menu.entries()) {
        // Flattens the menu into strings, "-" for a separator and " *" after a ticked entry, so
        // one comparison covers order, grouping and ticks.
        shape.push_back(e.separator ? "-" : e.label + (e.checked ? " *" : ""));
        // Separators carry no action and add nothing to `ran`.
        if (e.action) e.action();
    }
    EXPECT_EQ(shape, (std::vector<std::string>{
                         "Indent Using Spaces", "-", "Tab Width: 1", "Tab Width: 2",
                         "Tab Width: 3 *", "Tab Width: 4", "Tab Width: 5", "Tab Width: 6",
                         "Tab Width: 7", "Tab Width: 8", "-", "Guess Settings From Buffer", "-",
                         "Convert Indentation to Spaces", "Convert Indentation to Tabs"}));
    EXPECT_EQ(ran.front(), "toggle_setting translate_tabs_to_spaces");
    // The toggle is at 0 and the sizes start at 1, so index and tab size are the same number here.
    EXPECT_EQ(ran[3], "set_setting tab_size 3");
    EXPECT_EQ(ran.back(), "unexpand_tabs");
}

}  // namespace
}  // namespace tolva::app
