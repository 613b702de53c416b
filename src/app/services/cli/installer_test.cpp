/*
 * Checks the launcher by really running it, and the install rules by looking at the files left
 * behind. A small script that prints its arguments in brackets stands for the program, so quoting
 * mistakes show up in its output. The last test goes through the window command with HOME pointed
 * at a temporary folder, and reads the message boxes that the fake shell operations collect.
 */
#include "app/services/cli/installer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "platform/process/process.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::cli {
namespace {
namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    // Drops the file type bits, leaving the permissions and the set-id and sticky bits.
    return st.st_mode & 07777;
}

// A program that prints each argument it gets in brackets, one a line.
fs::path echoProgram(const fs::path& dir) {
    fs::create_directories(dir);
    // The name holds a single quote, a command substitution, backquotes and double quotes, so a
    // wrongly quoted path in the launcher would fail to start it.
    const fs::path p = dir / "it's $(a) `b` \"prog\"";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable and run.
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n";
    chmod(p.c_str(), 0755);
    return p;
}

TEST(Installer, TheLauncherPassesEveryArgumentOnExactly) {
    platform::shell::TestDir t;
    const fs::path home = t.path() / "home";
    fs::create_directories(home);
    const fs::path program = echoProgram(t.path() / "a dir; with $HOME");
    auto installed = installLauncher(home, program);
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(*installed, home / ".local" / "bin" / "tolva");
    EXPECT_EQ(modeOf(*installed), 0755u);
    // Masked, so that further bits on the folder do not matter.
    EXPECT_EQ(modeOf(home / ".local" / "bin") & 0755, 0755u);
    EXPECT_NE(readText(*installed).find(kLauncherMarker), std::string::npos);

    platform::process::Command c;
    // Chosen to change if the shell splits or expands them again: "*" would become file names, ""
    // would vanish and the line break would split its argument.
    c.argv = {installed->string(), "a b",        "it's", "\"q\"", "$(id)", "`id`", "-n", "", "*",
              "--cwd=x",           "line\nbreak"};
    auto out = platform::process::run(c);
    ASSERT_TRUE(out.ok()) << out.error->message << out.err;
    EXPECT_EQ(out.out,
              "[--cli]\n[a b]\n[it's]\n[\"q\"]\n[$(id)]\n[`id`]\n[-n]\n[]\n[*]\n[--cwd=x]\n"
              "[line\nbreak]\n");

    // Installing again replaces our own launcher.
    const fs::path moved = echoProgram(t.path() / "elsewhere");
    // Passes because the launcher written above carries the marker; the other program path shows
    // that the text was replaced.
    ASSERT_TRUE(installLauncher(home, moved));
    EXPECT_NE(readText(*installed).find("elsewhere"), std::string::npos);
    EXPECT_EQ(modeOf(*installed), 0755u);
}

TEST(Installer, RefusesAForeignFileAndAFolderWithAColon) {
    platform::shell::TestDir t;
    const fs::path home = t.path() / "home";
    fs::create_directories(home / ".local" / "bin");
    const fs::path theirs = home / ".local" / "bin" / "tolva";
    std::ofstream(theirs) << "#!/bin/sh\necho someone else's tolva\n";
    // Differs from the 0755 an install sets, so a stray chmod would be noticed.
    chmod(theirs.c_str(), 0700);
    // The program need not exist: its path is only written into the script.
    auto r = installLauncher(home, "/opt/tolva/tolva");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("not a Tolva launcher"), std::string::npos);
    EXPECT_EQ(readText(theirs), "#!/bin/sh\necho someone else's tolva\n");
    EXPECT_EQ(modeOf(theirs), 0700u);

    const fs::path colon = t.path() / "a:b";
    fs::create_directories(colon);
    auto c = installLauncher(colon, "/opt/tolva/tolva");
    ASSERT_FALSE(c);
    EXPECT_NE(c.error().message.find("\":\""), std::string::npos);
    // Shows that the refusal comes before any folder is made.
    EXPECT_FALSE(fs::exists(colon / ".local"));
}

// The window's operations, keeping the boxes asked for.
struct BoxOps : app::fake::Ops {
    // A reference to the shell's own list, so boxes asked for later show up here.
    std::vector<platform::ui::widgets::MessageBox>& boxes = shell->boxes;
};

// Sets $HOME for one test.
class HomeIs {
public:
    explicit HomeIs(const fs::path& home) {
        // Copied at once, because setenv may invalidate the pointer that getenv returned.
        if (const char* old = getenv("HOME")) old_ = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeIs() {
        if (old_) {
            setenv("HOME", old_->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

private:
    // Empty when HOME was not set at all, which differs from being set to an empty string and is
    // restored with unsetenv.
    std::optional<std::string> old_;
};

TEST(Installer, TheCommandTellsTheWindowHowItWent) {
    platform::shell::TestDir t;
    HomeIs home(t.path());
    fake::Workspace ws;
    auto ops = std::make_shared<BoxOps>();
    ops->install(*ws.w);
    installCLI(*ws.w);
    // There is no wait here: the test relies on the fake shell having run both the task and its
    // continuation when installCLI returns.
    ASSERT_EQ(ops->boxes.size(), 1u);
    const fs::path launcher = t.path() / ".local" / "bin" / "tolva";
    EXPECT_EQ(ops->boxes[0].type, platform::ui::widgets::MessageType::Information);
    EXPECT_EQ(ops->boxes[0].message, "CLI Installed");
    EXPECT_NE(ops->boxes[0].detail.find(launcher.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(launcher));

    // Opening for writing truncates the launcher, so the marker is lost and the same path now
    // counts as a foreign file.
    std::ofstream(launcher) << "not ours\n";
    installCLI(*ws.w);
    ASSERT_EQ(ops->boxes.size(), 2u);
    EXPECT_EQ(ops->boxes[1].type, platform::ui::widgets::MessageType::Error);
    EXPECT_EQ(ops->boxes[1].title, "Unable to install CLI");
    EXPECT_NE(ops->boxes[1].detail.find("not a Tolva launcher"), std::string::npos);
}

}  // namespace
}  // namespace tolva::app::cli
