/*
 * Checks the built catalogue against the command table and against the messages in English and
 * Chinese. The fixture initialises the package once, and the tests then only read the shared
 * catalogue, so their order does not matter. Between them they cover group sizes and unique ids,
 * the names generated for command families, and the fallback for an unknown id.
 */
#include "app/ui/shortcuts/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "app/model/workspace/group.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"

namespace tolva::app {
namespace {

struct Catalogue : ::testing::Test {
    // Runs once before the first test of the suite; the catalogue and the command table are read
    // only after it.
    static void SetUpTestSuite() { initPackage(); }
    Messages en, zh{"zh-Hans"};
};

TEST_F(Catalogue, GroupsHoldEveryCommandOnceInTheirSizes) {
    // Sizes by group position. They add up to the 215 checked below, so a new command changes both
    // its group's number and the total.
    const std::vector<size_t> sizes{41, 18, 16, 6, 11, 21, 12, 3, 13, 10, 14, 23, 6, 12, 9};
    std::span<const ShortcutGroup> groups = shortcutGroups();
    // Fatal on purpose, since the loop indexes sizes by group and would read past its end if there
    // were more groups.
    ASSERT_EQ(groups.size(), sizes.size());
    std::set<std::string> ids;
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(groups[g].title(en));
        EXPECT_EQ(groups[g].items.size(), sizes[g]);
        for (const Shortcut& s : groups[g].items) {
            // insert() reports false for an id already seen, in this group or an earlier one.
            EXPECT_TRUE(ids.insert(s.id).second) << s.id;
            EXPECT_NE(findCommand(s.id), nullptr) << s.id;
            EXPECT_FALSE(s.name(en).empty()) << s.id;
            EXPECT_FALSE(s.name(zh).empty()) << s.id;
        }
    }
    EXPECT_EQ(ids.size(), 215u);
    std::set<std::string> table;
    for (const Command& c : commandTable())
        table.insert(c.id);
    // Equality of the sets works both ways: it fails for a command left out of the catalogue and
    // for an entry without a command.
    EXPECT_EQ(ids, table);
}

TEST_F(Catalogue, FamiliesFormatTheirMemberInTheSameLocale) {
    // The reference binds to a temporary vector copied from the span, which therefore lives as
    // long as g.
    const std::vector<ShortcutGroup>& g{shortcutGroups().begin(), shortcutGroups().end()};
    // The file group ends with the encodings, reopen before save of each.
    const std::vector<Shortcut>& file = g[0].items;
    // The 19 fixed rows end at index 18, so the first pair is at 19 and 20; with 11 encodings the
    // last save is at 19 + 22 - 1 = 40.
    EXPECT_EQ(file[19].id, "reopen UTF-8");
    EXPECT_EQ(file[20].id, "save UTF-8");
    EXPECT_EQ(file[40].id, "save EUC-KR");
    // The numbered cases cover both schemes: "focus_group 3" expects 4, while "fold_by_level 9"
    // expects 9.
    struct Case {
        std::string_view id;
        std::string english, chinese;
    } cases[] = {
        {"reopen UTF-8", en.CmdReopenWithEncoding("UTF-8"), zh.CmdReopenWithEncoding("UTF-8")},
        {"save Western (ISO 8859-1)", en.CmdSaveWithEncoding(en.EncodingISO88591()),
         zh.CmdSaveWithEncoding(zh.EncodingISO88591())},
        {"select_by_index 0", en.ShortcutSelectTab(1), zh.ShortcutSelectTab(1)},
        {"focus_group 3", en.ShortcutFocusGroup(4), zh.ShortcutFocusGroup(4)},
        {"move_to_group 0", en.ShortcutMoveToGroup(1), zh.ShortcutMoveToGroup(1)},
        {"set_setting tab_size 8", en.MenuTabWidth(8), zh.MenuTabWidth(8)},
        {"fold_by_level 9", en.ShortcutFoldLevel(9), zh.ShortcutFoldLevel(9)},
        {"layout Columns: 2", en.CmdLayout(en.LayoutColumns2()), zh.CmdLayout(zh.LayoutColumns2())},
        {"layout_style comfortable", en.CmdLayout(en.LayoutComfortable()),
         zh.CmdLayout(zh.LayoutComfortable())},
        {"cursor_style spark", en.CmdCursorStyle(en.CursorSpark()),
         zh.CmdCursorStyle(zh.CursorSpark())},
        {"set_file_icons ombry", en.CmdFileIcons(en.FileIconsOmbry()),
         zh.CmdFileIcons(zh.FileIconsOmbry())},
        {"set_line_ending cr", en.MenuMacOS9(), zh.MenuMacOS9()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // One lookup serves both locales, which shows that the name is formatted at the call.
        ShortcutName n = shortcutNamed(c.id);
        EXPECT_EQ(n.name(en), c.english);
        EXPECT_EQ(n.name(zh), c.chinese);
    }
    // A literal, because the expected names above come from Messages too and would not reveal a
    // change in its text.
    EXPECT_EQ(en.ShortcutSelectTab(1), "Select Tab 1");
    EXPECT_EQ(shortcutNamed("fold_by_level 9").group(en), en.ShortcutGroupFolding());
}

TEST_F(Catalogue, AnUnknownIdNamesItself) {
    ShortcutName n = shortcutNamed("no_such_command x");
    for (const Messages* m : {&en, &zh}) {
        EXPECT_EQ(n.name(*m), "no_such_command x");
        EXPECT_EQ(n.group(*m), "no_such_command x");
    }
    EXPECT_EQ(shortcutNamed("Save").group(en), "Save");  // ids compare exactly
}

}  // namespace
}  // namespace tolva::app
