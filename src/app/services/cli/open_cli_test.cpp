/*
 * Checks how command-line paths reach windows, at a first launch and when a later launch hands its
 * command line over. The caret test works on a document in memory; the others use real files in a
 * temporary folder and a fake workspace. The fixture replaces the launch slots with recorders that
 * act at once, so each test can call an entry point and then compare windows, tabs, carets and
 * recorded calls directly. Whether the model is ready, and whether a window has a native one,
 * decides which path a later launch takes.
 */
#include "app/services/cli/open_cli.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/opening/open.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::cli {
namespace {

editor::Pos caret(Doc& d) {
    return d.state.CursorPos();
}

TEST(GoToPos, CountsCharactersAndClampsTheLine) {
    fake::Workspace ws;
    // The second line is "héllo", where é takes two bytes, so character and byte columns differ
    // after it.
    std::string text = "\tx\nh\xC3\xA9llo";
    for (int i = 3; i <= 10; ++i)
        text += "\nline " + std::to_string(i);
    auto d = ws.open("/tmp/a.c", text);
    struct Case {
        int line;
        int col;
        // Positions are 0-based with the column in bytes, while `line` and `col` are 1-based with
        // `col` in characters.
        editor::Pos want;
    };
    const Case cases[] = {
        {1, 3, {0, 2}},  // a tab and a letter: the line's end
        {2, 3, {1, 3}},  // before the first l, after the two bytes of é
        {2, 2, {1, 1}},  {2, 1, {1, 0}},     {2, 0, {1, 0}},
        {2, -4, {1, 0}}, {99999, 1, {9, 0}}, {10, 99, {9, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << ":" << c.col);
        goToPos(d.get(), c.line, c.col);
        EXPECT_EQ(caret(*d), c.want);
    }
    // No line, no document, or not text: nothing moves.
    goToPos(d.get(), 0, 5);
    // Still where the last case of the table left the caret, so new cases belong before that one.
    EXPECT_EQ(caret(*d), (editor::Pos{9, 7}));
    goToPos(nullptr, 1, 1);
    // Only the kind changes and the text stays, so without the check on the kind this call would
    // move the caret to the start.
    d->kind = DocKind::image;
    goToPos(d.get(), 1, 1);
    EXPECT_EQ(caret(*d), (editor::Pos{9, 7}));
}

// Real files, the open road's slots recording folders, and the launch slots
// recording what a second launch asks of the platform.
class CliOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.services->open.addFolder = [this](App&, const std::string& f) { folders.push_back(f); };
        LaunchSlots& h = ws.services->launch;
        // Runs the update before returning, so a test sees its effect right after the launch call;
        // `posted` tells this road apart from a direct open.
        h.post = [this](App& a, std::function<void(App&)> update) {
            posted.push_back(&a);
            update(a);
        };
        h.activate = [this](App* a, const std::string& token) {
            activated.push_back(a);
            tokens.push_back(token);
        };
        // A fixed place for each window, from which the offset of a new one can be worked out.
        h.windowBounds = [](const App&) { return platform::ui::Rect{100, 50, 800, 600}; };
        h.reopen = [this](Tolva& t) {
            ++reopens;
            auto w = t.newWindow();
            w->newFile();
            w->win = t.slots.makeWindow(*w, {});
        };
        // Only the first restored window gets a document; the others stay empty, to show what is
        // done with empty ones. With `restoredWindows` at 0 the session brings back nothing.
        h.restoreSession = [this](Tolva& t) {
            ++restores;
            for (int i = 0; i < restoredWindows; ++i) {
                auto w = t.newWindow();
                if (i == 0) w->add(file("restored.txt"), "restored");
            }
        };
        for (const char* name : {"one.txt", "two.txt", "restored.txt"}) {
            std::ofstream(dir.path() / name) << "first\nsecond\nthird\n";
        }
        std::filesystem::create_directory(dir.path() / "folder");
    }

    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    std::string wd() const { return dir.path().string(); }
    // Makes the model ready with a native window for every window.
    void makeReady() {
        ws.tolva->ready = true;
        for (auto& w : ws.tolva->wins)
            if (!w->win) w->win = ws.tolva->slots.makeWindow(*w, w->bounds);
    }
    // The tabs in order; an untitled document shows as "".
    std::vector<std::string> paths(const App& a) const {
        std::vector<std::string> out;
        for (const auto& d : a.allDocs())
            out.push_back(d->path);
        return out;
    }

    platform::shell::TestDir dir;
    fake::Workspace ws;
    std::vector<std::string> folders;
    // These pointers are only compared, to tell which window a call was for; null in `activated`
    // would mean just the application.
    std::vector<App*> posted;
    std::vector<App*> activated;
    std::vector<std::string> tokens;
    int reopens = 0;
    int restores = 0;
    int restoredWindows = 0;
};

TEST_F(CliOpenTest, OpensShowsAndCreatesInOrder) {
    App& w = *ws.w;
    auto one = w.add(file("one.txt"), "first\nsecond\nthird\n");
    auto other = w.add("", "scratch");
    // Covers an open document, a missing file, a file on disk, a folder, and a repeat given by its
    // full path. The missing file splits the list: "one.txt" is opened as a run of its own,
    // "missing.txt" is added as a document, and the last three form the second run.
    const std::vector<OpenArg> args = {{"one.txt", 2, 3},
                                       {"missing.txt", 3, 0},
                                       {"two.txt", 3, 2},
                                       {"folder", 0, 0},
                                       {file("two.txt"), 0, 0}};
    openCLIIn(w, args, wd());

    EXPECT_EQ(paths(w), (std::vector<std::string>{file("one.txt"), "", file("missing.txt"),
                                                  file("two.txt")}));
    EXPECT_EQ(caret(*one), (editor::Pos{1, 2}));
    auto missing = w.docAt(file("missing.txt"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->state.Document->String(), "");
    // Opening a missing path must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file("missing.txt")));
    auto two = w.docAt(file("two.txt"));
    ASSERT_TRUE(two);
    EXPECT_EQ(caret(*two), (editor::Pos{2, 1}));
    // The folder goes to its slot and gets no tab.
    EXPECT_EQ(folders, std::vector<std::string>{file("folder")});
    EXPECT_EQ(w.current(), two);
    (void)other;
}

TEST_F(CliOpenTest, FirstLaunchNewWindowOnlyAfterARestoredSession) {
    const std::vector<std::string> args = {"-n", "one.txt:2"};
    // Nothing was restored, so the existing window serves as the new one and "-n" adds none.
    openCLILaunch(*ws.tolva, args, wd(), false);
    ASSERT_EQ(ws.tolva->wins.size(), 1u);
    EXPECT_EQ(paths(*ws.w), std::vector<std::string>{file("one.txt")});

    // After "--" the second "-n" is a file name; no such file exists, so it becomes a new document
    // in the extra window.
    openCLILaunch(*ws.tolva, std::vector<std::string>{"-n", "--", "-n"}, wd(), true);
    ASSERT_EQ(ws.tolva->wins.size(), 2u);
    auto fresh = ws.tolva->wins.back();
    EXPECT_EQ(ws.tolva->last.lock(), fresh);
    EXPECT_EQ(paths(*fresh), std::vector<std::string>{file("-n")});

    // Without paths nothing opens.
    openCLILaunch(*ws.tolva, std::vector<std::string>{}, wd(), true);
    EXPECT_EQ(ws.tolva->wins.size(), 2u);
    EXPECT_EQ(paths(*fresh).size(), 1u);
}

TEST_F(CliOpenTest, SecondLaunchIntoTheLastWindow) {
    // Before ready: at once, nothing raised.
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"one.txt"}, wd());
    // The window has no native one yet, so the paths open directly and the post slot is not used.
    EXPECT_EQ(paths(*ws.w), std::vector<std::string>{file("one.txt")});
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(activated.empty());

    // After ready: posted to the window, which is raised with the token.
    makeReady();
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"two.txt"}, wd(), "tok");
    EXPECT_EQ(posted, std::vector<App*>{ws.w.get()});
    EXPECT_EQ(paths(*ws.w), (std::vector<std::string>{file("one.txt"), file("two.txt")}));
    EXPECT_EQ(activated, std::vector<App*>{ws.w.get()});
    EXPECT_EQ(tokens, std::vector<std::string>{"tok"});

    // No paths: just raised.
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{}, wd());
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(activated.size(), 2u);
    EXPECT_EQ(ws.tolva->wins.size(), 1u);
    // The one native window is from makeReady; neither launch made another.
    EXPECT_EQ(ws.log->madeAt.size(), 1u);
}

TEST_F(CliOpenTest, SecondLaunchWithoutAnyWindow) {
    // After ready the windows are reopened.
    ws.tolva->wins.clear();
    // The workspace's own pointer must go too, or the model's weak `last` would still lead to the
    // closed window.
    ws.w.reset();
    ws.tolva->ready = true;
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"one.txt"}, wd());
    EXPECT_EQ(reopens, 1);
    ASSERT_EQ(ws.tolva->wins.size(), 1u);
    auto w = ws.tolva->wins.front();
    // The untitled document that the reopen slot made does not remain beside the opened file.
    EXPECT_EQ(paths(*w), std::vector<std::string>{file("one.txt")});
    EXPECT_EQ(activated, std::vector<App*>{w.get()});

    // Before ready the session is restored, and a window made when it has none.
    w.reset();
    ws.tolva->wins.clear();
    ws.tolva->ready = false;
    activated.clear();
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"two.txt"}, wd());
    // The session holds no window here, so the single one below is the fallback made afterwards.
    EXPECT_EQ(restores, 1);
    ASSERT_EQ(ws.tolva->wins.size(), 1u);
    EXPECT_EQ(paths(*ws.tolva->wins.front()), std::vector<std::string>{file("two.txt")});
    EXPECT_TRUE(activated.empty());
}

TEST_F(CliOpenTest, SecondLaunchWithNewWindow) {
    makeReady();
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"-n"}, wd());
    ASSERT_EQ(ws.tolva->wins.size(), 2u);
    auto fresh = ws.tolva->wins.back();
    EXPECT_EQ(ws.tolva->last.lock(), fresh);
    ASSERT_TRUE(fresh->win);
    // The reported 100, 50 moved by 24 each way, with the size kept.
    EXPECT_EQ(ws.log->madeAt.back(), (platform::ui::Rect{124, 74, 800, 600}));
    // An untitled document, since no path was given.
    EXPECT_EQ(paths(*fresh), std::vector<std::string>{""});
    // The update goes to the new window, not to the one that had the focus.
    EXPECT_EQ(posted, std::vector<App*>{fresh.get()});
    EXPECT_EQ(activated, std::vector<App*>{fresh.get()});

    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"--new", "one.txt:3"}, wd());
    auto third = ws.tolva->wins.back();
    // An opened path leaves the window non-empty, so no untitled document is added.
    EXPECT_EQ(paths(*third), std::vector<std::string>{file("one.txt")});
    EXPECT_EQ(caret(*third->current()), (editor::Pos{2, 0}));
}

TEST_F(CliOpenTest, SecondLaunchWithNewWindowAndNoneOpen) {
    // After ready: the restored windows get native windows, the empty ones an
    // untitled document; the new one has the default size.
    ws.tolva->wins.clear();
    ws.w.reset();
    ws.tolva->ready = true;
    restoredWindows = 2;
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"-n", "two.txt"}, wd());
    EXPECT_EQ(restores, 1);
    // The two restored windows plus the one that "-n" asks for.
    ASSERT_EQ(ws.tolva->wins.size(), 3u);
    EXPECT_EQ(paths(*ws.tolva->wins[0]), std::vector<std::string>{file("restored.txt")});
    EXPECT_EQ(paths(*ws.tolva->wins[1]), std::vector<std::string>{""});
    EXPECT_EQ(paths(*ws.tolva->wins[2]), std::vector<std::string>{file("two.txt")});
    for (const auto& w : ws.tolva->wins)
        EXPECT_TRUE(w->win);

    // Before ready: no native window, the paths at once.
    ws.tolva->wins.clear();
    ws.tolva->ready = false;
    restoredWindows = 0;
    // The log keeps growing over the test, so the count is remembered to show that no native
    // window is made below.
    const size_t made = ws.log->madeAt.size();
    openCLISecondInstance(*ws.tolva, std::vector<std::string>{"-n"}, wd());
    // An empty session needs no fallback window here, since "-n" makes one in any case.
    ASSERT_EQ(ws.tolva->wins.size(), 1u);
    EXPECT_FALSE(ws.tolva->wins[0]->win);
    EXPECT_EQ(paths(*ws.tolva->wins[0]), std::vector<std::string>{""});
    EXPECT_EQ(ws.log->madeAt.size(), made);
}

}  // namespace
}  // namespace tolva::app::cli
