/*
 * Drives a real TerminalDock with fake sessions and a fake host, then checks the dock's fields and
 * what the fakes recorded. Host calls land in fixture members; posted steps are only queued, so a
 * test runs them by hand and decides what happens in between. Each session start stores its
 * options, and tests call the callbacks in them to act as the running shell. Start directories and
 * links are tested against a temporary directory tree, because those answers depend on which files
 * exist.
 */
#include "app/ui/terminal/dock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/terminal/links.h"

namespace tolva::app::terminal {
namespace {

namespace fs = std::filesystem;

// A session that records what the dock asks of it.
struct FakeLog {
    // One list for all sessions, in call order, each entry the session number, a space and the
    // action, such as "2 close".
    std::vector<std::string> calls;
    // Entry i belongs to session i + 1. The copies outlive their sessions, so a test can fire a
    // callback after its tab has closed.
    std::vector<TermSessionOpts> opts;
};

// Shares ownership of the log, so the records stay readable after the dock has destroyed the
// session.
class FakeSession : public TermSession {
public:
    FakeSession(std::shared_ptr<FakeLog> log, int id, std::string dir)
        : log_(std::move(log)), id_(id), dir_(std::move(dir)) {}
    bool clearScreen() override { return note("clear"), true; }
    // Fails on purpose: the closing tests pass only if the dock still removes the tab when its
    // session reports an error.
    Result<void> close() override {
        note("close");
        return fail("ignored");
    }
    std::string dir() override { return dir_; }
    void endSearch() override { note("endSearch"); }
    void search(const std::string& t) override { note("search " + t); }
    void searchNext() override { note("next"); }
    void searchPrev() override { note("prev"); }
    void syncAppearance(const SchemeRef&, const TermSettings*) override {}
    platform::ui::El view(platform::ui::Context&, platform::ui::Key) override { return {}; }

private:
    void note(const std::string& what) { log_->calls.push_back(std::to_string(id_) + " " + what); }
    std::shared_ptr<FakeLog> log_;
    int id_;
    std::string dir_;
};

// The host's functions capture `this`, so a fixture must not be copied or moved. `dock` is
// declared after the members those functions write to and is therefore destroyed before them.
struct DockFixture {
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    // Steps stay here after they have run, so an index counts every post since the fixture was
    // made.
    std::vector<std::function<void()>> posted;
    std::vector<std::string> errors;
    std::vector<std::tuple<std::string, int, int>> opened;
    int clearedFocus = 0, groupFocused = 0;
    float fontSize = 0;
    std::vector<std::string> folders;
    std::string reference;
    std::string home;
    std::string sessionDir;
    bool failStart = false;
    std::shared_ptr<TerminalDock> dock;

    DockFixture() {
        DockHost h;
        h.post = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        h.clearFocusedPlace = [this] { ++clearedFocus; };
        h.focusGroup = [this] { ++groupFocused; };
        h.notifyError = [this](const std::string& e) { errors.push_back(e); };
        h.terminalFontSize = [this] { return fontSize; };
        // As the window's setter does: clamped to 8 … 48.
        h.setTerminalFontSize = [this](float s) { fontSize = std::clamp(s, 8.f, 48.f); };
        h.projectFolders = [this] { return folders; };
        h.referencePath = [this] { return reference; };
        h.openFile = [this](const std::string& p, int l, int c) { opened.emplace_back(p, l, c); };
        h.home = [this] { return home; };
        // No native factory is given; every start goes through `newSession`, set right after. The
        // host functions not set here stay empty, which DockHost allows.
        dock = TerminalDock::make(std::move(h), nullptr);
        dock->newSession =
            [this](const TermSessionOpts& o) -> Result<std::unique_ptr<TermSession>> {
            // Returns before anything is logged, so a failed start uses up no session number.
            if (failStart) return fail("no shell");
            // Pushed before the session is built, so the new size is its number, counted from 1.
            log->opts.push_back(o);
            return std::make_unique<FakeSession>(log, static_cast<int>(log->opts.size()),
                                                 sessionDir);
        };
    }

    // Each new terminal becomes the active one: after openTabs(3) on an empty dock, `active` is 2.
    void openTabs(int n) {
        for (int i = 0; i < n; ++i)
            dock->openTerminalInDir("/tmp");
    }
    // Finds which session the tab at `index` belongs to, by its key, since indexes shift when tabs
    // close. Needs a valid index and a recordKeys() call made after the last start, while all
    // started tabs are still in the dock; otherwise `keys` is shorter than `opts` and the loop
    // reads past its end. 0 means no match.
    int idOf(int index) const {
        // Sessions are numbered in the order they were started.
        const auto& t = dock->tabs[static_cast<std::size_t>(index)];
        for (std::size_t i = 0; i < log->opts.size(); ++i)
            if (t->keyAny == keys[i]) return static_cast<int>(i) + 1;
        return 0;
    }
    std::vector<std::uint64_t> keys;
    void recordKeys() {
        keys.clear();
        for (const auto& t : dock->tabs)
            keys.push_back(t->keyAny);
    }
};

// Covers a start without a directory, a second start and a failing one. The failure must leave the
// tab list and `active` as they were and show exactly one error.
TEST(TerminalDock, OpeningATerminal) {
    DockFixture f;
    f.home = "/tmp";
    // With no folders and no document, an empty directory resolves to the home directory, here
    // /tmp.
    auto tab = f.dock->openTerminalInDir("");
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->initDir, "/tmp");
    EXPECT_EQ(f.log->opts.at(0).dir, "/tmp");
    EXPECT_TRUE(f.dock->open);
    EXPECT_EQ(f.dock->active, 0);
    EXPECT_TRUE(f.dock->wantFocus);
    EXPECT_EQ(f.clearedFocus, 1);
    auto second = f.dock->openTerminalInDir("/usr");
    EXPECT_GT(second->keyAny, tab->keyAny);
    EXPECT_EQ(f.dock->active, 1);

    f.failStart = true;
    EXPECT_FALSE(f.dock->openTerminalInDir("/usr"));
    EXPECT_EQ(f.errors, (std::vector<std::string>{"Unable to start terminal: no shell"}));
    EXPECT_EQ(f.dock->tabs.size(), 2u);
    EXPECT_EQ(f.dock->active, 1);
}

// Indexes wrap in both directions by the number of tabs: with three tabs, 4 gives 4 - 3 = 1 and -7
// gives -7 + 9 = 2.
TEST(TerminalDock, SelectWrapsAndStepNeedsTwoTabs) {
    struct Case {
        int tabs, active, select, want;
    };
    const Case cases[] = {
        {3, 0, -1, 2}, {3, 0, 3, 0}, {3, 2, 4, 1}, {3, 1, -7, 2}, {1, 0, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tabs << " tabs, select " << c.select);
        DockFixture f;
        f.openTabs(c.tabs);
        f.dock->active = c.active;
        f.dock->selectTerminal(c.select);
        EXPECT_EQ(f.dock->active, c.want);
    }
    DockFixture f;
    f.openTabs(1);
    f.dock->wantFocus = false;
    // `wantFocus` was cleared just before, so it would show a step that selected the single tab
    // again.
    f.dock->stepTerminal(1);
    EXPECT_FALSE(f.dock->wantFocus);  // nothing happened
    // The second tab is active at index 1, so stepping forward wraps to 0 and stepping back wraps
    // to 1.
    f.openTabs(1);
    f.dock->stepTerminal(1);
    EXPECT_EQ(f.dock->active, 0);
    f.dock->stepTerminal(-1);
    EXPECT_EQ(f.dock->active, 1);

    DockFixture none;
    // With no tabs there is no count to wrap by, so `active` has to stay -1.
    none.dock->selectTerminal(3);
    EXPECT_EQ(none.dock->active, -1);
}

// Checks both the index and the terminal behind it, since one can be right while the other is
// wrong. Closing index 1 of three while it is active keeps index 1, which now holds session 3;
// closing index 0 while 2 is active moves the index to 1, still session 3.
TEST(TerminalDock, ClosingKeepsTheRightTabActive) {
    struct Case {
        const char* name;
        int tabs, active, close;
        int wantActive;         // index after
        int wantActiveSession;  // which terminal that is (1-based start order)
    };
    const Case cases[] = {
        {"active middle of three: the one to its right", 3, 1, 1, 1, 3},
        {"active last: the new last", 3, 2, 2, 1, 2},
        {"left of the active: same terminal", 3, 2, 0, 1, 3},
        {"right of the active: same terminal", 3, 0, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockFixture f;
        f.openTabs(c.tabs);
        // Must come before the close, while position and session number still agree.
        f.recordKeys();
        f.dock->active = c.active;
        // This reference keeps the tab alive, so its `closed` flag can be read once the dock has
        // dropped it.
        auto closing = f.dock->tabs[static_cast<std::size_t>(c.close)];
        f.dock->closeTerminalTab(closing);
        EXPECT_TRUE(closing->closed);
        EXPECT_EQ(f.dock->active, c.wantActive);
        EXPECT_EQ(f.idOf(f.dock->active), c.wantActiveSession);
        // Tabs stand in start order here, so index `close` is session `close` + 1. Taking the last
        // entry also shows that no session is called after the close.
        EXPECT_EQ(f.log->calls.back(), std::to_string(c.close + 1) + " close");
        EXPECT_TRUE(f.dock->open);
    }
}

// Zooms first, so the test can tell that an emptied dock drops the zoom as well as closing, and
// gives focus back to the editor group once.
TEST(TerminalDock, ClosingTheLastTabClosesAndUnzoomsTheDock) {
    DockFixture f;
    f.openTabs(1);
    f.dock->toggleTerminalZoom();
    ASSERT_TRUE(f.dock->zoomed);
    auto tab = f.dock->tabs[0];
    f.dock->closeTerminalTab(tab);
    EXPECT_FALSE(f.dock->open);
    EXPECT_FALSE(f.dock->zoomed);
    EXPECT_FALSE(f.dock->wantFocus);
    EXPECT_EQ(f.dock->active, -1);
    EXPECT_EQ(f.groupFocused, 1);
    // A tab no longer in the dock is ignored.
    f.dock->closeTerminalTab(tab);
    EXPECT_EQ(f.groupFocused, 1);
}

// One dock goes through the whole sequence, so each step relies on the state the previous one
// left. The argument of toggleTerminal stands in for the window's focus flag and decides between
// moving focus and hiding.
TEST(TerminalDock, ToggleAndZoom) {
    DockFixture f;
    // Closed, no tabs: the zoom does nothing; the toggle starts a terminal.
    f.dock->toggleTerminalZoom();
    EXPECT_FALSE(f.dock->zoomed);
    EXPECT_TRUE(f.dock->tabs.empty());
    f.dock->toggleTerminal(false);
    ASSERT_EQ(f.dock->tabs.size(), 1u);
    EXPECT_TRUE(f.dock->open);
    // Open with focus in an editor: only focus moves.
    f.dock->wantFocus = false;
    f.dock->toggleTerminal(false);
    EXPECT_TRUE(f.dock->open);
    EXPECT_TRUE(f.dock->wantFocus);
    // Open with focus inside the dock: hidden, tabs kept, editor focused.
    f.dock->toggleTerminal(true);
    EXPECT_FALSE(f.dock->open);
    EXPECT_EQ(f.dock->tabs.size(), 1u);
    EXPECT_EQ(f.groupFocused, 1);
    // Closed with tabs: the zoom shows it and zooms; zoom survives hiding.
    f.dock->toggleTerminalZoom();
    EXPECT_TRUE(f.dock->open);
    EXPECT_TRUE(f.dock->zoomed);
    // Takes no focus flag: it hides an open dock and shows a closed one, keeping tabs and zoom.
    f.dock->toggleBottomDock();
    EXPECT_FALSE(f.dock->open);
    f.dock->toggleBottomDock();
    EXPECT_TRUE(f.dock->open);
    EXPECT_TRUE(f.dock->zoomed);
    EXPECT_EQ(f.dock->tabs.size(), 1u);
}

// A setting of 0 or below counts as the default 13, so 0 with one step gives 14 and -5 with three
// gives 16. A reset gives 13 whatever the steps. The limits come from the fixture's setter: 48 + 1
// stays 48 and 8 - 1 stays 8.
TEST(TerminalDock, FontZoomGoesThroughTheSetting) {
    struct Case {
        float setting;
        int steps;
        bool reset;
        bool handled;
        float want;
    };
    const Case cases[] = {
        {0, 1, false, true, 14},  {20, -2, false, true, 18}, {20, 0, false, false, 20},
        {20, 0, true, true, 13},  {48, 1, false, true, 48},  {8, -1, false, true, 8},
        {-5, 3, false, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setting << " + " << c.steps);
        DockFixture f;
        f.openTabs(1);
        f.fontSize = c.setting;
        // Called the way a session would call it. The answer and the new size are both needed at
        // once, so nothing here goes through `posted`.
        EXPECT_EQ(f.log->opts[0].onZoom(c.steps, c.reset), c.handled);
        EXPECT_EQ(f.fontSize, c.want);
    }
}

// The queue is read by position: 0 is the first title, 1 the late title, 2 the exit and 3 the exit
// that runs after the dock is gone.
TEST(TerminalDock, CallbacksArePostedAndLateOnesDropped) {
    DockFixture f;
    f.openTabs(2);
    auto first = f.dock->tabs[0];
    f.log->opts[0].onTitle("  build  ");
    EXPECT_EQ(first->title, "");  // only posted
    ASSERT_EQ(f.posted.size(), 1u);
    f.posted[0]();
    EXPECT_EQ(first->title, "  build  ");
    EXPECT_EQ(first->name(), "build");

    // A title arriving after the close is dropped.
    f.log->opts[0].onTitle("late");
    f.dock->closeTerminalTab(first);
    // `first` still keeps the tab alive, so a weak reference to it would resolve; the step has to
    // notice that the tab was closed.
    f.posted[1]();
    EXPECT_EQ(first->title, "  build  ");

    // The shell's exit closes its tab.
    f.log->opts[1].onExit(0);
    f.posted[2]();
    EXPECT_TRUE(f.dock->tabs.empty());

    // The dock gone: posted steps do nothing.
    f.log->opts[1].onExit(0);
    // Drops the fixture's reference between posting and running. The queued step must not keep the
    // dock alive or use it afterwards.
    f.dock.reset();
    f.posted[3]();
}

// The second tab is active after openTabs(2), so only its report counts. No posted step is run:
// the status is taken over directly.
TEST(TerminalDock, SearchStatusOnlyFromTheActiveTab) {
    DockFixture f;
    f.openTabs(2);
    f.log->opts[0].onSearch({"x", 1, 2, false});
    EXPECT_EQ(f.dock->findStatus, TermSearchStatus{});
    f.log->opts[1].onSearch({"x", 1, 2, false});
    EXPECT_EQ(f.dock->findStatus, (TermSearchStatus{"x", 1, 2, false}));
}

// The expected log entries all start with 2, the active session. Ending the find clears the status
// but keeps the query, which is why reopening searches for "abc" without any typing.
TEST(TerminalDock, FindOpensSearchesAgainAndCloses) {
    DockFixture f;
    f.dock->showTerminalFind();
    EXPECT_FALSE(f.dock->findOpen);  // no dock yet
    f.openTabs(2);
    f.log->calls.clear();
    f.dock->showTerminalFind();
    EXPECT_TRUE(f.dock->findOpen);
    EXPECT_TRUE(f.dock->findFocus);
    EXPECT_TRUE(f.log->calls.empty());  // nothing to search for yet
    f.dock->findQuery = "abc";
    // Set by hand, since the fake never reports results; otherwise the later check for an empty
    // status would prove nothing.
    f.dock->findStatus = {"abc", 1, 3, false};
    f.dock->terminalFindNext();
    f.dock->terminalFindPrev();
    f.dock->endTerminalFind(true);
    EXPECT_FALSE(f.dock->findOpen);
    EXPECT_EQ(f.dock->findStatus, TermSearchStatus{});
    EXPECT_EQ(f.dock->findQuery, "abc");
    f.dock->showTerminalFind();  // reopened: the kept query searches at once
    EXPECT_EQ(f.log->calls,
              (std::vector<std::string>{"2 next", "2 prev", "2 endSearch", "2 search abc"}));
    // Switching tabs ends the find.
    f.dock->selectTerminal(0);
    EXPECT_FALSE(f.dock->findOpen);
    // The search is ended on session 2, the tab being left, not on the one selected.
    EXPECT_EQ(f.log->calls.back(), "2 endSearch");
}

TEST(TerminalDock, CloseAllEndsEverySession) {
    DockFixture f;
    f.openTabs(3);
    f.dock->showTerminalFind();
    f.dock->toggleTerminalZoom();
    // A copy of the references, because the dock empties its own list.
    auto tabs = f.dock->tabs;
    f.dock->closeAllTerminals();
    for (const auto& t : tabs)
        EXPECT_TRUE(t->closed);
    // The suffix "close" counts only session closes; "3 endSearch" from the open find does not
    // match.
    EXPECT_EQ(std::count_if(f.log->calls.begin(), f.log->calls.end(),
                            [](const std::string& c) { return c.ends_with("close"); }),
              3);
    EXPECT_TRUE(f.dock->tabs.empty());
    EXPECT_EQ(f.dock->active, -1);
    EXPECT_FALSE(f.dock->open || f.dock->zoomed || f.dock->findOpen || f.dock->wantFocus);
}

TEST(TerminalDock, TabNames) {
    struct Case {
        std::string title, dir, want;
    };
    const Case cases[] = {
        {" vim ", "/w/app", "vim"}, {"  ", "/w/app", "app"}, {"", "/w/app/", "app"},
        {"", "/", "Terminal"},      {"", "", "Terminal"},    {"", ".", "Terminal"},
    };
    for (const auto& c : cases) {
        TermTab t;
        t.title = c.title;
        t.initDir = c.dir;
        EXPECT_EQ(t.name(), c.want) << c.title << "|" << c.dir;
    }
}

// Builds a small tree with regular files, a fifo and two symbolic links, and removes it at the end
// of the test.
struct TempTree {
    fs::path root;
    TempTree() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/tolva-term-XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root / "w/app/lib");
        fs::create_directories(root / "w/ap");
        fs::create_directories(root / "w/src");
        // The unnamed stream is closed at the end of the statement, so the content is on file
        // before any test looks.
        std::ofstream(root / "w/app/lib/u.go") << "package lib\n";
        std::ofstream(root / "w/src/u.go") << "package src\n";
        std::ofstream(root / "home.txt") << "x\n";
        ::mkfifo((root / "w/fifo").c_str(), 0600);
        // One link leads to a regular file and the next to a device, so the link test can tell
        // following a link from merely finding a name.
        fs::create_symlink(root / "w/src/u.go", root / "w/link.go");
        fs::create_symlink("/dev/zero", root / "w/zero");
    }
    ~TempTree() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        // Symbolic links are removed themselves, not followed.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // An empty `rel` gives the root with a trailing slash.
    std::string at(const std::string& rel) const { return (root / rel).string(); }
};

// The cases go down the order of choice: the longest folder holding the document, the first
// existing folder, the document's own directory, then home. Folders match by whole path elements,
// so w/ap does not hold w/app/lib/u.go. A document that does not exist gives no directory, even if
// its parent exists.
TEST(TerminalDock, StartDirectory) {
    TempTree t;
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string reference;
        std::string want;
    };
    const Case cases[] = {
        {"the longest folder holding the document",
         {t.at("w"), t.at("w/app")},
         t.at("w/app/lib/u.go"),
         t.at("w/app")},
        {"a prefix that is no parent does not count",
         {t.at("w/ap"), t.at("w")},
         t.at("w/app/lib/u.go"),
         t.at("w")},
        {"a document outside: the first existing folder",
         {t.at("gone"), t.at("w/ap")},
         "/elsewhere/x.go",
         t.at("w/ap")},
        {"no folders: the document's directory", {}, t.at("w/app/lib/u.go"), t.at("w/app/lib")},
        {"nothing: home", {}, "", t.at("")},
        {"a missing document: home", {}, t.at("w/none.go"), t.at("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockFixture f;
        f.home = t.at("");
        f.folders = c.folders;
        f.reference = c.reference;
        EXPECT_EQ(fs::path(f.dock->terminalDir()), fs::path(c.want));
    }
    // Home is checked too: when it does not exist, the answer is an empty string.
    DockFixture f;
    f.home = t.at("missing");
    EXPECT_EQ(f.dock->terminalDir(), "");
}

// Only links that end at a regular file are opened; URLs, devices, fifos, directories and missing
// files answer false and open nothing. link.go opens under its own path, not that of its target.
TEST(TerminalDock, LinksOpenFilesOnly) {
    TempTree t;
    struct Case {
        const char* text;
        std::string sessionDir;
        bool handled;
        std::string path;
        int line, col;
    };
    const Case cases[] = {
        {"src/u.go:12:5", t.at("w"), true, t.at("w/src/u.go"), 12, 5},
        {" src/u.go:7 ", t.at("w"), true, t.at("w/src/u.go"), 7, 0},
        {"src/u.go", "", true, t.at("w/src/u.go"), 0, 0},  // from the start directory
        {"../src/u.go", t.at("w/ap"), true, t.at("w/src/u.go"), 0, 0},
        {"link.go", t.at("w"), true, t.at("w/link.go"), 0, 0},
        {"~/home.txt", t.at("w"), true, t.at("home.txt"), 0, 0},
        {"https://example.org/x", t.at("w"), false, "", 0, 0},
        {"MAILTO:me@example.org", t.at("w"), false, "", 0, 0},
        {"/dev/zero", t.at("w"), false, "", 0, 0},
        {"zero", t.at("w"), false, "", 0, 0},
        {"fifo", t.at("w"), false, "", 0, 0},
        {"src", t.at("w"), false, "", 0, 0},
        {"src/none.go:3", t.at("w"), false, "", 0, 0},
        {"", t.at("w"), false, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DockFixture f;
        f.home = t.at("");
        f.sessionDir = c.sessionDir;
        f.openTabs(1);
        // openTabs starts in /tmp, so the start directory is replaced here. The case with an empty
        // session directory resolves against it.
        f.dock->tabs[0]->initDir = t.at("w");
        EXPECT_EQ(f.log->opts[0].openLink(c.text), c.handled);
        if (c.handled) {
            ASSERT_EQ(f.opened.size(), 1u);
            EXPECT_EQ(f.opened[0], std::make_tuple(c.path, c.line, c.col));
        } else {
            EXPECT_TRUE(f.opened.empty());
        }
    }
}

TEST(TerminalLinks, LineAndColumnSplit) {
    struct Case {
        const char* text;
        LinkTarget want;
    };
    const Case cases[] = {
        {"a.go", {"a.go"}},
        {"a.go:12", {"a.go", 12, 0}},
        {"a.go:12:5", {"a.go", 12, 5}},
        {"a.go:0", {"a.go:0"}},
        {"a.go:x:5", {"a.go:x", 5, 0}},
        {"a.go:12:", {"a.go:12:"}},
        {":12", {":12"}},
        {"a:b:c.go", {"a:b:c.go"}},
        {"a.go:9999999999", {"a.go:9999999999"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitLineColumn(c.text), c.want);
    }
}

}  // namespace
}  // namespace tolva::app::terminal
