/*
 * Drives a window's side bar through a headless harness and checks the rows built, the window's
 * model and the files on disk. A test sets the project's folders straight on the model, calls
 * redraw() so that a frame picks them up, then sends clicks, drags, keys or commands. Row
 * rectangles come from the last frame built, so they are read again once the tree may have
 * changed. The slots a test leaves unset answer as SideBarSlots describes, for example with no
 * repository.
 */
#include "app/ui/sidebar/side_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/project/file_actions.h"
#include "app/services/project/folders.h"
#include "app/ui/sidebar/side_bar_testing.h"
#include "platform/ui/element.h"

namespace tolva::app::sidebar {
namespace {

namespace keys = ui::keys;
namespace mods = ui::mods;
using fake::SideBarFixture;

// Whether `path` exists within 30 s (a limit for work that never ends, not a
// speed check).
bool existsSoon(const std::string& path) {
    // The steady clock keeps the limit right when the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!project::fake::exists(path)) {
        // The path is looked at before the clock, so a file that is already there costs no sleep.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(SideBar, ANewWindowShowsItsFolderOpenAndAnExpansionSurvivesARefresh) {
    SideBarFixture f;
    f.dir.write("proj/src/main.cpp");
    f.dir.write("proj/README");
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    // A folder's flag is made open at depth 0 and closed below it, so proj lists its items while
    // src, at depth 1, hides main.cpp.
    EXPECT_EQ(f.items(), (std::vector<std::string>{"proj", "src", "README"}));
    f.h->click(SideBarFixture::centre(f.row(f.dir.at("proj/src"))));
    f.h->frame();
    EXPECT_EQ(f.items(), (std::vector<std::string>{"proj", "src", "main.cpp", "README"}));
    // The open state is kept in Project::open by folder path, apart from the listings, so reading
    // the folders again must leave src open.
    project::refreshFolders(f.slots.hosts[f.ws.w.get()]);
    f.redraw();
    EXPECT_EQ(f.items(), (std::vector<std::string>{"proj", "src", "main.cpp", "README"}));
    const ui::Node* src = f.h->findByLabel("src");
    ASSERT_TRUE(src);
    EXPECT_TRUE(src->access->states & ui::states::Expanded);

    f.h->click(SideBarFixture::centre(f.row(f.dir.at("proj/README"))));
    ASSERT_TRUE(f.ws.w->current());
    EXPECT_EQ(f.ws.w->current()->path, f.dir.at("proj/README")) << "a click opens the file";
}

// While a row's context menu is open, that row and no other is outlined.
TEST(SideBar, TheRowAMenuIsForIsOutlined) {
    SideBarFixture f;
    f.dir.write("proj/src/main.cpp");
    f.dir.write("proj/README");
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    const std::vector<std::string> rows = {"proj", "proj/src", "proj/README"};
    // Gathers the rows drawn with a border, in the order of `rows`. A row that was not built
    // counts as not outlined.
    auto outlined = [&] {
        std::vector<std::string> at;
        for (const std::string& r : rows) {
            const ui::Node* n = f.h->find(f.rowKey(0, f.dir.at(r)));
            if (n && n->borderWidth.top > 0) at.push_back(r);
        }
        return at;
    };
    EXPECT_TRUE(outlined().empty());
    // The second pass clicks src while the menu of README is still open, so the outline has to
    // move from one row to the other and not merely be added.
    for (const char* r : {"proj/README", "proj/src"}) {
        SCOPED_TRACE(r);
        f.h->click(SideBarFixture::centre(f.row(f.dir.at(r))), ui::buttons::Secondary);
        f.redraw();
        EXPECT_EQ(outlined(), std::vector<std::string>{r});
    }
    f.h->key(ui::keys::Escape);
    f.redraw();
    EXPECT_TRUE(outlined().empty()) << "the menu closed";
}

TEST(SideBar, DragsMoveOrCopyAndRefuseWhatCannotMove) {
    SideBarFixture f;
    const std::string file = f.dir.write("proj/a.txt", "A");
    f.dir.write("proj/sub/keep");
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    const ui::Point from = SideBarFixture::centre(f.row(file));
    const ui::Point sub = SideBarFixture::centre(f.row(f.dir.at("proj/sub")));

    // Ctrl held at the drop copies.
    f.h->press(from);
    // Ctrl is up at the press and during this first short move, so the copy cannot depend on how
    // the drag began.
    f.h->move({from.x, from.y + 6});
    f.h->move(sub, mods::Ctrl);
    f.h->frame();
    EXPECT_EQ(f.h->window().cursor(), ui::Cursor::Move) << "a Ctrl drag shows the copy pointer";
    f.h->release(sub, ui::buttons::Primary, 1, mods::Ctrl);
    // The copy may reach the disk after the release has returned, so this waits for it. The source
    // is checked only once the copy is there.
    EXPECT_TRUE(existsSoon(f.dir.at("proj/sub/a.txt")));
    EXPECT_TRUE(project::fake::exists(file)) << "a copy leaves the source";

    // Without Ctrl it moves; the dragged file's own folder takes nothing.
    std::filesystem::remove(f.dir.at("proj/sub/a.txt"));
    // The copy was deleted behind the tree's back. Reading the folders again makes the rows match
    // the disk before the next drag, which then meets no file of the same name in sub.
    project::refreshFolders(f.slots.hosts[f.ws.w.get()]);
    f.redraw();
    // Taken anew, because the rebuild may have moved the rows since `from` was measured.
    const ui::Point again = SideBarFixture::centre(f.row(file));
    f.h->drag(again, SideBarFixture::centre(f.row(f.dir.at("proj"))));
    f.h->frame();
    EXPECT_TRUE(project::fake::exists(file)) << "dropped onto its own folder: nothing";
    EXPECT_TRUE(f.slots.asked.empty());
    f.h->drag(again, SideBarFixture::centre(f.row(f.dir.at("proj/sub"))));
    f.h->frame();
    EXPECT_FALSE(project::fake::exists(file));
    EXPECT_TRUE(project::fake::exists(f.dir.at("proj/sub/a.txt")));

    const ui::Node* root = f.h->find(f.rowKey(0, f.dir.at("proj")));
    ASSERT_TRUE(root);
    // The root row may have no behavior at all, which passes too. The subfolder's behavior must
    // exist before its dragSource can be read.
    EXPECT_FALSE(root->behavior && root->behavior->dragSource) << "a project folder stays put";
    const ui::Node* folder = f.h->find(f.rowKey(0, f.dir.at("proj/sub")));
    ASSERT_TRUE(folder && folder->behavior);
    EXPECT_TRUE(folder->behavior->dragSource);
}

TEST(SideBar, NewFileInAClosedFolderOpensItWithTheFieldFirst) {
    SideBarFixture f;
    f.dir.write("proj/sub/old.txt");
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    const std::string sub = f.dir.at("proj/sub");
    // A way of leaving the name field that must create nothing.
    struct Case {
        const char* how;
        std::function<void(SideBarFixture&)> leave;
    };
    const Case cases[] = {
        {"Escape", [](SideBarFixture& f) { f.h->key(keys::Escape); }},
        {"a press elsewhere",
         [](SideBarFixture& f) {
             f.h->click({700, 300});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        project::startCreate(*f.ws.w, sub, false);
        f.redraw();
        f.h->frame();
        // The creation row is not among the tree items, so its place above old.txt is checked by
        // rectangle further down.
        ASSERT_EQ(f.items(), (std::vector<std::string>{"proj", "sub", "old.txt"}));
        const ui::Node* field = f.h->findByLabel("New File");
        ASSERT_TRUE(field);
        const auto fieldRect = f.h->rect(ui::Key("create") / ui::Key(sub) / ui::Key(0));
        EXPECT_LT(fieldRect.y, f.row(f.dir.at("proj/sub/old.txt")).y) << "the field comes first";
        f.h->type("new.txt");
        f.h->frame();
        // Stops the test here when the creation is gone, since the next line dereferences it.
        ASSERT_TRUE(f.p().create);
        EXPECT_EQ(f.p().create->name, "new.txt") << "the field had the focus";
        c.leave(f);
        // SideBar notes in after_ what the creation row asked for during a build, so a second
        // frame is given for the result to show.
        f.h->frame();
        f.h->frame();
        EXPECT_FALSE(f.p().create);
        EXPECT_FALSE(project::fake::exists(f.dir.at("proj/sub/new.txt")));
        EXPECT_EQ(f.h->findByLabel("New File"), nullptr);
    }
    // The same steps ended with Enter. Both cases above left no file behind, so made.txt can only
    // come from this key.
    project::startCreate(*f.ws.w, sub, false);
    f.redraw();
    f.h->frame();
    f.h->type("made.txt");
    f.h->key(keys::Enter);
    f.h->frame();
    f.h->frame();
    EXPECT_TRUE(project::fake::exists(f.dir.at("proj/sub/made.txt")));
    EXPECT_FALSE(f.p().create);
}

TEST(SideBar, TheGitPanelWithoutARepositoryDropsTheListings) {
    SideBarFixture f;
    f.dir.write("proj/a.txt");
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    // Without listings to begin with, the check for empty dirItems below would prove nothing.
    ASSERT_FALSE(f.p().dirItems.empty());
    // The fixture sets no hasRepository slot, so the window counts as having no repository and the
    // panel shows its message instead of a git view.
    run(*f.ws.w, "toggle_git_panel");
    f.redraw();
    EXPECT_EQ(f.ws.w->side, SidePanel::git);
    EXPECT_FALSE(f.h->findByText("No Git Repository").empty());
    EXPECT_TRUE(f.p().dirItems.empty());
    EXPECT_TRUE(f.items().empty());
}

TEST(SideBar, TogglingTheShownPanelHidesTheSideBarAndSavesIt) {
    SideBarFixture f;
    f.p().folders = {f.dir.path};
    f.redraw();
    ASSERT_TRUE(f.ws.tolva->set->SideBar);
    // The fixture starts on the files panel, so this click is on the toggle of the shown panel and
    // leads to SidePanel::none. The command of the same name then brings the panel back, and the
    // saved setting has to follow both times.
    f.h->click(ui::Key("toggle_files_panel"));
    f.h->frame();
    EXPECT_EQ(f.ws.w->side, SidePanel::none);
    EXPECT_FALSE(f.ws.tolva->set->SideBar);
    run(*f.ws.w, "toggle_files_panel");
    EXPECT_EQ(f.ws.w->side, SidePanel::files);
    EXPECT_TRUE(f.ws.tolva->set->SideBar);
    const ui::Node* toggle = f.h->find(ui::Key("toggle_git_panel"));
    ASSERT_TRUE(toggle && toggle->access);
    EXPECT_EQ(toggle->access->label, "Git Panel");
}

TEST(SideBar, TheEmptySideBarOpensDroppedFilesAndOffersOpenFolder) {
    SideBarFixture f;
    f.redraw();
    EXPECT_FALSE(f.h->findByText("Drop a folder here to open it").empty());
    ASSERT_TRUE(f.h->find("open folder"));
    const ui::Rect zone = f.h->rect("side bar empty");
    // The path need not exist: the fixture's open slot only records what it is given. One drop
    // must give one call holding the one path.
    f.h->drop(SideBarFixture::centre(zone), {"/tmp/x.txt"});
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], (std::vector<std::string>{"/tmp/x.txt"}));
}

TEST(SideBar, RevealScrollsItsRowIntoViewAndOpensItsFolders) {
    SideBarFixture f;
    // The names run from f1000 to f1299, all of the same length, so sorting by name is also
    // sorting by number. With deep open, f1250 is at row index 252, after proj, deep and 250
    // files, well below the first screenful.
    for (int i = 0; i < 300; i++)
        f.dir.write("proj/deep/f" + std::to_string(1000 + i));
    f.p().folders = {f.dir.at("proj")};
    f.redraw();
    const std::string target = f.dir.at("proj/deep/f1250");
    // deep is still closed here, so revealing has to open it before there is a row to scroll to.
    revealInSideBar(*f.ws.w, target);
    f.redraw();
    f.h->frame();
    const ui::Rect r = f.row(target);
    ASSERT_FALSE(r.empty()) << "built";
    const ui::Rect list = f.h->rect("files");
    EXPECT_GE(r.y, list.y);
    // The half unit allows for rounding in the layout.
    EXPECT_LE(r.y + r.h, list.y + list.h + 0.5f) << "in view";
}

TEST(SideBar, AHundredThousandFilesBuildOnlyTheRowsInView) {
    SideBarFixture f;
    f.p().folders = {f.dir.at("big")};
    std::vector<project::DirItem> many;
    for (int i = 0; i < 100000; i++) {
        const std::string name = "file" + std::to_string(i);
        many.push_back({name, f.dir.at("big/" + name), false});
    }
    // Replaces the listing of the disk, so that no files need to be written.
    f.bar->setLister([&](project::ProjectHost& host,
                         const std::string& folder) -> const std::vector<project::DirItem>& {
        // The folder is marked as shown because flattenTree calls forgetHidden after its walk. The
        // reference returned is to the vector stored in the project, which outlives the walk,
        // whereas a local one would dangle.
        host.project().shown.insert(folder);
        return host.project().dirItems[folder] = many;
    });
    f.redraw();
    // One row for the project folder and 100000 for its files: the flattened list is complete, and
    // only the building of elements is limited.
    ASSERT_EQ(f.bar->cache().rows.size(), 100001u);
    const size_t built = f.items().size();
    const float view = f.h->rect("files").h;
    const float rowH = std::max(14 + f.h->window().theme().fontSize, 28.f);
    // With a list 560 high and rows of 28, at most int(688 / 28) + 2 = 26 rows may be built, and
    // at least 560 / 28 = 20. The upper bound leaves 128 of height for rows just outside the view
    // and two more for rows cut at the edges.
    EXPECT_LE(built, size_t((view + 2 * 64) / rowH) + 2);
    EXPECT_GE(built, size_t(view / rowH));
}

TEST(SideBar, RowsShowTheActiveDocumentUntintedAndMarksDimOrTint) {
    SideBarSlots slots;
    // Both changed files get the modified mark, so only being the active document can explain
    // their different colours.
    slots.mark = [](std::string_view path) {
        using M = git::GitMark;
        return path.ends_with("ignored")   ? M::ignored
               : path.ends_with("changed") ? M::modified
                                           : M::none;
    };
    slots.tint = [](git::GitMark) { return ui::Color::rgb(0xFF0000); };
    SideBarFixture f({900, 600}, slots);
    const std::string active = f.dir.write("proj/changed");
    f.dir.write("proj/ignored");
    f.dir.write("proj/other.changed");
    f.p().folders = {f.dir.at("proj")};
    f.ws.open(active);
    f.redraw();
    // The first node with the text decides. When there is none, the default colour is returned and
    // compared.
    const auto colorOf = [&](std::string_view label) {
        for (const ui::Node* n : f.h->findByText(label))
            return n->text->color;
        return ui::Color{};
    };
    const ui::Theme& t = f.h->window().theme();
    EXPECT_EQ(colorOf("changed"), t.textOnAccent) << "the active row is never tinted";
    EXPECT_EQ(colorOf("other.changed"), ui::Color::rgb(0xFF0000));
    // The tint slot would answer red here as well, so half-opaque text shows that an ignored mark
    // does not go through it.
    EXPECT_EQ(colorOf("ignored"), ui::withAlpha(t.text, 0.5f));
    const ui::Node* row = f.h->findByLabel("changed");
    ASSERT_TRUE(row && row->access);
    EXPECT_TRUE(row->access->states & ui::states::Selected);
}

}  // namespace
}  // namespace tolva::app::sidebar
