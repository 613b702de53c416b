/*
 * Runs the panel in a UI harness over a hand-filled `Changes`, with no git behind it. The fixture
 * draws the tab switcher above the list, and the callbacks in `env` write to its counters and log,
 * so a test clicks or presses keys and then reads the selection, the log or the drawn colours.
 * Rows exist only after a frame, so data goes in through `set`, which rebuilds and draws before it
 * returns. The last test calls `showChange` directly, without a window.
 */
#include "app/ui/git_views/changes_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/display_list.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

// Takes the list by value so the paths can be moved out of it; the third field of each change
// stays empty.
std::vector<GitChange> changesOf(std::vector<std::pair<char, std::string>> list) {
    std::vector<GitChange> out;
    for (auto& [status, path] : list)
        out.push_back({status, std::move(path), ""});
    return out;
}

// `h` is declared last because its build callback reads the members above it: they are constructed
// before it and destroyed after it. The callbacks hold `this`, so a fixture must stay where it was
// made.
struct PanelFixture {
    Changes changes;
    GitTab tab = GitTab::changes;
    bool tree = false;
    int saves = 0, stages = 0;
    std::vector<std::string> log;
    ChangesEnv env;
    ui::Harness h;

    PanelFixture()
        : h(
              [this](ui::Context& c) {
                  return ui::column()
                      .grow()
                      .child(gitTabs(c, changes, env))
                      .child(changesView(c, changes, env));
              },
              {320, 600}) {
        env.chrome = {ui::Color::rgb(0xF0F0F0), ui::Color::rgb(0xE0E0E0), ui::Color::rgb(0xD0D0D0),
                      ui::Color::rgb(0xFAFAFA), ui::Color::rgb(0xFFFFFF), ui::Color::rgb(0x202020),
                      ui::Color::rgb(0x707070)};
        env.accent = ui::Color::rgb(0x2F6FEB);
        env.added = ui::Color::rgb(0x00AA00);
        env.deleted = ui::Color::rgb(0xAA0000);
        env.modified = ui::Color::rgb(0x0000AA);
        env.tab = &tab;
        env.treeView = &tree;
        env.saveSettings = [this] { saves++; };
        env.stageChosen = [this] { stages++; };
        env.openFile = [this](std::string path) { log.push_back("open " + path); };
        env.showCommit = [this](const std::string& root, std::string_view hash,
                                const std::string& path) {
            log.push_back(std::string(hash) + " " + root + " " + path);
        };
        changes.root = "/repo";
    }

    // Replaces one section and leaves the others, so a test can fill several by calling it in
    // turn. `dataGen` goes up together with the data.
    void set(Section sec, std::vector<std::pair<char, std::string>> list) {
        listOf(changes.files, sec) = changesOf(std::move(list));
        changes.dataGen++;
        h.window().rebuild();
        h.frame();
    }

    // Follows the row's key: "changes", the section's number, then the path. A folder's path keeps
    // its final slash, as in "a/". The tests read a width of 0 as "no such row".
    ui::Rect rowRect(Section sec, std::string_view path) const {
        return h.rect(ui::Key("changes") / ui::Key(static_cast<int>(sec)) / ui::Key(path));
    }

    // Returns false for a row that is not laid out, so ASSERT_TRUE stops the test there instead of
    // clicking at a meaningless point.
    bool clickRow(Section sec, std::string_view path, ui::Mods m = ui::mods::None) {
        const ui::Rect r = rowRect(sec, path);
        if (r.w <= 0) return false;
        h.click(ui::centerOf(r), ui::buttons::Primary, 1, m);
        return true;
    }

    // The colour of the first text drawn as `text`; unset when none is.
    ui::Color colorOf(std::string_view text) const {
        // Compares whole texts: "src" does not find "src/a.cpp".
        const ui::DisplayList& list = h.displayList();
        for (const ui::DrawOp& op : list.ops())
            if (const auto* t = std::get_if<ui::DrawText>(&op); t && list.textOf(*t) == text)
                return t->color;
        return {};
    }
};

TEST(ChangesPanel, ShowsNoChangesUntilThereAreSome) {
    PanelFixture f;
    f.h.frame();
    EXPECT_EQ(f.h.findByText("No Changes").size(), 1u);
    // Space does nothing without a list.
    f.h.key(ui::keys::Space);
    EXPECT_EQ(f.stages, 0);

    f.set(Section::Unstaged, {{'M', "src/a.cpp"}, {'?', "notes.txt"}});
    EXPECT_TRUE(f.h.findByText("No Changes").empty());
    EXPECT_EQ(f.h.findByText("Unstaged").size(), 1u);
    // The flat form shows a file's folder beside its name; a top-level file none.
    EXPECT_EQ(f.h.findByText("a.cpp").size(), 1u);
    EXPECT_EQ(f.h.findByText("src").size(), 1u);
    // An untracked file takes the colour of added text.
    EXPECT_EQ(f.colorOf("?"), f.env.added);
    EXPECT_EQ(f.colorOf("M"), f.env.modified);
    EXPECT_EQ(f.colorOf("Unstaged"), f.env.chrome.muted);
}

TEST(ChangesPanel, ClicksSelectByTheListRulesAndShowTheCurrentRow) {
    PanelFixture f;
    f.set(Section::Staged, {{'A', "a"}, {'M', "b"}, {'D', "c"}, {'M', "d"}});
    // The staged rows stay, since `set` touches only the section it is given.
    f.set(Section::Conflicts, {{'U', "x/u"}});
    ASSERT_TRUE(f.clickRow(Section::Staged, "b"));
    EXPECT_EQ(f.changes.sel, (std::set<ChangeKey>{{Section::Staged, "b"}}));
    ASSERT_TRUE(f.clickRow(Section::Staged, "d", ui::mods::Shift));
    // Shift extends from the anchor b to d, which takes in c: three rows. The next click toggles c
    // off again and leaves b and d.
    EXPECT_EQ(f.changes.sel.size(), 3u);
    ASSERT_TRUE(f.clickRow(Section::Staged, "c", ui::mods::Primary));
    EXPECT_EQ(f.changes.chosen(Section::Staged), changesOf({{'M', "b"}, {'M', "d"}}));
    ASSERT_TRUE(f.clickRow(Section::Conflicts, "x/u"));
    EXPECT_EQ(f.changes.sel, (std::set<ChangeKey>{{Section::Conflicts, "x/u"}}));
    // Each click shows its row, even the one that took c out of the selection. The conflict opens
    // as a document, by its path joined to the root.
    EXPECT_EQ(f.log, (std::vector<std::string>{"staged /repo b", "staged /repo d", "staged /repo c",
                                               "open /repo/x/u"}));
}

TEST(ChangesPanel, KeysActOnlyWithTheFocus) {
    PanelFixture f;
    // Set before the rows are first laid out, so the first frame already has the folders.
    f.tree = true;
    f.set(Section::Unstaged, {{'M', "a/b/x"}, {'M', "a/c"}});
    ASSERT_TRUE(f.rowRect(Section::Unstaged, "a/b/x").w > 0);
    // Without the focus the list hears nothing.
    f.h.key(ui::keys::Space);
    EXPECT_EQ(f.stages, 0);

    // The click gives the list the focus as well as the selection, which the keys below need.
    ASSERT_TRUE(f.clickRow(Section::Unstaged, "a/b/x"));
    f.h.key(ui::keys::Space);
    EXPECT_EQ(f.stages, 1);
    // Up to the folder a/b, Left collapses it, Right opens it again.
    f.h.key(ui::keys::Up);
    ASSERT_EQ(f.changes.keyOf(f.changes.rows[static_cast<size_t>(f.changes.cur)]),
              (ChangeKey{Section::Unstaged, "a/b/"}));
    f.h.key(ui::keys::Left);
    EXPECT_TRUE(f.changes.isClosed({Section::Unstaged, "a/b/"}));
    // A collapsed folder's files get no rows at all, so the lookup finds nothing.
    EXPECT_EQ(f.rowRect(Section::Unstaged, "a/b/x").w, 0);
    f.h.key(ui::keys::Left);  // already closed: nothing
    EXPECT_TRUE(f.changes.isClosed({Section::Unstaged, "a/b/"}));
    f.h.key(ui::keys::Right);
    EXPECT_FALSE(f.changes.isClosed({Section::Unstaged, "a/b/"}));
    EXPECT_GT(f.rowRect(Section::Unstaged, "a/b/x").w, 0);
    // Modifiers other than Shift leave the keys alone.
    f.h.key(ui::keys::Space, ui::mods::Primary);
    EXPECT_EQ(f.stages, 1);
}

TEST(ChangesPanel, AClickOnAFolderTogglesIt) {
    PanelFixture f;
    f.tree = true;
    f.set(Section::Staged, {{'M', "a/x"}, {'M', "b"}});
    // The same click that selects a folder row also flips it, so two clicks bring it back to open.
    ASSERT_TRUE(f.clickRow(Section::Staged, "a/"));
    EXPECT_TRUE(f.changes.isClosed({Section::Staged, "a/"}));
    EXPECT_EQ(f.rowRect(Section::Staged, "a/x").w, 0);
    ASSERT_TRUE(f.clickRow(Section::Staged, "a/"));
    EXPECT_FALSE(f.changes.isClosed({Section::Staged, "a/"}));
    // Folder rows show no status letter and open nothing.
    EXPECT_EQ(f.log, std::vector<std::string>{});
}

TEST(ChangesPanel, EmphasizedRowsTakeTheAccentText) {
    PanelFixture f;
    f.set(Section::Unstaged, {{'D', "dir/gone"}});
    // Read from the window's theme, not from `env`: emphasized text takes this colour whatever the
    // status letter's own colour is.
    const ui::Color text = f.h.window().theme().textOnAccent;
    EXPECT_EQ(f.colorOf("D"), f.env.deleted);
    ASSERT_TRUE(f.clickRow(Section::Unstaged, "dir/gone"));
    EXPECT_EQ(f.colorOf("gone"), text);
    EXPECT_EQ(f.colorOf("D"), text);
    // The folder beside the name stays fainter than the name, at 80 percent of the same colour.
    EXPECT_EQ(f.colorOf("dir"), ui::withAlpha(text, 0.8f));
}

TEST(ChangesPanel, TheTreeButtonFlipsTheSettingClearsTheSelectionAndSaves) {
    PanelFixture f;
    f.set(Section::Unstaged, {{'M', "a/x"}});
    ASSERT_TRUE(f.clickRow(Section::Unstaged, "a/x"));
    ASSERT_FALSE(f.changes.sel.empty());
    f.h.click(ui::Key("View as Tree"));
    EXPECT_TRUE(f.tree);
    EXPECT_TRUE(f.changes.sel.empty());
    EXPECT_EQ(f.saves, 1);
    // The same file now lies under a folder row, which the flat form did not have.
    EXPECT_GT(f.rowRect(Section::Unstaged, "a/").w, 0);
    // On the History tab the button is gone.
    f.h.click(ui::Key("gitTabs") / ui::Key(size_t{1}));
    EXPECT_EQ(f.tab, GitTab::history);
    EXPECT_EQ(f.h.find(ui::Key("View as Tree")), nullptr);
}

TEST(ChangesPanel, AStaleRowShowsNothing) {
    Changes ch;
    ChangesEnv env;
    int shown = 0;
    env.showCommit = [&](const std::string&, std::string_view, const std::string&) { shown++; };
    listOf(ch.files, Section::Unstaged) = changesOf({{'M', "a"}});
    ch.layRows(false);
    // Row 0 is the section's header, so row 1 is the file. The row is copied and its list then
    // emptied without laying the rows again, which leaves it pointing at a change that is gone.
    const ChangeRow stale = ch.rows[1];
    listOf(ch.files, Section::Unstaged).clear();
    showChange(ch, env, stale);
    showChange(ch, env, ch.rows[0]);  // a header
    EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace tolva::app::git
