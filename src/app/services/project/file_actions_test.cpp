/*
 * Runs the project item actions on real files in a temporary directory, with fake slots that
 * record errors, questions and opened files in place of the user interface. A test sets up files,
 * documents and project folders, calls an action, answers a recorded question by button index if
 * there is one, and then checks disk, windows and tree refreshes together. The trash tests add a
 * private data directory, so that deleted files can be looked for there.
 */
#include "app/services/project/file_actions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/project/file_ops.h"
#include "app/services/project/project_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::app::project {
namespace {

using fake::exists;
using fake::readAll;
using Host = fake::Host;

// Shared setup: a workspace with one window `ws.w`, recording slots and a temporary directory.
class FileActionsTest : public ::testing::Test {
protected:
    app::fake::Workspace ws;
    // Built from ws.services, so it has to be declared after ws.
    fake::RecordingSlots slots{*ws.services};
    fake::TempDir dir;

    Host& host(App& a) { return slots.host(a); }
    // A document of the file `rel` (written when missing), modified when asked.
    std::shared_ptr<Doc> doc(App& a, const std::string& rel, bool dirty = false) {
        // An existing file is reused, so two windows can each have a document of the same path.
        const std::string path = exists(dir.at(rel)) ? dir.at(rel) : dir.write(rel, "text\n");
        auto d = a.addDoc(newDoc(path, "text\n"));
        if (dirty) d->state.Document->Set("changed\n");
        return d;
    }
    // False once the window has let go of the document, even though the test's own pointer keeps
    // it alive.
    bool holds(App& a, const std::shared_ptr<Doc>& d) { return a.groupOf(d.get()) != nullptr; }
    // Counts the "marks" entries of the host's log, which the tests take as one for each tree
    // refresh.
    int refreshes(App& a) {
        const auto& log = host(a).log;
        return int(std::count(log.begin(), log.end(), "marks"));
    }
};

// Covers names that do nothing, names that are refused and one that works. In every row the
// content "A" must end up under the `after` name.
TEST_F(FileActionsTest, RenameTable) {
    struct Case {
        const char* name;
        const char* error;  // empty: none
        const char* after;  // the file's name afterwards
    };
    const Case cases[] = {
        {"", "", "a.txt"},
        {"a.txt", "", "a.txt"},
        {"../x", "Unable to rename a.txt | invalid argument", "a.txt"},
        {"a/b", "Unable to rename a.txt | invalid argument", "a.txt"},
        {".", "Unable to rename a.txt | invalid argument", "a.txt"},
        {"..", "Unable to rename a.txt | invalid argument", "a.txt"},
        {"b.txt", "file already exists", "a.txt"},
        {"c.txt", "", "c.txt"},
    };
    dir.write("b.txt", "B");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slots.errors.clear();
        // Written afresh for each row, because the previous row removed its file at the end.
        const std::string path = dir.write("a.txt", "A");
        renameTo(*ws.w, path, c.name);
        if (*c.error) {
            // Exactly one box, and a substring is enough: the "b.txt" row names only part of its
            // message.
            ASSERT_EQ(slots.errors.size(), 1u);
            EXPECT_NE(slots.errors[0].find(c.error), std::string::npos) << slots.errors[0];
        } else {
            EXPECT_TRUE(slots.errors.empty());
        }
        EXPECT_EQ(readAll(dir.at(c.after)), "A");
        // The rename onto "b.txt" must not have replaced it, and no other row may touch it.
        EXPECT_EQ(readAll(dir.at("b.txt")), "B");
        std::filesystem::remove(dir.at(c.after));
    }
}

TEST_F(FileActionsTest, RenameCarriesDocumentsAndTheirLanguage) {
    auto d = doc(*ws.w, "a.txt");
    auto readme = doc(*ws.w, "readme.md");
    renameTo(*ws.w, d->path, "a.go");
    EXPECT_EQ(d->path, dir.at("a.go"));
    ASSERT_NE(d->state.Document->Language(), nullptr);
    EXPECT_EQ(d->state.Document->Language()->Name, "Go");
    // Differs from the old name only in case; it must count as a change and not be dropped as the
    // same name.
    renameTo(*ws.w, readme->path, "README.md");
    EXPECT_EQ(readme->path, dir.at("README.md"));
    EXPECT_EQ(readAll(dir.at("README.md")), "text\n");
    // Two renames each moved a document, so at least one watch sync is due for each.
    EXPECT_GE(ws.log->docWatchSyncs, 2);
}

// A project folder renamed from window 1: its entry, flags, keys, documents
// and project file move in both windows; window 2 refreshes only when its
// folders or the paths touch it.
TEST_F(FileActionsTest, RenamedAcrossWindows) {
    struct Case {
        const char* name;
        // An empty string stands for the temporary directory itself, which contains both the old
        // and the new path.
        std::vector<std::string> otherFolders;  // relative to dir
        bool otherRefreshes;
    };
    const Case cases[] = {
        {"lists the folder", {"proj"}, true},
        {"holds the old path", {""}, true},
        {"holds the new path", {"dest"}, true},
        {"elsewhere", {"elsewhere"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both trees are cleared because the previous row left "dest/renamed" behind, which would
        // block the rename.
        std::filesystem::remove_all(dir.at("dest"));
        std::filesystem::remove_all(dir.at("proj"));
        dir.mkdir("dest");
        auto w2 = ws.tolva->newWindow();
        // Drops the hosts of the previous row, so project state and refresh counts start from
        // nothing.
        slots.hosts.clear();
        const std::string proj = dir.mkdir("proj");
        const std::string moved = dir.at("dest/renamed");
        auto d = doc(*ws.w, "proj/src/a.txt");
        // The same file open in the second window: its path must follow in every row, even where
        // that window's tree isn't refreshed.
        auto other = doc(*w2, "proj/src/a.txt");

        Project& p = host(*ws.w).proj;
        p.folders = {proj, dir.at("elsewhere")};
        p.path = proj + "/p.rivoruv-project";
        p.folderMeta[proj] = {{"name", "\"P\""}};
        p.open[proj + "/src"] = std::make_shared<bool>(true);
        Project& q = host(*w2).proj;
        for (const auto& f : c.otherFolders)
            q.folders.push_back(f.empty() ? dir.path : dir.at(f));
        // Set so that the moved document has to turn on reloadAll, which is checked below.
        w2->reloading = true;

        // renamed only carries the change through the windows; the disk rename is done here first,
        // as renameTo and transfer do.
        ASSERT_TRUE(renameNew(proj, moved));
        renamed(*ws.w, proj, moved);

        EXPECT_EQ(p.folders, (std::vector<std::string>{moved, dir.at("elsewhere")}));
        EXPECT_EQ(p.path, moved + "/p.rivoruv-project");
        EXPECT_EQ(p.folderMeta.at(moved).at("name"), "\"P\"");
        ASSERT_TRUE(p.open.contains(moved + "/src"));
        // The flag was true under the old key, so the folder must still be open under the new one.
        EXPECT_TRUE(*p.open.at(moved + "/src"));
        EXPECT_TRUE(p.jump);
        EXPECT_EQ(d->path, moved + "/src/a.txt");
        EXPECT_EQ(other->path, moved + "/src/a.txt");
        EXPECT_TRUE(w2->reloadAll);
        EXPECT_EQ(refreshes(*ws.w), 1);
        EXPECT_EQ(refreshes(*w2), c.otherRefreshes ? 1 : 0);
        // Takes the documents out and removes the second window, so the next row starts with the
        // first window alone.
        ws.w->take(d);
        w2->take(other);
        std::erase(ws.tolva->wins, w2);
    }
}

// Nothing is renamed on disk: the recent lists change by path alone. "/x" lies outside the renamed
// folder and must stay as it is.
TEST_F(FileActionsTest, RecentListsFollowARename) {
    const std::string from = dir.mkdir("old");
    ws.tolva->recent.Files = {from + "/a.txt", "/x"};
    ws.tolva->recent.Folders = {from};
    renamed(*ws.w, from, dir.at("new"));
    EXPECT_EQ(ws.tolva->recent.Files, (std::vector<std::string>{dir.at("new/a.txt"), "/x"}));
    EXPECT_EQ(ws.tolva->recent.Folders, (std::vector<std::string>{dir.at("new")}));
}

TEST_F(FileActionsTest, DropIntoMovesAndAsksWhenTheNameIsTaken) {
    const std::string target = dir.mkdir("box");
    const std::string notes = dir.write("notes.txt", "new");
    dir.write("box/notes.txt", "old");
    // Takes the first free-looking name, so Keep Both has to go on to "notes 3.txt".
    dir.write("box/notes 2.txt", "older");
    // Unsaved changes at the destination add the second sentence of the detail.
    auto there = doc(*ws.w, "box/notes.txt", true);

    dropInto(*ws.w, notes, target, false);
    ASSERT_EQ(slots.asked.size(), 1u);
    const auto& box = slots.asked[0].box;
    EXPECT_EQ(box.message, "An item named notes.txt already exists in box.");
    EXPECT_EQ(box.detail,
              "Replacing it moves the one there to the Trash. Unsaved changes are lost.");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Replace", "Keep Both", "Cancel"}));
    EXPECT_EQ(box.cancelButton, 2);
    EXPECT_EQ(box.destructive, std::vector<int>{0});
    // The target is opened in the tree before the question is answered.
    EXPECT_TRUE(*host(*ws.w).proj.open.at(target));
    // The same recorded answer is used twice: first as a closed box, then as Keep Both.
    slots.asked[0].answer(-1);  // closed: nothing
    EXPECT_TRUE(exists(notes));
    slots.asked[0].answer(1);  // Keep Both
    EXPECT_EQ(readAll(dir.at("box/notes 3.txt")), "new");
    EXPECT_FALSE(exists(notes));
    // Keep Both leaves the item at the destination alone, so its modified document stays open.
    EXPECT_TRUE(holds(*ws.w, there));

    // Without a clash a copy goes straight in and the tree refreshes.
    const std::string other = dir.write("other.txt", "o");
    const int before = refreshes(*ws.w);
    dropInto(*ws.w, other, target, true);
    EXPECT_EQ(readAll(dir.at("box/other.txt")), "o");
    EXPECT_TRUE(exists(other));
    // The copy and its refresh are expected to be done when dropInto returns in this setup.
    EXPECT_EQ(refreshes(*ws.w), before + 1);
}

TEST_F(FileActionsTest, DropOfAFolderOntoWhatHoldsItOffersNoReplace) {
    // Dragging "p/p" into the directory gives the destination "p", which is the dragged folder's
    // own parent.
    const std::string outer = dir.mkdir("p/p");
    dropInto(*ws.w, outer, dir.path, false);  // dir/p is taken by the folder holding it
    ASSERT_EQ(slots.asked.size(), 1u);
    EXPECT_EQ(slots.asked[0].box.buttons, (std::vector<std::string>{"Keep Both", "Cancel"}));
    EXPECT_TRUE(slots.asked[0].box.detail.empty());
    EXPECT_TRUE(slots.asked[0].box.destructive.empty());
    EXPECT_EQ(slots.asked[0].box.cancelButton, 1);
    // Without Replace, button 0 is Keep Both.
    slots.asked[0].answer(0);
    EXPECT_TRUE(exists(dir.at("p 2")));
}

TEST_F(FileActionsTest, CreationTable) {
    const std::string folder = dir.mkdir("f");
    struct Case {
        const char* name;
        bool isFolder;
        const char* made;   // relative to dir; empty: nothing made
        const char* error;  // the box, empty for none
    };
    // The order matters: the last row fails because the second has already made "f/sub/new.txt".
    const Case cases[] = {
        {"  ", false, "", ""},
        {" sub/new.txt ", false, "f/sub/new.txt", ""},
        {"dir/", true, "f/dir", ""},
        {"bad/", false, "", "Unable to create bad/ | invalid argument"},
        {"../x.txt", false, "", "Unable to create ../x.txt | create ../x.txt: permission denied"},
        {"/x.txt", false, "", "Unable to create /x.txt | create /x.txt: invalid argument"},
        {"sub/new.txt", false, "", "Unable to create sub/new.txt | create "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slots.errors.clear();
        slots.opened.clear();
        startCreate(*ws.w, folder, c.isFolder);
        Project& p = host(*ws.w).proj;
        ASSERT_TRUE(p.create);
        EXPECT_TRUE(*p.open.at(folder));
        // Puts the name straight into the pending entry, standing in for typing in the inline row.
        p.create->name = c.name;
        finishCreate(*ws.w);
        // The entry must be gone in every row, including the failing ones.
        EXPECT_FALSE(p.create);
        if (*c.error) {
            ASSERT_EQ(slots.errors.size(), 1u);
            // Compares only the start, since the last row leaves the reason open.
            EXPECT_TRUE(slots.errors[0].starts_with(c.error)) << slots.errors[0];
        } else {
            EXPECT_TRUE(slots.errors.empty());
        }
        if (*c.made) {
            EXPECT_TRUE(exists(dir.at(c.made)));
            // A new file is opened in the window; a new folder is not.
            EXPECT_EQ(slots.opened, c.isFolder ? std::vector<std::string>{}
                                               : std::vector<std::string>{dir.at(c.made)});
        } else {
            EXPECT_TRUE(slots.opened.empty());
        }
    }
    // Left open by the " sub/new.txt " row, which made "sub" on the way.
    EXPECT_TRUE(*host(*ws.w).proj.open.at(dir.at("f/sub")));
    // Where "../x.txt" would have landed, one level above "f".
    EXPECT_FALSE(exists(dir.at("x.txt")));
}

// Points XDG_DATA_HOME into the temporary directory, so deletions land in "data/Trash" and not in
// the user's own trash.
class TrashTest : public FileActionsTest {
protected:
    void SetUp() override {
        const char* old = ::getenv("XDG_DATA_HOME");
        // Copied into a string because the pointer from getenv may stop being valid after setenv.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", dir.mkdir("data").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is unset again, not left as an empty value.
        if (saved_) {
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    bool trashed(const std::string& name) { return exists(dir.at("data/Trash/files/" + name)); }

private:
    std::optional<std::string> saved_;
};

TEST_F(TrashTest, ACleanFileGoesWithoutAQuestion) {
    auto d = doc(*ws.w, "w/clean.txt");
    trash(*ws.w, d->path, false);
    EXPECT_TRUE(slots.asked.empty());
    EXPECT_FALSE(exists(dir.at("w/clean.txt")));
    EXPECT_TRUE(trashed("clean.txt"));
    EXPECT_FALSE(holds(*ws.w, d));
    // Exactly one refresh: discard skips the acting window and deleteNow does it.
    EXPECT_EQ(refreshes(*ws.w), 1);
}

TEST_F(TrashTest, AFolderAndADirtyDocumentAsk) {
    auto d = doc(*ws.w, "w/sub/dirty.txt", true);
    auto w2 = ws.tolva->newWindow();
    // The second window lists the folder to be deleted and one that must remain.
    host(*w2).proj.folders = {dir.at("w/sub"), dir.at("keep")};
    host(*w2).proj.folderMeta[dir.at("w/sub")] = {{"name", "1"}};

    // A single file asks only because its document is modified, so the detail has just the one
    // sentence.
    trash(*ws.w, d->path, false);
    ASSERT_EQ(slots.asked.size(), 1u);
    EXPECT_EQ(slots.asked[0].box.message, "Delete dirty.txt?");
    EXPECT_EQ(slots.asked[0].box.detail, "Unsaved changes are lost.");
    slots.asked[0].answer(1);  // Cancel
    EXPECT_TRUE(holds(*ws.w, d));

    // Both reasons hold for the folder, so their sentences are joined by a space, the folder's
    // first.
    trash(*ws.w, dir.at("w/sub"), true);
    ASSERT_EQ(slots.asked.size(), 2u);
    const auto& box = slots.asked[1].box;
    EXPECT_EQ(box.message, "Delete sub?");
    EXPECT_EQ(box.detail,
              "The folder and what it holds move to the Trash. Unsaved changes are lost.");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(box.destructive, std::vector<int>{0});
    slots.asked[1].answer(0);
    EXPECT_TRUE(trashed("sub"));
    EXPECT_FALSE(holds(*ws.w, d));
    EXPECT_EQ(host(*w2).proj.folders, (std::vector<std::string>{dir.at("keep")}));
    EXPECT_TRUE(host(*w2).proj.folderMeta.empty());
    // The second window refreshes once, because its folder list lost an entry.
    EXPECT_EQ(refreshes(*w2), 1);
}

TEST_F(TrashTest, AFailingTrashLeavesDocumentsAndFolders) {
    auto d = doc(*ws.w, "w/a.txt");
    host(*ws.w).proj.folders = {dir.at("w")};
    // Replaces the slot with one that fails, so discard returns before any window is touched.
    ws.services->project.moveToTrash = [](const std::string&) -> Result<void> {
        return fail("no trash here");
    };
    trash(*ws.w, dir.at("w"), true);
    ASSERT_EQ(slots.asked.size(), 1u);
    slots.asked[0].answer(0);
    EXPECT_EQ(slots.errors, (std::vector<std::string>{"Unable to delete w | no trash here"}));
    EXPECT_TRUE(holds(*ws.w, d));
    EXPECT_EQ(host(*ws.w).proj.folders, (std::vector<std::string>{dir.at("w")}));
    EXPECT_TRUE(exists(d->path));
}

TEST_F(TrashTest, ReplaceThatCannotDeleteMovesNothing) {
    const std::string target = dir.mkdir("box");
    const std::string a = dir.write("a.txt", "new");
    dir.write("box/a.txt", "old");
    ws.services->project.moveToTrash = [](const std::string&) -> Result<void> {
        return fail("busy");
    };
    dropInto(*ws.w, a, target, false);
    ASSERT_EQ(slots.asked.size(), 1u);
    slots.asked[0].answer(0);  // Replace
    // The box speaks of the move, the action asked for, though it was the trashing that failed.
    EXPECT_EQ(slots.errors, (std::vector<std::string>{"Unable to move a.txt | busy"}));
    EXPECT_EQ(readAll(dir.at("box/a.txt")), "old");
    EXPECT_TRUE(exists(a));
    // replace refreshes the acting window's tree on failure too.
    EXPECT_EQ(refreshes(*ws.w), 1);
}

TEST_F(TrashTest, ReplaceTrashesWhatIsThereThenMoves) {
    const std::string target = dir.mkdir("box");
    const std::string a = dir.write("a.txt", "new");
    dir.write("box/a.txt", "old");
    dropInto(*ws.w, a, target, false);
    ASSERT_EQ(slots.asked.size(), 1u);
    slots.asked[0].answer(0);
    // Both contents are checked: the moved file took the name, and the old one can still be found
    // in the trash.
    EXPECT_EQ(readAll(dir.at("box/a.txt")), "new");
    EXPECT_EQ(readAll(dir.at("data/Trash/files/a.txt")), "old");
}

}  // namespace
}  // namespace tolva::app::project
