/*
 * Opens real temporary files through `open`, `reopenClosed` and `promptOpen` in a fake workspace,
 * then checks tab order, the shown tab, the recent lists and the error boxes. The fixture's slots
 * append what they are handed to vectors, which the tests compare with the request. Where reads
 * run on a task, the continuation waits in a queue the test drains itself, so the state between
 * request and placing can be checked too.
 */
#include "app/services/opening/open.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/opening/read_open.h"
#include "platform/shell/post_queue.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

// A temporary folder of files, opening slots that record what they were
// asked, and a window of the fake workspace.
class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-opening-XXXXXX").string();
        // `mkdtemp` writes the chosen name over the X's in place, so it needs the string's own
        // buffer, and `tmpl` holds the real folder only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        OpenSlots& h = ws.services->open;
        h.addFolder = [this](App&, const std::string& f) { added.push_back(f); };
        // One entry is added per request, even an empty one, so the size of `recentFiles` also
        // counts the requests made.
        h.addRecent = [this](App&, const std::vector<std::string>& files,
                             const std::vector<std::string>& folders) {
            recentFiles.push_back(files);
            recentFolders.push_back(folders);
        };
        h.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& bytes = "text\n") {
        const std::string p = (dir_ / name).string();
        // Binary mode keeps "\r\n" as given. The stream is a temporary that closes at the end of
        // the statement, so the bytes are on disk before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::vector<std::string> tabPaths() const {
        std::vector<std::string> out;
        for (const auto& d : ws.w->allDocs())
            out.push_back(d->path);
        return out;
    }

    fake::Workspace ws;
    fs::path dir_;
    std::vector<std::string> added;
    std::vector<std::vector<std::string>> recentFiles, recentFolders;
    std::vector<std::string> errors;
};

TEST_F(Opening, SerialAndParallelReadsPlaceTabsInRequestOrder) {
    // 7, 8 and 20 files: one below the parallel threshold, exactly on it, and far more than the
    // four read at a time.
    for (size_t n : {kParallelReads - 1, kParallelReads, size_t(20)}) {
        SCOPED_TRACE(n);
        // A new workspace drops the tabs of the round before, while the services are carried over
        // so that the recording slots stay in place.
        ws = fake::Workspace{.services = ws.services};
        recentFiles.clear();
        std::vector<std::string> paths;
        for (size_t i = 0; i < n; ++i) {
            // Each name holds `n`, so no round reuses a file, and each content holds `i`, so a
            // text placed in the wrong tab is noticed.
            paths.push_back(file("f" + std::to_string(n) + "-" + std::to_string(i),
                                 "line " + std::to_string(i) + "\n"));
        }
        open(*ws.w, paths);
        EXPECT_EQ(tabPaths(), paths);
        EXPECT_EQ(ws.w->current()->path, paths.back());
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(ws.w->allDocs()[i]->state.Document->String(),
                      "line " + std::to_string(i) + "\n");
        }
        ASSERT_EQ(recentFiles.size(), 1u);
        EXPECT_EQ(recentFiles[0], paths);
    }
}

TEST_F(Opening, AFileOpenOrNamedTwiceOpensOnce) {
    const std::string a = file("a.txt");
    // The same file is reached under three spellings: its plain path, a symbolic link and a path
    // with "." in it. Comparing path strings alone would open three tabs.
    fs::create_symlink(a, dir_ / "link");
    open(*ws.w, {a});
    auto first = ws.w->current();
    open(*ws.w, {(dir_ / "link").string()});
    open(*ws.w, {(dir_ / "." / "a.txt").string(), file("b.txt"), a});
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{a, (dir_ / "b.txt").string()}));
    // The last path of the third request is `a`, so its existing tab is shown although `b.txt` was
    // the only one placed.
    EXPECT_EQ(ws.w->current(), first);
    ASSERT_EQ(recentFiles.size(), 3u);
    EXPECT_TRUE(recentFiles[1].empty()) << "a shown tab is not a recent file";
    EXPECT_EQ(recentFiles[2], std::vector<std::string>{(dir_ / "b.txt").string()});
}

TEST_F(Opening, FoldersJoinTheProjectAndAMissingFileGetsOneBox) {
    fs::create_directory(dir_ / "sub");
    const std::string sub = (dir_ / "sub").string();
    const std::string a = file("a.txt"), b = file("b.png", "not really");
    const std::string missing = (dir_ / "missing.txt").string();
    // The missing file stands between two good ones, so the test also shows that a failure does
    // not stop the files after it.
    open(*ws.w, {sub, a, missing, b});
    EXPECT_EQ(added, std::vector<std::string>{sub});
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{a, b}));
    // The extension decides the kind: the bytes "not really" are no picture, yet the tab is an
    // image.
    EXPECT_EQ(ws.w->allDocs()[1]->kind, DocKind::image);
    ASSERT_EQ(errors.size(), 1u);
    // `rfind` with position 0 tests for a prefix. The text after the bar is the reason for the
    // failure, whose wording is not fixed here.
    EXPECT_EQ(errors[0].rfind("Unable to open missing.txt | ", 0), 0u) << errors[0];
    EXPECT_EQ(recentFiles.back(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(recentFolders.back(), std::vector<std::string>{sub});
}

// Window operations whose background work really runs on a thread and
// whose continuations wait in a queue until the test drains it.
struct QueuedOps : app::fake::Ops {
    // A reference to the shell's own member, so the assignment in the constructor replaces the
    // queue that the shell uses. The base is constructed first, which makes `shell` available
    // here.
    std::shared_ptr<platform::shell::PostQueue>& queue = shell->queue;
    QueuedOps() {
        // The callback does nothing, since the test calls `drain` itself.
        queue = std::make_shared<platform::shell::PostQueue>([] {});
        queue->windowOpened(1);
    }
};

// Drains until `done` holds, for at most ten seconds.
template <typename Done>
bool drainUntil(platform::shell::PostQueue& q, Done done) {
    // A steady clock keeps the limit at ten seconds even when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        q.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more after the loop, so that work done by the last drain before the deadline
    // still counts.
    return done();
}

// Counts the rebuilds the window model asks its native window for.
struct CountingNative : NativeWindow {
    int rebuilds = 0;
    CountingNative() {
        // The closure holds `this`, so the object must stay where it was made; the tests keep it
        // behind a `shared_ptr`.
        rebuild = [this] { rebuilds++; };
    }
};

// A large file is read on a task and placed after, in request order: with the
// window's own poster, and at start-up, before the window exists, through the
// run loop's, the window then rebuilt.
TEST_F(Opening, LargeFilesAreReadOnATaskAndPlacedInRequestOrderAfter) {
    const int64_t saved = largeTextSize();
    // At 100 bytes, `small.txt` (4 bytes) is below the size and the other two (206 and 202 bytes)
    // are above it. One large file is enough to send the whole request to the task, the small one
    // included.
    largeTextSize() = 100;
    // The window's poster goes first, while `loopPoster` is still unset; the second round sets it
    // and installs no operations.
    for (const bool beforeTheWindow : {false, true}) {
        SCOPED_TRACE(beforeTheWindow ? "before the window" : "the window's poster");
        ws = fake::Workspace{.services = ws.services};
        auto ops = std::make_shared<QueuedOps>();
        auto native = std::make_shared<CountingNative>();
        if (beforeTheWindow) {
            ws.services->open.loopPoster = [q = ops->queue] {
                return platform::shell::Poster(q, 0);
            };
        } else {
            ops->install(*ws.w);
        }
        const std::string small = file("small.txt", "  a\n"), crlf = file("crlf.txt"),
                          cr = file("cr.txt");
        // Replaces the default content that `file` wrote. `+` binds tighter than `<<`, so the
        // pieces are joined before they are written.
        std::ofstream(crlf, std::ios::binary) << std::string(200, 'x') + "\r\n\tb\r\n";
        std::ofstream(cr, std::ios::binary) << std::string(200, 'y') + "\r\r";
        std::vector<std::string> placedWhenThen;
        // Records the tabs at the moment the callback runs, which proves that all three were
        // placed before it. The locals it refers to outlive it, as the queue is drained within
        // this round.
        open(*ws.w, {small, crlf, cr}, [&](App& a) {
            for (const auto& d : a.allDocs())
                placedWhenThen.push_back(d->path);
        });
        EXPECT_TRUE(tabPaths().empty()) << "nothing is placed while the task reads";
        // The platform made the window while the file was read.
        ws.w->win = native;
        ASSERT_TRUE(drainUntil(*ops->queue, [&] { return !placedWhenThen.empty(); }));
        EXPECT_EQ(placedWhenThen, (std::vector<std::string>{small, crlf, cr}));
        const auto docs = ws.w->allDocs();
        // Inside a document a break is "\n" whatever the file used; the ending to write back is
        // kept apart in `savedEnding`.
        EXPECT_EQ(docs[1]->state.Document->String(), std::string(200, 'x') + "\n\tb\n");
        EXPECT_EQ(docs[1]->savedEnding, "\r\n");
        EXPECT_EQ(docs[1]->indent, IndentStyle::tabs);
        // Two lone "\r" are two breaks and must not shrink to one.
        EXPECT_EQ(docs[2]->state.Document->String(), std::string(200, 'y') + "\n\n");
        EXPECT_TRUE(docs[2]->crEnding);
        EXPECT_GE(native->rebuilds, 1) << "the placed tabs are drawn";
        // The services are shared with the next round's workspace, so a slot left set would carry
        // over, along with the queue its closure holds.
        ws.w->ops = nullptr;
        ws.w->win = nullptr;
        ws.services->open.loopPoster = nullptr;
    }
    largeTextSize() = saved;
}

// A running window reads every file on a task, drawing meanwhile; at
// start-up, before the window exists, only a large file waits for the loop.
TEST_F(Opening, ARunningWindowReadsOnATaskAndStartUpOnlyLargeFiles) {
    const std::string a = file("a.txt", "alpha\n"), b = file("b.txt", "\tbeta\n");
    // Nobody drains this queue. Had the small file been posted through it, the tab would never
    // appear and the check below would fail.
    ws.services->open.loopPoster = [q = std::make_shared<platform::shell::PostQueue>([] {})] {
        return platform::shell::Poster(q, 0);
    };
    open(*ws.w, {a});
    EXPECT_EQ(tabPaths(), std::vector<std::string>{a}) << "placed before the window is made";

    auto ops = std::make_shared<QueuedOps>();
    // From here on the window can post, so even the small `b.txt` goes to a task.
    ops->install(*ws.w);
    bool then = false;
    open(*ws.w, {b}, [&](App&) { then = true; });
    EXPECT_EQ(tabPaths(), std::vector<std::string>{a}) << "nothing is placed while the task reads";
    ASSERT_TRUE(drainUntil(*ops->queue, [&] { return then; }));
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(ws.w->current()->path, b);
    EXPECT_EQ(ws.w->current()->indent, IndentStyle::tabs);
    // With nothing to read there is no task to wait for, so the tab is shown without a drain.
    open(*ws.w, {a});
    EXPECT_EQ(ws.w->current()->path, a) << "an open file is shown at once";
    ws.w->ops = nullptr;
    ws.services->open.loopPoster = nullptr;
}

TEST_F(Opening, ReopenClosedTakesTheLastClosedPathOff) {
    const std::string a = file("a.txt"), b = file("b.txt");
    // The list is used from its end: `b` was closed last and comes back first. The third call
    // finds it empty and changes nothing.
    ws.w->closed = {a, b};
    reopenClosed(*ws.w);
    EXPECT_EQ(tabPaths(), std::vector<std::string>{b});
    reopenClosed(*ws.w);
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{b, a}));
    reopenClosed(*ws.w);
    EXPECT_EQ(tabPaths().size(), 2u);
    EXPECT_TRUE(ws.w->closed.empty());
}

TEST_F(Opening, PromptOpenOpensWhatIsPickedInTheWindowStillOpen) {
    std::function<void(std::vector<std::string>)> answer;
    // Keeps the continuation instead of showing a dialog, so the test can answer when it likes, as
    // a user would.
    ws.services->open.openDialog = [&](App&, std::function<void(std::vector<std::string>)> then) {
        answer = std::move(then);
    };
    const std::string a = file("a.txt"), b = file("b.txt");
    promptOpen(*ws.w);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(tabPaths().empty()) << "nothing waits for the dialog";
    answer({a, b});
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{a, b}));

    promptOpen(*ws.w);
    answer({});
    // Recent files are recorded on every request, so an unchanged count means `open` was not
    // called at all.
    EXPECT_EQ(recentFiles.size(), 1u) << "a cancelled dialog opens nothing";

    promptOpen(*ws.w);
    auto late = std::move(answer);
    // Both the program's list and the fixture hold the window, so both must let go before it is
    // really closed.
    ws.tolva->wins.clear();
    ws.w.reset();
    // The file exists, so only the closed window can be the reason that nothing is recorded.
    late({file("c.txt")});
    EXPECT_EQ(recentFiles.size(), 1u);
}

}  // namespace
}  // namespace tolva::app
