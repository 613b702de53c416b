/*
 * Tests the commit box on real repositories from the staging fixture and, for its drawing, in a UI
 * harness. The recording host keeps notices and reads in `log` and questions in `boxes`; a test
 * answers a question by calling its entry in `answers`, 0 to go on and 1 to cancel. By default an
 * action's results are there when the call returns. Tests about timing put in a `TestQueue`, which
 * holds the results back until `finish`.
 */
#include "app/ui/git_views/commit_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/git_views/staging_testing.h"
#include "editor/document/buffer.h"
#include "platform/msgfmt/registry.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

class CommitBoxTest : public testing::StagingFixture {
protected:
    void SetUp() override {
        // The base comes first: it makes the repository that the setting below is written to.
        StagingFixture::SetUp();
        // Git keeps the message as it came, so the test sees what was sent.
        git(repo, {"config", "commit.cleanup", "verbatim"});
    }

    std::string head() {
        const std::string out = git(repo, {"rev-parse", "HEAD"});
        // Cuts off the newline git prints, so hashes can be compared.
        return out.substr(0, out.find('\n'));
    }

    // Checks or unchecks Amend as its checkbox does.
    void setAmend(bool on) {
        // The flag changes before the call, as `amendChanged` expects.
        changes->amend = on;
        amendChanged(panel());
    }
};

// The commit box with a stand-in for the editor element that hands out the
// message editor's state.
struct BoxHarness {
    // `p` and `editor` come before `h`, whose build callback uses both. The callback holds `this`,
    // so a harness object must not be moved.
    GitPanel p;
    editor::State* editor = nullptr;
    ui::Harness h;

    explicit BoxHarness(GitPanel panel, float width = 320)
        : p(std::move(panel)),
          h(
              [this](ui::Context& c) {
                  return ui::column().grow().child(
                      commitBox(c, p, {}, [this](ui::Context&, editor::State& s) {
                          // The state lives in the window between frames, so tests can edit
                          // through this pointer after the build.
                          editor = &s;
                          return ui::box();
                      }));
              },
              {width, 400}) {
        // The first frame runs here, so `editor` is set once the constructor returns.
        h.frame();
    }

    // The rebuild runs the build callback again, which is what carries text between the editor and
    // the tab.
    void frame() {
        h.window().rebuild();
        h.frame();
    }
};

TEST(CommitBoxStates, TheButtonFollowsTheTab) {
    struct Case {
        const char* name;
        std::vector<GitChange> staged, unstaged;
        std::string message;
        bool amend, amendLoaded, committing;
        std::vector<std::string> args;
        const char* label;
        bool enabled;
    };
    const std::vector<std::string> plain = {"commit", "-F", "-"}, all = {"commit", "-a", "-F", "-"},
                                   amend = {"commit", "--amend", "-F", "-"};
    const GitChange added{'A', "a", ""}, newFile{'?', "n", ""}, changed{'M', "m", ""};
    // Each row sets one state of the tab and the command, label and button state that follow.
    // "only untracked" has the arguments of `commit -a` but no tracked change, so the button is
    // off; "amend loading" and "amend ready" differ only in `amendLoaded`.
    const Case cases[] = {
        {"only untracked", {}, {newFile}, "m", false, false, false, all, "Commit Tracked", false},
        {"a tracked change",
         {},
         {newFile, changed},
         "m",
         false,
         false,
         false,
         all,
         "Commit Tracked",
         true},
        {"staged", {added}, {newFile}, "m", false, false, false, plain, "Commit", true},
        {"no message", {added}, {}, "", false, false, false, plain, "Commit", false},
        {"white space", {added}, {}, " \n\t ", false, false, false, plain, "Commit", false},
        {"amend loading", {}, {}, "m", true, false, false, amend, "Commit", false},
        {"amend ready", {}, {}, "m", true, true, false, amend, "Commit", true},
        {"committing", {added}, {}, "m", false, false, true, plain, "Commit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<testing::RecordingHost>();
        GitPanel p{host, std::make_shared<Changes>()};
        // A commit that starts fails there.
        host->root_ = p.changes->root = "/nonexistent/tolva-repository";
        listOf(p.changes->files, Section::Staged) = c.staged;
        listOf(p.changes->files, Section::Unstaged) = c.unstaged;
        p.changes->message = c.message;
        p.changes->amend = c.amend;
        p.changes->amendLoaded = c.amendLoaded;
        p.changes->committing = c.committing;
        EXPECT_EQ(commitArgs(*p.changes).args, c.args);
        BoxHarness b(p);
        const ui::Node* button = b.h.find(ui::Key("commit"));
        ASSERT_TRUE(button && button->access);
        EXPECT_EQ(button->access->label, c.label);
        EXPECT_EQ(b.h.findByText(c.label).size(), 1u);
        // The Disabled bit has to be absent exactly where the case expects a working button.
        EXPECT_EQ((button->access->states & ui::states::Disabled) == 0, c.enabled);
        // A click on a disabled button starts nothing.
        b.h.click(ui::Key("commit"));
        // A commit that starts fails at the missing path but still logs one "readGit", which tells
        // a click that did something from one that did nothing.
        EXPECT_EQ(std::ranges::count(host->log, "readGit"), c.enabled ? 1 : 0);
    }
}

// In Chinese, Amend and "Commit Tracked" together are wider than the side
// bar at its default width (220): the button keeps inside the box and cuts
// its label.
TEST(CommitBoxLayout, TheButtonFitsTheDefaultSideBarInChinese) {
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    auto host = std::make_shared<testing::RecordingHost>();
    GitPanel p{host, std::make_shared<Changes>()};
    listOf(p.changes->files, Section::Unstaged) = {{'M', "m", ""}};
    p.changes->message = "m";
    BoxHarness b(p, 220);
    const ui::Rect button = b.h.rect(ui::Key("commit"));
    const ui::Rect amend = b.h.rect(ui::Key("amend"));
    // The hook is global, so it is cleared before the checks: a failing ASSERT returns early and
    // would leave later tests in Chinese. The layout is already done by then.
    platform::msgfmt::setLocaleHook(nullptr);
    EXPECT_GT(button.w, 0);
    // The box has a padding of 8, so the button's right edge may reach 212 at most.
    EXPECT_LE(button.x + button.w, 220 - 8) << "inside the box's padding";
    EXPECT_LE(amend.x + amend.w, button.x) << "Amend keeps its whole text";
    // Goes down from the button through its content box to the text.
    const ui::Node* label = b.h.find(ui::Key("commit"))->first->first;
    ASSERT_TRUE(label && label->text);
    EXPECT_LE(label->rect.x + label->rect.w, button.x + button.w);
}

TEST_F(CommitBoxTest, PlainAndTrackedCommitsSendTheMessageUnchanged) {
    write("r/a.txt", "a\n");
    git(repo, {"add", "--", "a.txt"});
    readTab();
    // Spaces at the start, a tab and blank lines at the end: any trimming on the way to git would
    // show.
    const std::string message = "  Lead line \n\n body\t\n\n";
    changes->message = message;
    commitNow(panel());
    EXPECT_EQ(headMessage(), message);
    // A plain commit has no text set aside, so the box ends up empty.
    EXPECT_EQ(changes->message, "");
    EXPECT_FALSE(changes->committing);

    // Nothing staged: all tracked changes, the new file left out.
    write("r/a.txt", "a2\n");
    write("r/new.txt", "n\n");
    readTab();
    EXPECT_EQ(commitArgs(*changes).label, "Commit Tracked");
    changes->message = "second";
    commitNow(panel());
    EXPECT_EQ(headMessage(), "second");
    // `commit -a` took the change to a.txt and left the untracked file alone.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? new.txt\n");
    EXPECT_EQ(std::ranges::count(host->log, "readGit"), 2);
}

TEST_F(CommitBoxTest, AFailedCommitKeepsTheMessage) {
    write("r/a.txt", "a\n");
    git(repo, {"add", "--", "a.txt"});
    write("hooks/pre-commit", "#!/bin/sh\necho refused >&2\nexit 1\n");
    // Git skips a hook that is not executable, and the commit would then succeed.
    std::filesystem::permissions(path("hooks/pre-commit"), std::filesystem::perms::owner_all);
    git(repo, {"config", "core.hooksPath", path("hooks")});
    readTab();
    changes->message = "kept";
    commitNow(panel());
    // On an error `finishCommit` is not reached, so the text is still there, and the button is
    // released for another try.
    EXPECT_EQ(changes->message, "kept");
    EXPECT_FALSE(changes->committing);
    // The hook's words on standard error reach the user as the first notice.
    EXPECT_EQ(host->log.front(), "notify refused");
}

TEST_F(CommitBoxTest, FinishCommitKeepsWhatWasTypedAfterSending) {
    struct Case {
        const char* name;
        std::string now;
        uint64_t gen;
        std::string want;
    };
    // The tab is at generation 4. A commit sent at 3 is older than the last toggle, so it changes
    // neither the message nor `amend`, although the text still matches.
    const Case cases[] = {
        {"unchanged: the draft comes back", "sent", 4, "draft"},
        {"edited after sending", "edited", 4, "edited"},
        {"Amend toggled since", "sent", 3, "sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Changes ch;
        ch.message = c.now;
        ch.amendGen = 4;
        ch.amend = true;
        ch.amendLoaded = true;
        ch.draft = "draft";
        finishCommit(ch, "sent", "draft", c.gen);
        EXPECT_EQ(ch.message, c.want);
        EXPECT_EQ(ch.amend, c.gen != 4);
    }
}

TEST_F(CommitBoxTest, AmendLoadsHeadUnlessTypedAndUncheckingRestores) {
    write("r/a.txt", "a\n");
    commitAll(repo, "first\n\nbody");
    // Holds the answer of the load back, so the test can type between the toggle and its arrival.
    testing::TestQueue queue;
    host->poster_ = queue.poster();

    changes->message = "earlier";
    setAmend(true);
    // The text now differs from the draft "earlier", so HEAD's message does not replace it, yet
    // the amend still becomes ready.
    changes->message = "typed meanwhile";
    queue.finish(1);
    EXPECT_TRUE(changes->amendLoaded);
    EXPECT_EQ(changes->message, "typed meanwhile");
    setAmend(false);
    // What was typed during the amend is gone; the text from before the toggle is back.
    EXPECT_EQ(changes->message, "earlier");
    EXPECT_FALSE(changes->amendLoaded);

    setAmend(true);
    queue.finish(1);
    EXPECT_EQ(changes->message, "first\n\nbody");
    // HEAD's message fills the box this time because nothing was typed, and the draft keeps the
    // earlier text for unchecking.
    EXPECT_EQ(changes->draft, "earlier");
}

TEST_F(CommitBoxTest, AnAnswerOfAnOlderToggleIsDropped) {
    write("r/a.txt", "a\n");
    commitAll(repo, "first");
    testing::TestQueue queue;
    host->poster_ = queue.poster();
    changes->message = "mine";
    setAmend(true);
    // HEAD changes only after the first load has read it.
    queue.waitPosted();
    write("r/b.txt", "b\n");
    commitAll(repo, "second");
    // Off and on again raises `amendGen` twice, so the first answer no longer matches although
    // Amend is on as before.
    setAmend(false);
    setAmend(true);
    // Lets both answers in. Had the first been taken, the box would hold "first", differ from the
    // draft, and keep the second out.
    queue.finish(2);
    EXPECT_EQ(changes->message, "second");
    EXPECT_TRUE(changes->amendLoaded);
}

TEST_F(CommitBoxTest, AmendingAPushedCommitAsksFirst) {
    write("r/a.txt", "a\n");
    commitAll(repo, "first");
    bareRemote(repo, "remote.git");
    // `-u` sets the upstream that the check for a pushed commit compares with.
    git(repo, {"push", "-q", "-u", "origin", "main"});
    const std::string pushed = head();
    // Becomes the draft when Amend turns on, and comes back after the amend below.
    changes->message = "before amend";
    setAmend(true);
    ASSERT_TRUE(changes->amendLoaded);
    changes->message = "amended";

    commitNow(panel());
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].message, "Amend a commit that is already pushed?");
    EXPECT_EQ(host->boxes[0].detail,
              "The branch will then diverge from its upstream, and Tolva has no force push.");
    // The flag stays set while the question is open, so no second commit can start.
    EXPECT_TRUE(changes->committing);
    host->answers[0](1);
    // Cancel releases the flag without running git, and HEAD stays where it was.
    EXPECT_FALSE(changes->committing);
    EXPECT_EQ(head(), pushed);

    commitNow(panel());
    ASSERT_EQ(host->boxes.size(), 2u);
    host->answers[1](0);
    EXPECT_NE(head(), pushed);
    EXPECT_EQ(headMessage(), "amended");
    // The commit succeeded with the text unchanged, so the draft set aside replaces it.
    EXPECT_EQ(changes->message, "before amend");
    EXPECT_FALSE(changes->amend);

    // Not on the upstream: no question.
    setAmend(true);
    changes->message = "again";
    commitNow(panel());
    // The amended commit is not on the upstream, so the count stays at the two earlier questions.
    EXPECT_EQ(host->boxes.size(), 2u);
    EXPECT_EQ(headMessage(), "again");
}

TEST_F(CommitBoxTest, AmendInAnEmptyRepositoryUnchecksWithANotice) {
    changes->message = "typed";
    setAmend(true);
    EXPECT_FALSE(changes->amend);
    EXPECT_TRUE(changes->draft.empty());
    // The load failed before anything was replaced, so the user's text never left the box.
    EXPECT_EQ(changes->message, "typed");
    ASSERT_EQ(host->log.size(), 1u);
    // Only the start is compared, as the rest of the line is git's own wording.
    EXPECT_TRUE(host->log[0].starts_with("notify fatal:")) << host->log[0];
}

TEST_F(CommitBoxTest, UncommitRefusesRootAndMergeCommits) {
    uncommit(panel());  // no commit at all
    write("r/a.txt", "a\n");
    commitAll(repo, "root");
    // A root commit has no parents, so it gets the same notice as the call before any commit.
    uncommit(panel());
    git(repo, {"checkout", "-q", "-b", "side"});
    write("r/b.txt", "b\n");
    commitAll(repo, "side");
    git(repo, {"checkout", "-q", "main"});
    // Main needs a commit of its own, or the merge would just fast-forward and there would be no
    // commit with two parents.
    write("r/c.txt", "c\n");
    commitAll(repo, "main");
    git(repo, {"merge", "-q", "--no-edit", "side"});
    uncommit(panel());
    EXPECT_EQ(host->log, (std::vector<std::string>{"notify HEAD has no parent commit to go back to",
                                                   "notify HEAD has no parent commit to go back to",
                                                   "notify A merge commit can't be uncommitted"}));
    // The refusals come before any question.
    EXPECT_TRUE(host->boxes.empty());
}

TEST_F(CommitBoxTest, UncommitResetsSoftlyAndFillsOnlyAnEmptyBox) {
    write("r/a.txt", "a\n");
    commitAll(repo, "first");
    const std::string first = head();
    // The first round starts with an empty box, which takes the commit's message; the second has
    // text in it, which must stay.
    for (const std::string box : {"", "kept"}) {
        SCOPED_TRACE(box);
        write("r/b.txt", "b" + box + "\n");
        commitAll(repo, "second “quoted”\n\nbody");
        changes->message = box;
        // Emptied so that index 0 is this round's question.
        host->boxes.clear();
        host->answers.clear();
        uncommit(panel());
        ASSERT_EQ(host->boxes.size(), 1u);
        // Only the subject line goes into the question, and its own quotation marks stay.
        EXPECT_EQ(host->boxes[0].message, "Uncommit “second “quoted””?");
        EXPECT_EQ(host->boxes[0].detail, "Its changes go back to the staged changes.");
        host->answers[0](0);
        EXPECT_EQ(head(), first);
        // The soft reset leaves the file of the undone commit in the index.
        EXPECT_EQ(stagedPaths(), std::vector<std::string>{"b.txt"});
        EXPECT_EQ(changes->message, box.empty() ? "second “quoted”\n\nbody" : box);
        // Throws the staged file away, so the next round starts from the first commit again.
        git(repo, {"reset", "-q", "--hard"});
    }
    // A pushed commit says the branch will diverge; Cancel changes nothing.
    write("r/c.txt", "c\n");
    commitAll(repo, "third");
    bareRemote(repo, "remote.git");
    git(repo, {"push", "-q", "-u", "origin", "main"});
    uncommit(panel());
    EXPECT_EQ(host->boxes.back().detail,
              "Its changes go back to the staged changes. The branch will then diverge from its "
              "upstream, and Tolva has no force push.");
    host->answers.back()(1);
    // Cancel leaves the third commit in place, so HEAD has not gone back to the first.
    EXPECT_NE(head(), first);
}

TEST_F(CommitBoxTest, TheMessageEditorAndTheTabStayInStepAndCtrlEnterCommits) {
    write("r/a.txt", "a\n");
    git(repo, {"add", "--", "a.txt"});
    readTab();
    changes->message = "from the tab";
    BoxHarness b(panel());
    ASSERT_NE(b.editor, nullptr);
    EXPECT_EQ(b.editor->Document->String(), "from the tab");
    EXPECT_EQ(b.editor->LineNumbers, editor::LineNumbers::none);
    EXPECT_TRUE(b.editor->SoftWrap);
    EXPECT_EQ(b.editor->Placeholder, "Commit Message");
    // Two lines at least, ten at most.
    const float two = b.h.rect(ui::Key("commitMessage")).h;
    // Stands for typing: a change of the document itself, which the next frame takes over into the
    // tab. It has twelve lines, so the height stops at ten.
    b.editor->Document->Set("typed\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    b.frame();
    EXPECT_EQ(changes->message, "typed\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    // With a font size of 14, for instance, two lines are 50 high and ten are 218, between 200 and
    // 300.
    EXPECT_GT(b.h.rect(ui::Key("commitMessage")).h, 4 * two);
    EXPECT_LT(b.h.rect(ui::Key("commitMessage")).h, 6 * two);
    // The other direction: the document is as the box left it, so the tab's new message wins.
    changes->message = "set by an action";
    b.frame();
    EXPECT_EQ(b.editor->Document->String(), "set by an action");

    // Enter alone is the editor's; the primary modifier with it commits.
    EXPECT_FALSE(b.editor->OnInput(ui::KeyDown{.key = ui::keys::Enter}));
    // Returning true tells the editor the key is used, so no line break is added.
    EXPECT_TRUE(b.editor->OnInput(ui::KeyDown{.key = ui::keys::Enter, .mods = ui::mods::Primary}));
    EXPECT_EQ(headMessage(), "set by an action");
    EXPECT_EQ(changes->message, "");
    // The commit emptied only the tab's message; the editor follows with the next build.
    b.frame();
    EXPECT_EQ(b.editor->Document->String(), "");
}

}  // namespace
}  // namespace tolva::app::git
