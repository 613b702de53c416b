/*
 * Covers the path from git's log to the history list: parsing the separated records, wording the
 * age of a commit, telling which paths lie in the repository, and reading and showing the history.
 * The parser tests build git's output by hand, and the HistoryRepo tests read a real repository.
 * There views->history() hands out one shared state: fileHistory sets its file and marks it stale,
 * and readHistory, called by the test or by the view during a frame, fills in the commits. For the
 * history of a file, `paths` runs parallel to `commits`.
 */
#include "app/services/git/history.h"

#include <gtest/gtest.h>

#include "app/ui/git_views/views_tests/history_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

using testing::ViewsFixture;

// Fields joined by the unit separator.
std::string record(std::initializer_list<std::string_view> fields) {
    std::string out;
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) out += '\x1f';
        out += f;
        first = false;
    }
    return out;
}

TEST(ParseCommit, NeedsExactlySixFields) {
    struct Case {
        std::string record;
        bool parses;
        int64_t when;
    };
    // Fields are taken by their position, so a missing or a seventh one rejects the whole record.
    // A time that is not a number does not: it becomes 0 and the commit is kept.
    const Case cases[] = {
        {record({"h", "s", "subject", "a", "e", "17"}), true, 17},
        {record({"h", "s", "subject with spaces, no separators", "a", "e", "not a time"}), true, 0},
        {record({"h", "s", "subject", "a", "e"}), false, 0},
        {record({"h", "s", "subject", "a", "e", "17", "extra"}), false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto got = parseCommit(c.record);
        ASSERT_EQ(got.has_value(), c.parses);
        if (got) {
            EXPECT_EQ(got->when, c.when);
        }
    }
    const auto full = parseCommit(record({"abc", "ab", "Fix it", "Ann", "ann@x", "5"}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->hash, "abc");
    EXPECT_EQ(full->shortHash, "ab");
    EXPECT_EQ(full->subject, "Fix it");
    EXPECT_EQ(full->author, "Ann");
    EXPECT_EQ(full->email, "ann@x");
}

TEST(ParseCommits, SkipsRecordsThatDoNotParse) {
    // Each record ends in a record separator and the newline that git prints after it, so the
    // newline lands in front of the next record and must not spoil it. The middle record has five
    // fields and drops out without taking the third along.
    const std::string out = record({"a", "a", "one", "A", "e", "1"}) + "\x1e\n" +
                            record({"b", "b", "two", "B", "e"}) + "\x1e\n" +
                            record({"c", "c", "three", "C", "e", "3"}) + "\x1e\n";
    const auto commits = parseCommits(out);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].subject, "one");
    EXPECT_EQ(commits[1].subject, "three");
}

TEST(Ago, Boundaries) {
    constexpr int64_t day = 86400;
    const struct {
        int64_t age;
        std::string text;
    } cases[] = {
        {-5, "Just now"},
        {59, "Just now"},
        {60, "1 minute ago"},
        {3599, "59 minutes ago"},
        {3600, "1 hour ago"},
        {day - 1, "23 hours ago"},
        {day, "1 day ago"},
        {7 * day, "1 week ago"},
        {29 * day, "4 weeks ago"},
        {30 * day, "1 month ago"},
        {364 * day, "12 months ago"},
        {365 * day, "1 year ago"},
        {800 * day, "2 years ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(ago(1'000'000'000, 1'000'000'000 + c.age), c.text);
    }
}

TEST(InFolder, NeedsASlashAfterTheFolder) {
    // The folder counts as inside itself. Comparing the beginnings alone would also let in
    // "/rx/a.txt", hence the slash, and an empty folder holds nothing rather than everything.
    EXPECT_TRUE(inFolder("/r", "/r"));
    EXPECT_TRUE(inFolder("/r/a.txt", "/r"));
    EXPECT_FALSE(inFolder("/rx/a.txt", "/r"));
    EXPECT_FALSE(inFolder("/a.txt", "/r"));
    EXPECT_FALSE(inFolder("/r/a.txt", ""));
}

class HistoryRepo : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        repo = initRepo("repo");
        ops->repoRoot = repo;
    }

    std::string repo;
};

// An open document answers by its diff base. For a path that is not open, lying at or below the
// root is enough, and git is not asked.
TEST_F(HistoryRepo, TrackedTable) {
    write("repo/kept.txt", "kept\n");
    commitAll(repo, "first");
    write("repo/new.txt", "new\n");
    auto fresh = ws.open(repo + "/new.txt", "new\n");
    fresh->base.clear();  // a never committed file has no diff base
    auto kept = ws.open(repo + "/kept.txt", "kept\n");
    kept->base = "blob";
    const struct {
        std::string path;
        bool tracked;
    } cases[] = {
        {repo + "/kept.txt", true},      // open, with a base
        {repo + "/new.txt", false},      // open, no base
        {repo + "/closed.txt", true},    // not open
        {repo, true},                    // the root itself
        {repo + "x/a.txt", false},       // beside the root
        {path("elsewhere.txt"), false},  // outside
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(views->tracked(c.path), c.tracked);
    }
    // Once the document is taken out of the window its missing base no longer speaks against the
    // path. It lies below the root, so the answer turns to true although the file was never
    // committed.
    ws.w->take(fresh);
    EXPECT_TRUE(views->tracked(repo + "/new.txt"));  // the same file once closed
    // Without a repository root nothing is tracked, not even the open document that has a base.
    ops->repoRoot.clear();
    EXPECT_FALSE(views->tracked(repo + "/kept.txt"));
}

TEST_F(HistoryRepo, ReadsTheRepositoryNewestFirst) {
    for (const char* n : {"one", "two", "three"}) {
        write(std::string("repo/") + n, n);
        commitAll(repo, std::string("add ") + n);
    }
    // The state is shared with the views, so what readHistory stores can be read from `h`
    // directly.
    auto h = views->history();
    readHistory(h, repo, {});
    ASSERT_EQ(h->commits.size(), 3u);
    EXPECT_EQ(h->commits[0].subject, "add three");
    EXPECT_EQ(h->commits[2].subject, "add one");
    EXPECT_EQ(h->commits[0].author, "Tolva Test");
    EXPECT_EQ(h->commits[0].email, "test@tolva.invalid");
    EXPECT_EQ(h->commits[0].when, 1704164645);
    // Names are kept per commit for the history of a single file; for the whole repository the
    // list stays empty.
    EXPECT_TRUE(h->paths.empty());
    EXPECT_FALSE(h->github);
    EXPECT_EQ(h->commits[0].hash.size(), 40u);
    EXPECT_TRUE(h->commits[0].hash.starts_with(h->commits[0].shortHash));
}

TEST_F(HistoryRepo, ANewRootClearsTheHistory) {
    write("repo/a", "a");
    commitAll(repo, "a");
    auto h = views->history();
    readHistory(h, repo, {});
    h->file = "a";
    const uint64_t gen = h->gen;
    // An empty root means that there is no repository. The commits and the chosen file go at once,
    // and `gen` keeps the value it had after the first read.
    readHistory(h, "", {});
    EXPECT_TRUE(h->root.empty());
    EXPECT_TRUE(h->commits.empty());
    EXPECT_TRUE(h->file.empty());
    EXPECT_EQ(h->gen, gen);
}

TEST_F(HistoryRepo, FileHistoryFollowsARename) {
    write("repo/old.txt", "line one\nline two\nline three\n");
    commitAll(repo, "create");
    write("repo/other.txt", "x");
    commitAll(repo, "unrelated");
    // Moved by git and committed without other changes, so the contents are equal and git
    // recognises the rename.
    git(repo, {"mv", "old.txt", "new.txt"});
    commitAll(repo, "rename");
    write("repo/new.txt", "line one\nline two\nline three\nline four\n");
    commitAll(repo, "edit");
    views->fileHistory(repo + "/new.txt");
    auto h = views->history();
    EXPECT_EQ(h->file, "new.txt");
    ASSERT_EQ(ops->shown, std::vector<SidePanel>{SidePanel::git});
    // fileHistory has only chosen the file and opened the panel so far. No frame is drawn in this
    // test, so the read that the view would start is called by hand.
    EXPECT_TRUE(h->stale);
    readHistory(h, repo, {});
    ASSERT_EQ(h->commits.size(), 3u);
    EXPECT_EQ(h->commits[0].subject, "edit");
    EXPECT_EQ(h->commits[1].subject, "rename");
    EXPECT_EQ(h->commits[2].subject, "create");
    // Each entry is the name the file had in the commit of the same index. The rename itself
    // already counts under the new name, and the commit of other.txt does not appear.
    EXPECT_EQ(h->paths, (std::vector<std::string>{"new.txt", "new.txt", "old.txt"}));
}

TEST_F(HistoryRepo, FileHistoryOutsideTheRootDoesNothing) {
    write("repo/a", "a");
    commitAll(repo, "a");
    write("outside.txt", "x");
    views->fileHistory(path("outside.txt"));
    // This path begins with the root but leaves it through "..", so a comparison of the beginnings
    // would take it for a file of the repository.
    views->fileHistory(repo + "/../outside.txt");
    EXPECT_TRUE(views->history()->file.empty());
    EXPECT_TRUE(ops->shown.empty());
}

TEST_F(HistoryRepo, RemoteOnTheHostingService) {
    write("repo/a", "a");
    commitAll(repo, "a");
    EXPECT_FALSE(onGitHub(repo));
    // A remote in the short user@host:path form, with capitals in the host: host names do not
    // depend on case, so it must still be recognised.
    git(repo, {"remote", "add", "origin", "git@GitHub.com:someone/thing.git"});
    EXPECT_TRUE(onGitHub(repo));
}

TEST_F(HistoryRepo, TheTabOpensARowsCommitAtItsPath) {
    write("repo/old.txt", "a\n");
    const std::string first = commitAll(repo, "create");
    git(repo, {"mv", "old.txt", "new.txt"});
    const std::string second = commitAll(repo, "rename");
    views->fileHistory(repo + "/new.txt");
    ChangesEnv env;
    platform::ui::Harness h([&](platform::ui::Context& c) {
        return platform::ui::column().grow().child(views->historyView(c, env));
    });
    // The view reads the history while it is drawn, so the commits are there only after frames
    // have run, and `stale` is cleared by then.
    h.frame();
    h.frame();
    ASSERT_EQ(views->history()->commits.size(), 2u);
    EXPECT_FALSE(views->history()->stale);
    ASSERT_TRUE(h.find(platform::ui::Key("history") / platform::ui::Key(first)));
    // The older commit has to open at old.txt, the name in that commit, since new.txt does not
    // exist there.
    h.click(platform::ui::Key("history") / platform::ui::Key(first));
    h.click(platform::ui::Key("history") / platform::ui::Key(second));
    EXPECT_EQ(opened,
              (std::vector<testing::Opened>{{repo, first, "old.txt"}, {repo, second, "new.txt"}}));
    // Dropping the file makes the view read again in the next frame. The repository has the same
    // two commits, so it is the empty `paths` that shows the list is now that of the whole
    // repository.
    h.click(platform::ui::Key("Show All Commits"));
    h.frame();
    EXPECT_TRUE(views->history()->file.empty());
    EXPECT_EQ(views->history()->commits.size(), 2u);
    EXPECT_TRUE(views->history()->paths.empty());
}

// A commit row has no menu: a secondary click on it does not reach the menu
// of what the list lies in (the side bar's, of files and folders).
TEST_F(HistoryRepo, ARowOpensNoMenu) {
    write("repo/a", "a");
    const std::string hash = commitAll(repo, "a");
    readHistory(views->history(), repo, {});
    ChangesEnv env;
    int outer = 0;
    platform::ui::Harness h([&](platform::ui::Context& c) {
        platform::ui::El col = platform::ui::column().grow().child(views->historyView(c, env));
        // Stands in for the side bar's own menu around the list. A secondary click that the row
        // did not keep to itself would arrive here and be counted.
        return col.onContextMenu([&outer](platform::ui::Point) { outer++; });
    });
    h.frame();
    h.frame();
    const platform::ui::Key row = platform::ui::Key("history") / platform::ui::Key(hash);
    ASSERT_TRUE(h.find(row));
    h.click(row, platform::ui::buttons::Secondary);
    EXPECT_EQ(outer, 0);
    EXPECT_TRUE(opened.empty()) << "nor does it open the commit";
}

TEST(ParseFileCommits, AnEmptyNameRepeatsThePreviousPath) {
    // Built with a length, because a string literal with a NUL in it would end there when it is
    // appended.
    const std::string nul(1, '\0');
    // A record is followed by a NUL, and the file's name by another. The second commit has an
    // empty name and takes "new.txt" from the one before it, then the third brings "old.txt".
    const std::string out = "\x1e" + record({"a", "a", "one", "A", "e", "1"}) + nul + "\nnew.txt" +
                            nul + "\x1e" + record({"b", "b", "two", "B", "e", "2"}) + nul + nul +
                            "\x1e" + record({"c", "c", "three", "C", "e", "3"}) + nul +
                            "\nold.txt" + nul;
    const FileCommits fc = parseFileCommits(out, "asked.txt");
    EXPECT_EQ(fc.paths, (std::vector<std::string>{"new.txt", "new.txt", "old.txt"}));
    // With no earlier commit to take a name from, the path that was asked for is used.
    const FileCommits first =
        parseFileCommits("\x1e" + record({"a", "a", "s", "A", "e", "1"}) + nul, "asked.txt");
    EXPECT_EQ(first.paths, std::vector<std::string>{"asked.txt"});
}

}  // namespace
}  // namespace tolva::app::git
