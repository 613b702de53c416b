/*
 * Runs the hunk actions against a real git repository and compares the index and the worktree
 * afterwards. The first tests take hunks from `git diff` and pass them straight to `stageHunkIn`
 * and `discardHunkIn`; the last one clicks the buttons of `hunkRow` in a UI harness. The fixture's
 * host records notices, refreshes and questions, so a test can also tell whether git refused a
 * patch. Steps within a test build on each other, since each action changes the state that the
 * next one starts from.
 */
#include "app/ui/git_views/hunk_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/git_views/staging_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

class HunkActionsTest : public testing::StagingFixture {
protected:
    // The hunks of `file` as the staged or unstaged view reads them.
    std::vector<diff::PatchHunk> hunksOf(bool staged, const std::string& file) {
        // The output must not depend on the user's git settings, so colours and external diff
        // tools are off and the prefixes are fixed. Literal pathspecs make names such as "*" or
        // ":(top)x" match only themselves.
        std::vector<std::string> args = {"--literal-pathspecs", "diff",
                                         "--no-color",          "--no-ext-diff",
                                         "--src-prefix=a/",     "--dst-prefix=b/"};
        if (staged) args.push_back("--cached");
        // After "--" a name such as "-dash" is read as a path and not as an option.
        args.insert(args.end(), {"--", file});
        const diff::ParsedPatch patch = diff::ParsePatch(git(repo, args));
        EXPECT_FALSE(patch.error) << patch.error->message;
        // No difference means no file in the patch, which counts as no hunks.
        return patch.files.empty() ? std::vector<diff::PatchHunk>{} : patch.files[0].Hunks;
    }

    std::string indexText(const std::string& file) {
        // ":" before the path names the entry in the index, so this reads the staged content
        // whatever the worktree holds.
        return git(repo, {"--literal-pathspecs", "cat-file", "blob", ":" + file});
    }

    // Matches plain notices and errors alike, as both are logged with a "notify" prefix.
    bool notified() const {
        return std::ranges::any_of(host->log,
                                   [](const std::string& l) { return l.starts_with("notify"); });
    }
};

// Twenty numbered lines; `changed` lines get an upper-case L.
std::string twentyLines(std::initializer_list<int> changed) {
    // For example `{2}` gives "l1", "L2", "l3" and so on up to "l20", each with a line break.
    std::string text;
    for (int i = 1; i <= 20; i++)
        text +=
            (std::ranges::find(changed, i) != changed.end() ? "L" : "l") + std::to_string(i) + "\n";
    return text;
}

TEST_F(HunkActionsTest, StageUnstageAndDiscardOneOfTwoHunks) {
    write("r/f", twentyLines({}));
    commitAll(repo, "one");
    write("r/f", twentyLines({2, 19}));
    const std::vector<diff::PatchHunk> two = hunksOf(false, "f");
    ASSERT_EQ(two.size(), 2u);

    stageHunkIn(host, repo, "f", false, two[0]);
    EXPECT_EQ(indexText("f"), twentyLines({2}));
    // Changed in both the index and the worktree: each view has its own hunk.
    ASSERT_EQ(hunksOf(true, "f").size(), 1u);
    ASSERT_EQ(hunksOf(false, "f").size(), 1u);
    // Staging the first hunk replaces a line without adding any, so the second one keeps its
    // start.
    EXPECT_EQ(hunksOf(false, "f")[0].NewStart, two[1].NewStart);

    stageHunkIn(host, repo, "f", true, hunksOf(true, "f")[0]);
    EXPECT_EQ(indexText("f"), twentyLines({}));
    EXPECT_EQ(hunksOf(false, "f"), two);

    // `two` was read before the staging, yet its second hunk still fits, because the worktree has
    // not changed since.
    discardHunkIn(host, repo, "f", two[1]);
    EXPECT_EQ(indexText("f"), twentyLines({}));
    EXPECT_EQ(hunksOf(false, "f").size(), 1u);
    EXPECT_EQ(hunksOf(false, "f")[0].Lines, two[0].Lines);
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
    // Each action refreshes as every repository-changing command does.
    EXPECT_EQ(std::ranges::count(host->log, "readGit"), 3);
}

TEST_F(HunkActionsTest, TheLastHunkWithoutAFinalLineBreak) {
    write("r/f", "a\nb\n");
    commitAll(repo, "one");
    // The last line changes and also loses its line break, so git ends the hunk with a marker line
    // that begins with a backslash.
    write("r/f", "a\nc");
    const std::vector<diff::PatchHunk> hunks = hunksOf(false, "f");
    ASSERT_EQ(hunks.size(), 1u);
    // The marker has to travel in the hunk's lines; without it the patch would stage "c" with a
    // line break.
    ASSERT_TRUE(hunks[0].Lines.back().starts_with("\\"));
    stageHunkIn(host, repo, "f", false, hunks[0]);
    EXPECT_EQ(indexText("f"), "a\nc");
    stageHunkIn(host, repo, "f", true, hunksOf(true, "f")[0]);
    EXPECT_EQ(indexText("f"), "a\nb\n");
    // Staging and unstaging left the worktree at "a\nc", so the hunk read at the start can still
    // be reversed there.
    discardHunkIn(host, repo, "f", hunks[0]);
    EXPECT_TRUE(hunksOf(false, "f").empty());
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
}

TEST_F(HunkActionsTest, AwkwardNamesGoThroughThePatch) {
    // Spaces, a leading dash, a tab, a quote, non-ASCII text, a byte that is not UTF-8 and
    // pathspec syntax each have to survive both the diff and the patch header.
    const std::vector<std::string> names = {"sp ace.txt", "-dash",   "tab\tname", "quo\"te",
                                            "d/uni ü",    "bad\xff", ":(top)x",   "*"};
    for (const std::string& n : names)
        write("r/" + n, "one\n");
    commitAll(repo, "one");
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        write("r/" + n, "two\n");
        const std::vector<diff::PatchHunk> hunks = hunksOf(false, n);
        ASSERT_EQ(hunks.size(), 1u);
        stageHunkIn(host, repo, n, false, hunks[0]);
        EXPECT_EQ(indexText(n), "two\n");
    }
    EXPECT_FALSE(notified()) << ::testing::PrintToString(host->log);
}

TEST_F(HunkActionsTest, TheRowSendsTheHunkHeldAtClickTimeAndDiscardAsks) {
    write("r/d/f.txt", twentyLines({}));
    commitAll(repo, "one");
    write("r/d/f.txt", twentyLines({2, 19}));
    std::vector<diff::PatchHunk> held = hunksOf(false, "d/f.txt");
    ASSERT_EQ(held.size(), 2u);
    // Stands for the view's lookup: it points into `held`, so changing `held` changes what the
    // next click finds, and an index past the end gives null.
    const auto hunkAt = [&held](size_t i) { return i < held.size() ? &held[i] : nullptr; };
    bool staged = false;
    ui::Harness h(
        [&](ui::Context& c) {
            const HunkFile file{repo, staged, "d/f.txt", hunkAt};
            return ui::column()
                .grow()
                .child(hunkRow(c, host, {}, file, 0))
                .child(hunkRow(c, host, {}, file, 1));
        },
        {400, 200});
    h.frame();
    const auto button = [](size_t i, const char* which) {
        return ui::Key("hunk") / ui::Key("d/f.txt") / ui::Key(i) / ui::Key(which);
    };
    h.click(button(0, "stage"));
    EXPECT_EQ(indexText("d/f.txt"), twentyLines({2}));
    // Before the view reloads the row still holds the hunk just staged,
    // which git refuses now.
    host->log.clear();
    h.click(button(0, "stage"));
    ASSERT_TRUE(notified());
    EXPECT_TRUE(host->log.front().starts_with("notify error:")) << host->log.front();
    EXPECT_EQ(indexText("d/f.txt"), twentyLines({2}));

    h.click(button(1, "discard"));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].message, "Discard this hunk of f.txt?");
    EXPECT_EQ(host->boxes[0].detail, "Changes that aren't staged can't be recovered.");
    EXPECT_EQ(host->boxes[0].okLabel, "Discard");
    // The question took a copy: a reload meanwhile does not change the hunk.
    held.clear();
    host->answers[0](0);
    EXPECT_TRUE(hunksOf(false, "d/f.txt").empty());

    staged = true;
    held = hunksOf(true, "d/f.txt");
    // `staged` and `held` are plain locals that the window does not watch, so the new row has to
    // be requested.
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.find(button(0, "discard")), nullptr);
    const ui::Node* unstage = h.find(button(0, "stage"));
    ASSERT_TRUE(unstage && unstage->access);
    EXPECT_EQ(unstage->access->label, "Unstage");
    h.click(button(0, "stage"));
    EXPECT_EQ(indexText("d/f.txt"), twentyLines({}));
    // A row past the hunks the view holds does nothing.
    host->log.clear();
    // `held` has one hunk by now, so index 1 yields null and the click returns before it runs git
    // or logs anything.
    h.click(button(1, "stage"));
    EXPECT_TRUE(host->log.empty());
}

}  // namespace
}  // namespace tolva::app::git
