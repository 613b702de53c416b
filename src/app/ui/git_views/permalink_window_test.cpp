/*
 * Pins down the permalink command: which lines of a selection go into the link, and which copy,
 * open and notice calls follow from the state of the repository, the document and the disk. The
 * repository tests change one thing at a time between calls, so each expectation builds on the git
 * commands before it. Recorded stands in for the window and turns its calls into an ordered log.
 */
#include "app/ui/git_views/permalink_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

class PermalinkWindowTest : public testing::HostedFixture {};

TEST(PermalinkTest, SelectedLines) {
    struct Case {
        int64_t anchor, head, first, last;
    };
    // Lines of three bytes: line n starts at 3n.
    const std::vector<Case> cases = {
        {6, 6, 2, 2},   // a caret alone
        {6, 12, 2, 3},  // up to the start of a line leaves it out
        {12, 6, 2, 3},  // backwards alike
        {6, 13, 2, 4},  // into it takes it
        {7, 8, 2, 2},   // within one line
        {6, 9, 2, 2},   // one whole line
        {0, 18, 0, 5},  // everything, to the empty last line
    };
    for (const Case& c : cases) {
        editor::State st;
        st.Document = editor::NewBuffer("l0\nl1\nl2\nl3\nl4\nl5\n");
        st.Select(c.anchor, c.head);
        EXPECT_EQ(selectedLines(st), std::pair(c.first, c.last)) << c.anchor << "-" << c.head;
    }
}

// A window's actions, recorded.
struct Recorded {
    std::vector<std::string> log;
    LinkActions actions() {
        // The callbacks hold this, so the Recorded must stay in place for as long as the
        // LinkActions are used.
        LinkActions a;
        a.copy = [this](std::string_view u) { log.push_back("copy " + std::string(u)); };
        a.open = [this](std::string_view u) -> Result<void> {
            log.push_back("open " + std::string(u));
            return {};
        };
        a.notify = [this](std::string_view t) { log.push_back("notice " + std::string(t)); };
        a.notifyError = [this](std::string_view t) { log.push_back("error " + std::string(t)); };
        return a;
    }
};

TEST_F(PermalinkWindowTest, NoticesOfEveryState) {
    const std::string repo = initRepo("r");
    write("r/src/f.txt", "one\ntwo\nthree\n");
    const std::string head = commitAll(repo, "one");
    const std::string file = path("r/src/f.txt");
    const std::string link = "https://code.test/o/n/blob/" + head + "/src/f.txt#L2";

    auto run = [&](bool open, bool dirty) {
        auto d = newDocWithStamp(file, "one\ntwo\nthree\n", Stamp{});
        d->base = "blob";
        if (dirty) d->state.Document->Set("one\ntwo!\nthree\n");
        // Offset 5 is inside the second line, bytes 4 to 6, which gives the #L2 of the link. The
        // dirty text adds its mark after that point, so the line stays the same.
        d->state.Select(5, 5);
        Recorded r;
        permalink(*d, open, r.actions());
        return r.log;
    };

    // No remote on the service: nothing copied.
    EXPECT_EQ(run(false, false), std::vector<std::string>{"error " + StatusNoGitHub()});
    git(repo, {"remote", "add", "origin", "https://code.test/o/n.git"});

    const std::string changed = "notice " + StatusPermalinkChanged();
    const std::string notPushed = "notice " + StatusNotPushed();
    const std::string copied = "notice " + StatusPermalinkCopied();
    using Log = std::vector<std::string>;
    // While no tracking ref of origin holds the commit, the link is still handed out, with a
    // notice. A dirty document has its own notice, which takes the place of the one on pushing.
    EXPECT_EQ(run(false, false), (Log{"copy " + link, notPushed}));
    EXPECT_EQ(run(true, false), (Log{"open " + link, notPushed}));
    EXPECT_EQ(run(false, true), (Log{"copy " + link, changed}));

    // Writing the tracking ref by hand makes the commit count as pushed without a server. Opening
    // then gives no notice at all, while copying confirms itself.
    git(repo, {"update-ref", "refs/remotes/origin/main", "HEAD"});
    EXPECT_EQ(run(false, false), (Log{"copy " + link, copied}));
    EXPECT_EQ(run(true, false), (Log{"open " + link}));
    EXPECT_EQ(run(true, true), (Log{"open " + link, changed}));

    write("r/src/f.txt", "changed on disk\n");
    EXPECT_EQ(run(false, false), (Log{"copy " + link, changed}));
    EXPECT_EQ(run(true, false), (Log{"open " + link, changed}));

    // A tracking ref of another remote does not count.
    write("r/src/f.txt", "one\ntwo\nthree\n");
    git(repo, {"update-ref", "-d", "refs/remotes/origin/main"});
    git(repo, {"update-ref", "refs/remotes/other/main", "HEAD"});
    EXPECT_EQ(run(false, false), (Log{"copy " + link, notPushed}));
}

TEST_F(PermalinkWindowTest, OnlyLinkableDocumentsAndReadErrors) {
    const std::string repo = initRepo("r");
    git(repo, {"remote", "add", "origin", "https://code.test/o/n.git"});
    write("r/f.txt", "x\n");
    Recorded r;
    auto d = newDocWithStamp(path("r/f.txt"), "x\n", Stamp{});
    // No base: not a file git knows.
    permalink(*d, false, r.actions());
    EXPECT_TRUE(r.log.empty());
    d->base = "blob";
    d->kind = DocKind::comparison;
    permalink(*d, false, r.actions());
    EXPECT_TRUE(r.log.empty());
    // No commit yet: the error's first line.
    d->kind = DocKind::text;
    permalink(*d, false, r.actions());
    // The earlier calls logged nothing, so the one entry is the last call's. An empty log must
    // stop the test here, as the next lines read its first entry.
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_TRUE(r.log[0].starts_with("error ")) << r.log[0];
    EXPECT_EQ(r.log[0].find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tolva::app::git
