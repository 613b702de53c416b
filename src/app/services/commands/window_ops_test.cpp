/*
 * Runs commands by their ids on a window built from test doubles and checks what they leave
 * behind: document text, stored settings, closed paths, or the state of a real git repository. A
 * test fills a `fake::Ops` set, installs it on the workspace's App and then calls `run`. Text rows
 * reach the real text commands through the forwarding double, and git rows reach the real branch
 * and remote commands in the same way. Panels are not shown but stored, so the test plays the user
 * by calling `submit` itself.
 */
#include "app/services/commands/window_ops.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/text_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/git/git_testing.h"

namespace tolva::app {
namespace {

// The text commands' own operations, with the error notices kept.
class NoticeShell : public fake::Shell {
public:
    std::vector<std::string> notices;
    // Only error notices are diverted; a plain `notify` still goes to the window's status bar.
    void notifyError(std::string_view text) override { notices.emplace_back(text); }
};

class TextRows : public ::testing::Test {
protected:
    void SetUp() override {
        initPackage();
        // The shell has to be in the set before `install`, which copies the pointers into the
        // window. Swapped in later, it would not be reached by the commands.
        ops.shell = shell;
        ops.install(*w);
    }

    // Runs the row `id` on a current document holding `text`, with the caret
    // at `caret`; the text afterwards.
    std::string after(std::string_view id, const std::string& text, int64_t caret = 0) {
        auto d = w->addDoc(newDocWithStamp("", text, Stamp{}));
        // Both ends at one offset make an empty selection, so the case rows work on the word at
        // the caret: offset 4 in "ab cd" changes only "cd".
        d->state.Select(caret, caret);
        run(*w, id);
        return d->state.Document->String();
    }

    fake::Workspace ws;
    std::shared_ptr<App> w = ws.w;
    std::shared_ptr<NoticeShell> shell = std::make_shared<NoticeShell>();
    fake::Ops ops;
    // Bound once, to the map of the double that `ops` starts with; a test that replaces
    // `ops.settings` must not go on using this reference.
    std::map<std::string, SettingValue, std::less<>>& settings = ops.settings->settings;
};

TEST_F(TextRows, EachRowRunsItsOperation) {
    struct Case {
        const char* id;
        const char* text;
        int64_t caret;
        const char* want;
    };
    const Case cases[] = {
        {"delete_blank_lines", "a\n\n\nb", 0, "a\nb"},
        {"delete_blank_lines surplus", "a\n\n\nb", 0, "a\n\nb"},
        {"format_json", "[1]", 0, "[\n    1\n]"},
        {"minify_json", "[ 1 ]", 0, "[1]"},
        {"swap_case", "aB cD", 1, "Ab cD"},
        {"upper_case", "ab cd", 4, "ab CD"},
        {"convert_to_snake", "fooBar x", 2, "foo_bar x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(after(c.id, c.text, c.caret), c.want);
    }
    EXPECT_TRUE(shell->notices.empty());
    // Cut-off JSON leaves the text as it was and adds exactly one notice.
    EXPECT_EQ(after("format_json", "[1,"), "[1,");
    EXPECT_EQ(shell->notices, std::vector<std::string>{StatusIncompleteJSON()});
}

TEST_F(TextRows, FontRowsStoreClampedSizes) {
    settings["font_size"] = int64_t(48);
    run(*w, "increase_font_size");
    // 48 does not grow any further. The steps below build on each other: the reset gives 13, which
    // the decrease takes to 12.
    EXPECT_EQ(numberOf(settings["font_size"]), 48);
    run(*w, "reset_font_size");
    EXPECT_EQ(numberOf(settings["font_size"]), 13);
    run(*w, "decrease_font_size");
    EXPECT_EQ(numberOf(settings["font_size"]), 12);
    // A hand-set fraction steps by one and keeps it.
    settings["font_size"] = 13.5;
    run(*w, "increase_font_size");
    // Comparing whole values also checks that the setting is still a double, which `numberOf`
    // would not show.
    EXPECT_EQ(settings["font_size"], SettingValue(14.5));
    settings["font_size"] = 12.5;
    run(*w, "decrease_font_size");
    EXPECT_EQ(settings["font_size"], SettingValue(11.5));
}

TEST_F(TextRows, WindowRowsNeedTheirWindow) {
    auto a = w->addDoc(newDocWithStamp("/a", "", Stamp{}));
    // Added last, "/b" is the current document, so "/a" is the only other tab.
    auto b = w->addDoc(newDocWithStamp("/b", "", Stamp{}));
    std::vector<std::string> closed;
    w->services().docCommand.closeDoc = [&](App&, const std::shared_ptr<Doc>& d,
                                            std::function<void(bool)> then) {
        closed.push_back(d->path);
        then(true);
    };
    run(*w, "close_other_tabs");
    EXPECT_EQ(closed, std::vector<std::string>{"/a"});
    // Text commands whose window has gone have none to act on.
    settings["font_size"] = int64_t(20);
    TextCommands(std::weak_ptr<App>()).setFontSize(30);
    EXPECT_EQ(numberOf(settings["font_size"]), 20);
}

// A window's git host whose repository is a real one; panels are kept, not
// shown.
class RepoGit : public fake::Git {
public:
    std::string& rootDir = repoRoot;
    // Read anew on each call, so a command sees what the one before it did to the repository.
    git::GitRepo repo() const override { return git::readRepo(rootDir); }
};

class GitRows : public git::testing::GitFixture {};

TEST_F(GitRows, RunTheBranchAndRemoteCommandsOnTheirWindow) {
    initPackage();
    fake::Workspace ws;
    auto ops = std::make_shared<RepoGit>();
    fake::Ops set;
    set.git = ops;
    set.install(*ws.w);
    // The root can be set after `install` because the window shares this double and does not copy
    // it.
    ops->rootDir = initRepo("r");
    write("r/f.txt", "x\n");
    commitAll(ops->rootDir, "first");
    const std::string bare = bareRemote(ops->rootDir, "o.git");

    run(*ws.w, "git_rename_branch");
    ASSERT_EQ(ops->panels.size(), 1u);
    EXPECT_EQ(ops->panels[0].query, "main");
    ops->panels[0].submit("trunk");
    EXPECT_EQ(git(ops->rootDir, {"symbolic-ref", "--short", "HEAD"}), "trunk\n");
    run(*ws.w, "git_create_branch");
    ASSERT_EQ(ops->panels.size(), 2u);
    EXPECT_EQ(ops->panels[1].prompt, "Branch Name:");
    run(*ws.w, "git_delete_branch");
    ASSERT_EQ(ops->panels.size(), 3u);
    EXPECT_EQ(ops->panels[2].placeholder, "Delete Branch");
    // The shell double has no queue, so the push runs on the caller and can be checked as soon as
    // `run` returns.
    run(*ws.w, "git_push");
    EXPECT_EQ(git(bare, {"rev-parse", "trunk"}), git(ops->rootDir, {"rev-parse", "HEAD"}));
    EXPECT_EQ(ops->remoteStatus(), "");
}

}  // namespace
}  // namespace tolva::app
