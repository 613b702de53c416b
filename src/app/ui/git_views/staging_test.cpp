/*
 * Runs staging, unstaging and discarding against repositories created in the fixture's folder,
 * with a recording host in place of the window. A test writes files, reads the status into the
 * tab, acts through a function, a menu entry or simulated input, and then compares the index, the
 * files on disk or the host's log. When a later step depends on the new status, the test calls
 * readTab again, and tests that draw the tab also rebuild the window and draw a frame. Discard
 * tests that reach the trash point it into the fixture's folder first.
 */
#include "app/ui/git_views/staging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/git_views/changes_slots.h"
#include "app/ui/git_views/staging_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;
namespace fs = std::filesystem;

class StagingTest : public testing::StagingFixture {
protected:
    // Conflicts on c.txt (a merge stopped), s.txt staged, u.txt modified.
    void conflictedRepo() {
        write("r/c.txt", "base\n");
        write("r/s.txt", "s\n");
        write("r/u.txt", "u\n");
        commitAll(repo, "base");
        // Both branches change the only line of c.txt away from "base", so git cannot merge it by
        // itself.
        git(repo, {"checkout", "-q", "-b", "side"});
        write("r/c.txt", "side\n");
        commitAll(repo, "side");
        git(repo, {"checkout", "-q", "main"});
        write("r/c.txt", "main\n");
        commitAll(repo, "main");
        // The merge has to fail, since the tests that call this need a conflict row.
        ASSERT_FALSE(gitWith(repo, {}, {"merge", "-q", "side"}).has_value());
        // These edits wait until the merge has stopped: git refuses to start a merge while the
        // index holds staged changes.
        write("r/s.txt", "s2\n");
        git(repo, {"add", "--", "s.txt"});
        write("r/u.txt", "u2\n");
        readTab();
    }

    // The Changes tab over `panelEnv` with the window's slots filled, drawn
    // once.
    ui::Harness& showTab() {
        panelEnv.tab = &tab_;
        panelEnv.treeView = &tree_;
        // The slots are filled again on each build, before the view reads them. The harness is a
        // member so that the returned reference stays valid after this call.
        harness_ = std::make_unique<ui::Harness>(
            [this](ui::Context& c) {
                fillChangesSlots(panelEnv, panel(), {});
                return changesView(c, *changes, panelEnv);
            },
            ui::Size{320, 600});
        // Rows have no position until a frame is drawn, and the tests look up their rectangles
        // right away.
        harness_->frame();
        return *harness_;
    }

    // Makes the row of `key` the current and only selected one.
    void pick(const ChangeKey& key) {
        changes->sel = {key};
        // Reset first, so a key without a row fails the assertion below instead of leaving the
        // former row current. The rows come from the last readTab.
        changes->cur = -1;
        for (size_t i = 0; i < changes->rows.size(); i++)
            if (changes->keyOf(changes->rows[i]) == key) changes->cur = static_cast<int64_t>(i);
        ASSERT_GE(changes->cur, 0) << key.path;
    }

    // A file that cannot be opened reads as an empty string, so tests that care whether a file is
    // gone ask the file system instead.
    std::string readFile(std::string_view name) {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool notified() const {
        return std::ranges::any_of(host->log,
                                   [](const std::string& l) { return l.starts_with("notify"); });
    }

    ChangesEnv panelEnv;

private:
    // The environment points at these two, and the harness draws from it. Declared before the
    // harness, they are destroyed after it.
    GitTab tab_ = GitTab::changes;
    bool tree_ = false;
    std::unique_ptr<ui::Harness> harness_;
};

// Takes a copy, so the caller's list keeps its order and the comparisons do not depend on the
// order git prints.
std::vector<std::string> sortedNames(std::vector<std::string> v) {
    std::ranges::sort(v);
    return v;
}

TEST_F(StagingTest, AwkwardNamesStageAndUnstageAsPlainPaths) {
    write("r/base", "x\n");
    commitAll(repo, "one");
    // The names fail in different ways if mishandled: a newline splits line-based input, "-x"
    // reads as an option, "*" and ":(top)x" as pathspecs, and the last one is not valid UTF-8.
    const std::vector<std::string> names = {"with space", "tab\there", "new\nline", "-x",
                                            "*",          ":(top)x",   "q\"uo'te",  "bad\xff\xfe"};
    for (const std::string& n : names)
        write("r/" + n, n + "\n");
    // Files the names would match as patterns or magic pathspecs.
    write("r/x", "x\n");
    // Read as a pattern, "*" would stage this file and x as well, and the comparison with the
    // eight names would fail.
    write("r/plain", "p\n");
    readTab();
    std::vector<GitChange> picked;
    // Leaves out x and plain, which are also unstaged at this point.
    for (const GitChange& c : listOf(changes->files, Section::Unstaged))
        if (std::ranges::find(names, c.path) != names.end()) picked.push_back(c);
    // Catches a name that the status reading lost or altered, before staging is blamed for it.
    ASSERT_EQ(picked.size(), names.size());

    stageFiles(panel(), picked, false);
    EXPECT_EQ(sortedNames(stagedPaths()), sortedNames(names));
    readTab();
    stageFiles(panel(), listOf(changes->files, Section::Staged), true);
    EXPECT_TRUE(stagedPaths().empty());
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
    stageFiles(panel(), {}, false);  // nothing to do runs nothing
    // One read for the stage and one for the unstage; the empty list added none.
    EXPECT_EQ(std::ranges::count(host->log, "readGit"), 2);
}

TEST_F(StagingTest, AStagedRenameUnstagesWithBothPaths) {
    write("r/old.txt", "text\n");
    commitAll(repo, "one");
    git(repo, {"mv", "--", "old.txt", "new.txt"});
    readTab();
    ASSERT_EQ(listOf(changes->files, Section::Staged),
              (std::vector<GitChange>{{'R', "new.txt", "old.txt"}}));
    stageFiles(panel(), listOf(changes->files, Section::Staged), true);
    // stagedPaths turns rename detection off, so a removal of old.txt left in the index would show
    // up here as a path of its own.
    EXPECT_TRUE(stagedPaths().empty());
}

TEST_F(StagingTest, SpaceStagesOrUnstagesTheChosenOfTheCurrentSection) {
    conflictedRepo();
    ASSERT_EQ(listOf(changes->files, Section::Conflicts).size(), 1u);
    // No current row: nothing.
    changes->cur = -1;
    stageChosen(panel());
    EXPECT_TRUE(host->log.empty());

    // A conflict row stages the conflict the user is on.
    pick({Section::Conflicts, "c.txt"});
    stageChosen(panel());
    readTab();
    EXPECT_TRUE(listOf(changes->files, Section::Conflicts).empty());
    // c.txt still contains the conflict markers, so its staged content differs from HEAD and it is
    // listed beside s.txt.
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "s.txt"}));

    pick({Section::Unstaged, "u.txt"});
    stageChosen(panel());
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "s.txt", "u.txt"}));

    readTab();
    pick({Section::Staged, "s.txt"});
    stageChosen(panel());
    // Only the picked file leaves the index; the other two staged files stay.
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "u.txt"}));
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
}

TEST_F(StagingTest, StageBoxesLabelAndStageWhatTheirRowCovers) {
    conflictedRepo();
    // Two files under one folder, so that a click on the folder's box has to cover more than a
    // single path.
    write("r/d/n1", "1\n");
    write("r/d/n2", "2\n");
    readTab();
    // The "d/" case below needs a folder row, which the tree layout provides.
    bool tree = true;
    GitTab tab = GitTab::changes;
    ChangesEnv env;
    env.tab = &tab;
    env.treeView = &tree;
    // Only this slot is filled, so the boxes are tested without the rest of the window's wiring.
    env.stageBox = [this](ui::Context& c, const StageScope& s) { return stageBox(c, panel(), s); };
    ui::Harness h([&](ui::Context& c) { return changesView(c, *changes, env); }, {320, 600});
    h.frame();
    // Builds the key the same way stageBox does: the section, then the path, which is empty for a
    // header.
    const auto box = [&](Section sec, std::string_view path) {
        return h.find(ui::Key("stageBox") / ui::Key(static_cast<int>(sec)) / ui::Key(path));
    };
    struct Case {
        Section sec;
        std::string path;
        const char* label;  // none: no box
    };
    const Case cases[] = {
        {Section::Conflicts, "", nullptr},     {Section::Conflicts, "c.txt", "Stage"},
        {Section::Staged, "", "Unstage All"},  {Section::Staged, "s.txt", "Unstage"},
        {Section::Unstaged, "", "Stage All"},  {Section::Unstaged, "d/", "Stage"},
        {Section::Unstaged, "u.txt", "Stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ui::Node* n = box(c.sec, c.path);
        if (!c.label) {
            EXPECT_EQ(n, nullptr);
            continue;
        }
        ASSERT_TRUE(n && n->access);
        EXPECT_EQ(n->access->label, c.label);
        EXPECT_EQ((n->access->states & ui::states::Checked) != 0, c.sec == Section::Staged);
    }

    h.click(ui::Key("stageBox") / ui::Key(static_cast<int>(Section::Unstaged)) / ui::Key("d/"));
    // d/n1 and d/n2 joined the index while u.txt, in the same section but outside the folder, did
    // not.
    EXPECT_EQ(sortedNames(stagedPaths()),
              (std::vector<std::string>{"c.txt", "d/n1", "d/n2", "s.txt"}));
    h.click(ui::Key("stageBox") / ui::Key(static_cast<int>(Section::Conflicts)) / ui::Key("c.txt"));
    readTab();
    EXPECT_TRUE(listOf(changes->files, Section::Conflicts).empty());
    // The tab's data changed behind the drawn view, so the view is built and drawn again before
    // the next click looks for its box.
    h.window().rebuild();
    h.frame();
    // The empty path stands for the whole section, so one click unstages all four files, the
    // resolved c.txt included.
    h.click(ui::Key("stageBox") / ui::Key(static_cast<int>(Section::Staged)) / ui::Key(""));
    EXPECT_TRUE(stagedPaths().empty());
}

TEST_F(StagingTest, TheMenuFollowsTheSelection) {
    conflictedRepo();
    struct Case {
        const char* name;
        std::set<ChangeKey> sel;
        bool stage, unstage;
    };
    // A conflict belongs to neither list the menu builds, so selecting only c.txt disables the
    // same entries as selecting nothing.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a conflict", {{Section::Conflicts, "c.txt"}}, false, false},
        {"unstaged", {{Section::Unstaged, "u.txt"}}, true, false},
        {"both", {{Section::Unstaged, "u.txt"}, {Section::Staged, "s.txt"}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes->sel = c.sel;
        widgets::Menu menu;
        changeMenu(menu, panel());
        auto& e = menu.entries();
        // The separator counts as an entry, which puts Discard Changes at index 3.
        ASSERT_EQ(e.size(), 4u);
        EXPECT_EQ(e[0].label, "Stage");
        EXPECT_EQ(e[1].label, "Unstage");
        EXPECT_TRUE(e[2].separator);
        EXPECT_EQ(e[3].label, "Discard Changes");
        EXPECT_EQ(e[0].enabled, c.stage);
        EXPECT_EQ(e[1].enabled, c.unstage);
        // Discarding works on unstaged changes only, so it is enabled together with Stage.
        EXPECT_EQ(e[3].enabled, c.stage);
    }
    // The entries act on the selection the menu was opened with.
    widgets::Menu menu;
    // The selection is still the last case's, u.txt and s.txt, when this menu is built. It is
    // cleared before an entry runs.
    changeMenu(menu, panel());
    changes->sel.clear();
    menu.entries()[1].action();
    // s.txt is unstaged although nothing is selected any more. c.txt remains because an unmerged
    // path also differs from HEAD.
    EXPECT_EQ(stagedPaths(), std::vector<std::string>{"c.txt"});
    menu.entries()[0].action();
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "u.txt"}));
    menu.entries()[3].action();
    // The entry only opens the question; no answer is given here, so u.txt is not touched.
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].message, "Discard the changes to 1 file?");
}

TEST_F(StagingTest, TheFilledSlotsStageBySpaceAndByTheRowMenu) {
    conflictedRepo();
    ui::Harness& h = showTab();
    EXPECT_NE(h.find(ui::Key("commit")), nullptr);
    // The number in the key is the section: 2 for the unstaged rows, 1 for the staged ones.
    const ui::Rect u = h.rect(ui::Key("changes") / ui::Key(2) / ui::Key("u.txt"));
    // A row with no width was not drawn, and a click at its centre would prove nothing.
    ASSERT_GT(u.w, 0);
    h.click(ui::centerOf(u));
    // The click made u.txt the current and selected row, which is what Space acts on.
    h.key(ui::keys::Space);
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "s.txt", "u.txt"}));

    readTab();
    h.window().rebuild();
    h.frame();
    const ui::Rect s = h.rect(ui::Key("changes") / ui::Key(1) / ui::Key("s.txt"));
    ASSERT_GT(s.w, 0);
    h.click(ui::centerOf(s));
    // The primary click before this one selected s.txt, so the menu opens inside the selection.
    h.click(ui::centerOf(s), ui::buttons::Secondary);
    h.frame();
    EXPECT_EQ(h.findByText("Discard Changes").size(), 1u);
    h.key(ui::keys::U);  // the mnemonic of Unstage
    h.frame();
    EXPECT_TRUE(h.findByText("Discard Changes").empty());
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "u.txt"}));
}

// A secondary click on a row outside the selection makes that row the
// selection before its menu is built; inside the selection it keeps it. The
// row the menu is for is outlined while the menu is open.
TEST_F(StagingTest, TheRowMenuActsOnTheRowItOpensOn) {
    conflictedRepo();
    std::vector<std::string> shown;
    // Records each view the tab asks for, so the test can tell a click that shows a diff from one
    // that only opens a menu.
    panelEnv.showCommit = [&](const std::string&, std::string_view hash, const std::string& path) {
        shown.push_back(std::string(hash) + " " + path);
    };
    ui::Harness& h = showTab();
    const ui::Key s = ui::Key("changes") / ui::Key(1) / ui::Key("s.txt");
    const ui::Key u = ui::Key("changes") / ui::Key(2) / ui::Key("u.txt");
    const auto outlined = [&](ui::Key k) {
        const ui::Node* n = h.find(k);
        return n && n->borderWidth.top > 0;
    };
    const auto enabled = [&](std::string_view label) {
        for (const ui::Node* n : h.findByRole(ui::Role::MenuItem))
            if (n->access && n->access->label == label)
                return !(n->access->states & ui::states::Disabled);
        // A missing entry is reported as a failure of its own; the false returned alone would
        // satisfy an EXPECT_FALSE.
        ADD_FAILURE() << "no menu entry " << label;
        return false;
    };
    h.click(s);
    // s.txt is selected and the click lands on u.txt, outside that selection.
    h.click(u, ui::buttons::Secondary);
    h.frame();
    EXPECT_EQ(changes->sel, (std::set<ChangeKey>{{Section::Unstaged, "u.txt"}}));
    EXPECT_TRUE(enabled("Stage"));
    EXPECT_FALSE(enabled("Unstage")) << "s.txt left the selection";
    EXPECT_TRUE(outlined(u));
    EXPECT_FALSE(outlined(s));
    EXPECT_EQ(shown, std::vector<std::string>{"staged s.txt"}) << "a menu opens no view";
    h.key(ui::keys::S);  // the mnemonic of Stage
    h.frame();
    EXPECT_FALSE(outlined(u)) << "the menu closed";
    EXPECT_EQ(sortedNames(stagedPaths()), (std::vector<std::string>{"c.txt", "s.txt", "u.txt"}));
    h.click(u);
    // The secondary click changed the current row without showing it, so this primary click still
    // has a view to open.
    EXPECT_EQ(shown, (std::vector<std::string>{"staged s.txt", "unstaged u.txt"}))
        << "a click shows the row the menu made current";

    readTab();
    h.window().rebuild();
    h.frame();
    // u.txt has been staged since, so its row now sits under section 1 and needs a new key.
    const ui::Key staged = ui::Key("changes") / ui::Key(1) / ui::Key("u.txt");
    h.click(s);
    // The modifier adds the row to the selection instead of replacing it.
    h.click(staged, ui::buttons::Primary, 1, ui::mods::Primary);
    h.click(staged, ui::buttons::Secondary);
    h.frame();
    EXPECT_EQ(changes->sel.size(), 2u) << "a click inside the selection keeps it";
    h.key(ui::keys::U);  // the mnemonic of Unstage
    // Both selected files were unstaged by one key press; the unmerged c.txt is still listed.
    EXPECT_EQ(stagedPaths(), std::vector<std::string>{"c.txt"});
}

TEST_F(StagingTest, DiscardRestoresTrackedFilesAndTrashesNewOnes) {
    // Sends the trash into the fixture's folder, where its contents can be checked and the user's
    // own trash is left alone.
    setVariable("XDG_DATA_HOME", path("data"));
    write("r/m.txt", "one\n");
    commitAll(repo, "one");
    write("r/m.txt", "two\n");
    write("r/new file.txt", "new\n");
    readTab();
    const std::vector<GitChange> both = listOf(changes->files, Section::Unstaged);
    // The cases below count on the order: m.txt is the first entry, the new file the second.
    ASSERT_EQ(both.size(), 2u);

    // The detail names what is lost and where new files go; Cancel keeps all.
    const std::string lost = "Changes that aren't staged can't be recovered.";
    const std::string trash = "New files move to the Trash.";
    struct Case {
        std::vector<GitChange> list;
        std::string message, detail;
    };
    // The files of the third case do not exist. They serve only for the wording, as this loop
    // answers each box with Cancel.
    const Case cases[] = {
        {{both[0]}, "Discard the changes to 1 file?", lost},
        {{both[1]}, "Discard the changes to 1 file?", trash},
        {{{'A', "n", ""}, {'D', "g", ""}}, "Discard the changes to 2 files?", lost + " " + trash},
    };
    for (const Case& c : cases) {
        confirmDiscard(panel(), c.list);
        EXPECT_EQ(host->boxes.back().message, c.message);
        EXPECT_EQ(host->boxes.back().detail, c.detail);
        // Button 1 is Cancel; the answer 0 further down is Discard.
        host->answers.back()(1);
    }
    EXPECT_EQ(readFile("r/m.txt"), "two\n");
    EXPECT_TRUE(host->log.empty());

    confirmDiscard(panel(), both);
    EXPECT_EQ(host->boxes.back().detail, lost + " " + trash);
    host->answers.back()(0);
    // The fixture's host runs background work at once, so the result can be checked right after
    // the answer.
    EXPECT_EQ(readFile("r/m.txt"), "one\n");
    EXPECT_FALSE(fs::exists(path("r/new file.txt")));
    EXPECT_EQ(readFile("data/Trash/files/new file.txt"), "new\n");
    EXPECT_TRUE(fs::exists(path("data/Trash/info/new file.txt.trashinfo")));
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
}

TEST_F(StagingTest, ATrashFailureStopsTheMovesAndStillRestores) {
    // A trash that cannot be made (a file where its folder goes), which even
    // a privileged user cannot write into.
    setVariable("XDG_DATA_HOME", path("data"));
    write("data/Trash", "not a folder");
    write("r/m.txt", "one\n");
    commitAll(repo, "one");
    write("r/m.txt", "two\n");
    write("r/a.txt", "a\n");
    write("r/b.txt", "b\n");
    readTab();
    discardFiles(panel(), repo, listOf(changes->files, Section::Unstaged));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_TRUE(host->boxes[0].failure);
    // a.txt is tried first and refused, so b.txt is never tried and no second box appears.
    EXPECT_EQ(host->boxes[0].message, "Unable to delete a.txt");
    EXPECT_FALSE(host->boxes[0].detail.empty());
    EXPECT_EQ(readFile("r/a.txt"), "a\n");
    EXPECT_EQ(readFile("r/b.txt"), "b\n");
    // The tracked file goes back to its index content although the trash step failed.
    EXPECT_EQ(readFile("r/m.txt"), "one\n");
    // The refresh comes once, from the restore run; the discard adds none of its own after it.
    EXPECT_EQ(host->log,
              (std::vector<std::string>{"refreshFolders", "reloadChangedAll", "readGit"}));
}

TEST_F(StagingTest, AnIntentToAddFileIsUnaddedThenTrashed) {
    setVariable("XDG_DATA_HOME", path("data"));
    write("r/base", "x\n");
    commitAll(repo, "one");
    write("r/n.txt", "new\n");
    // With -N only the path is recorded in the index, without content, so the file counts as an
    // unstaged addition.
    git(repo, {"add", "-N", "--", "n.txt"});
    readTab();
    ASSERT_EQ(listOf(changes->files, Section::Unstaged),
              (std::vector<GitChange>{{'A', "n.txt", ""}}));
    discardFiles(panel(), repo, listOf(changes->files, Section::Unstaged));
    // Empty output shows that the index entry is gone as well, not just the file on disk.
    EXPECT_EQ(git(repo, {"ls-files", "--", "n.txt"}), "");
    EXPECT_FALSE(fs::exists(path("r/n.txt")));
    EXPECT_EQ(readFile("data/Trash/files/n.txt"), "new\n");
    // Nothing to restore: the tree and the repository state only.
    EXPECT_EQ(host->log, (std::vector<std::string>{"refreshFolders", "readGit"}));
}

}  // namespace
}  // namespace tolva::app::git
