/*
 * Drives the page through a fixture with clicks, typing and direct changes to the prefs or keys,
 * then checks what is drawn and what is stored. Since the page is rebuilt from state, a test
 * redraws after a change and before it looks anything up by key or text. The cases cover shared
 * keys, search, removing and restoring keys, and keystrokes held back while recording.
 */
#include "app/ui/shortcuts/page.h"

#include <gtest/gtest.h>

#include "app/ui/shortcuts/shortcuts_testing.h"

namespace tolva::app::testing {
namespace {

namespace keys = ui::keys;
namespace mods = ui::mods;

TEST(ShortcutsPage, SharedKeysInCatalogueOrderOnBothRows) {
    // revert comes after new_file in the file group, so Ctrl+W is first.
    ShortcutsFixture f(withKeys({{"revert", {"ctrl+s"}}, {"new_file", {"ctrl+w"}}}));
    std::vector<std::string> shared;
    for (const AppKey& k : conflictKeys(*f.t->keys))
        shared.push_back(settingsText(k));
    // The overrides name revert first, yet the result follows the catalogue.
    EXPECT_EQ(shared, (std::vector<std::string>{"ctrl+w", "ctrl+s"}));
    EXPECT_FALSE(f.h->findByText(Messages().SettingsShortcutsConflicts(2)).empty());
    // Both rows of a shared key draw its chip with the warning.
    EXPECT_NE(f.h->find(ui::Key("key chip") / "save" / "ctrl+s"), nullptr);
    EXPECT_NE(f.h->find(ui::Key("key chip") / "revert" / "ctrl+s"), nullptr);

    f.prefs().conflicts = true;
    f.redraw();
    EXPECT_NE(f.h->find(ui::Key("shared key") / "ctrl+s"), nullptr);
    // The conflict view draws no groups at all, so a missing Edit group shows that the list was
    // replaced.
    EXPECT_EQ(f.h->find(ui::Key("shortcut group") / "Edit"), nullptr);
    // Typing in the search field returns to the list.
    f.h->click(ui::Key("shortcuts search"));
    // One letter is enough: the bar sees the field change and clears the flag.
    f.h->type("x");
    f.redraw();
    EXPECT_FALSE(f.prefs().conflicts);
}

TEST(ShortcutsPage, ResolvingTheLastConflictRemovesTheBanner) {
    ShortcutsFixture f(withKeys({{"revert", {"ctrl+s"}}}));
    f.prefs().conflicts = true;
    f.redraw();
    const std::string banner = Messages().SettingsShortcutsConflicts(1);
    EXPECT_FALSE(f.h->findByText(banner).empty());
    // With revert's only key gone, ctrl+s belongs to save alone and is no longer shared.
    setKeys(*f.t, "revert", std::vector<AppKey>{});
    f.redraw();
    EXPECT_TRUE(f.h->findByText(banner).empty());
    // setKeys does not touch the prefs here; the bar clears the flag during the redraw when it
    // counts no shared keys.
    EXPECT_FALSE(f.prefs().conflicts);
    EXPECT_NE(f.h->find(ui::Key("shortcut group") / "File"), nullptr);
}

TEST(ShortcutsPage, SearchTrimsFoldsCaseAndEndsARecordingItHides) {
    ShortcutsFixture f;
    // Spaces at both ends and mixed case: the query has to be reduced to "save all" to match.
    f.prefs().query = "  SAVE all ";
    f.redraw();
    EXPECT_NE(f.h->find(ui::Key("shortcut row") / "save_all" / ""), nullptr);
    EXPECT_EQ(f.h->find(ui::Key("shortcut row") / "new_file" / ""), nullptr);

    // The filter has to go first, as save's row must be drawn to carry a recorder.
    f.prefs().query = "";
    f.redraw();
    f.recordKeys("save");
    EXPECT_EQ(f.rec().id, "save");
    f.prefs().query = "no command is called this";
    f.redraw();
    // No row was drawn for save, so building the body ended its recording.
    EXPECT_TRUE(f.rec().id.empty());
    EXPECT_FALSE(f.h->findByText(Messages().SettingsShortcutsNone()).empty());
}

TEST(ShortcutsPage, EnglishWordsFindCommandsInAChineseInterface) {
    ShortcutsFixture f;
    f.h->window().setLocale("zh-Hans");
    // An English name typed into a Chinese interface; the row found still shows its Chinese name.
    f.prefs().query = "Save All";
    f.redraw();
    const Messages zh("zh-Hans");
    EXPECT_FALSE(f.h->findByText(zh.MenuSaveAll()).empty());
    EXPECT_EQ(f.h->find(ui::Key("shortcut row") / "new_file" / ""), nullptr);
}

TEST(ShortcutsPage, RemovingAnOnlyKeyThenRestoringIt) {
    ShortcutsFixture f;
    EXPECT_EQ(f.keys("close_window").size(), 1u);
    const ui::Key row = ui::Key("shortcut row") / "close_window" / "";
    f.reveal(row);
    // A row shows its restore button only while hovered, so the pointer is put there before the
    // clicks.
    f.h->move(ui::centerOf(f.h->rect(row)));
    f.redraw();
    // Read before the removal, while the list still has a front element; it serves later as the
    // expected default.
    const std::string chip = settingsText(f.t->keys->keys.at("close_window")->front());
    f.h->click(ui::Key("key chip") / "close_window" / chip / "remove");
    f.redraw();
    EXPECT_TRUE(f.keys("close_window").empty());
    // An override with an empty list means the command has no key, which differs from having no
    // override.
    EXPECT_EQ(f.t->set->Keys, (std::vector<KeyChange>{{"close_window", {}}}));
    EXPECT_FALSE(f.h->findByText(Messages().SettingsShortcutModified()).empty());
    f.h->click(row / "restore");
    f.redraw();
    EXPECT_EQ(f.keys("close_window"), std::vector<std::string>{chip});
    // Restoring drops the override instead of storing the default as a new one.
    EXPECT_TRUE(f.t->set->Keys.empty());
    EXPECT_TRUE(f.h->findByText(Messages().SettingsShortcutModified()).empty());
}

TEST(ShortcutsPage, RestoreAllAsksAndWritesOnce) {
    ShortcutsFixture f;
    const std::string label = Messages().SettingsShortcutsResetAll();
    // Without overrides the button is inert.
    f.h->click(ui::Key("settings button") / label);
    f.redraw();
    EXPECT_FALSE(f.view->messageBoxes().showing());

    setKeys(*f.t, "save", std::vector<AppKey>{});
    // Two overrides, so that a single write later shows the reset is not done command by command.
    setKeys(*f.t, "close", std::vector<AppKey>{});
    f.redraw();
    // The two setKeys calls above may have counted already, so the counters start again here.
    f.writes = f.menus = 0;
    f.h->click(ui::Key("settings button") / label);
    f.redraw();
    ASSERT_TRUE(f.view->messageBoxes().showing());
    // Button 1 is Cancel: both overrides stay and nothing is written.
    f.view->messageBoxes().answer(1);
    f.redraw();
    EXPECT_EQ(f.t->set->Keys.size(), 2u);
    EXPECT_EQ(f.writes, 0);

    f.h->click(ui::Key("settings button") / label);
    f.redraw();
    f.view->messageBoxes().answer(0);
    f.redraw();
    EXPECT_TRUE(f.t->set->Keys.empty());
    EXPECT_EQ(f.writes, 1);
    EXPECT_EQ(f.menus, 1);
    EXPECT_FALSE(f.keys("save").empty());
}

TEST(ShortcutsPage, RecordingKeepsTheWindowsKeysAway) {
    ShortcutsFixture f;
    EXPECT_FALSE(recordingKeys(f.prefs()));
    f.recordKeys("new_file");
    EXPECT_TRUE(recordingKeys(f.prefs()));
    // Ctrl+W belongs to close: the recorder holds it, nothing closes.
    const size_t groups = f.a->groups.size();
    f.h->key(keys::W, mods::Ctrl);
    f.redraw();
    EXPECT_EQ(f.a->groups.size(), groups);
    // Ctrl+W is held as pending rather than stored, because close already lists it.
    EXPECT_EQ(f.rec().pending.key, keys::W);
    EXPECT_TRUE(f.prefs().open);
    // Escape ends the recording, not the dialog.
    f.h->key(keys::Escape);
    f.redraw();
    EXPECT_TRUE(f.rec().id.empty());
    EXPECT_TRUE(f.prefs().open);
    EXPECT_FALSE(recordingKeys(f.prefs()));
}

}  // namespace
}  // namespace tolva::app::testing
