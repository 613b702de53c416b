// The real `tolva` under the virtual X server with a home, data and runtime
// folder of its own: it stages and commits a change from the git panel and
// runs a command in the terminal dock. Screenshots of the window stay in
// the build folder for review.
#include <gtest/gtest.h>

#include "e2e_testing.h"

namespace {

using namespace tolva::e2e;

// `git` in `dir` with a fixed identity and no user configuration.
bool git(const fs::path& dir, const std::string& args) {
    return sh("cd '" + dir.string() +
              "' && GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git -c user.name=T "
              "-c user.email=t@example.com " +
              args + "");
}

std::string gitOut(const fs::path& dir, const std::string& args) {
    const fs::path out = dir.parent_path() / "git.out";
    if (!git(dir, args + " > '" + out.string() + "'")) return "(git failed)";
    return readAll(out);
}

// Clicks at a point of the window, in its own coordinates.
bool clickAt(const std::string& window, int x, int y) {
    return sh("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
              std::to_string(y) + " click 1");
}

std::string windowOf(const std::string& name) {
    const fs::path out =
        fs::temp_directory_path() / ("tolva-e2e-window-" + std::to_string(::getpid()));
    if (!sh("timeout 60 xdotool search --sync --name '" + name + "' | head -1 > '" + out.string() +
            "'"))
        return "";
    std::string id = readAll(out);
    fs::remove(out);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

void shoot(const std::string& name) {
    std::this_thread::sleep_for(300ms);
    sh("import -window root '" + std::string(TOLVA_ARTIFACT_DIR) + "/" + name + "'");
}

// The git panel stages a file by its checkbox and commits it with the
// message typed in the commit box (Ctrl+Enter); the terminal dock runs a
// shell in the project folder.
TEST(Tolva, StagesCommitsAndRunsATerminal) {
    Sandbox box;
    const fs::path repo = box.work() / "repo";
    fs::create_directories(repo);
    writeAll(repo / "a.txt", "one\ntwo\nthree\n");
    // The program commits with the repository's own identity.
    ASSERT_TRUE(git(repo, "init -q -b main") && git(repo, "config user.name T") &&
                git(repo, "config user.email t@example.com") && git(repo, "add a.txt") &&
                git(repo, "commit -qm init"));
    writeAll(repo / "a.txt", "one\nTWO\nthree\n");

    const pid_t pid = box.start({repo.string(), (repo / "a.txt").string()});
    const std::string w = windowOf("a.txt");
    ASSERT_FALSE(w.empty()) << "no window titled after the file";
    ASSERT_TRUE(sh("xdotool windowfocus --sync " + w + " && xdotool key --delay 50 ctrl+shift+g"));
    std::this_thread::sleep_for(1s);
    shoot("e2e-git-panel.png");

    // The first row's checkbox, at the side bar's right edge below the title
    // band, the tabs and the section header.
    ASSERT_TRUE(clickAt(w, 200, 150));
    EXPECT_TRUE(eventually([&] { return gitOut(repo, "diff --cached --name-only") == "a.txt\n"; }))
        << "staged: " << gitOut(repo, "diff --cached --name-only");
    // The commit box sits at the bottom of the panel.
    ASSERT_TRUE(clickAt(w, 100, 665));
    ASSERT_TRUE(sh("xdotool type --delay 30 'Shout the second line' && xdotool key ctrl+Return"));
    EXPECT_TRUE(eventually([&] {
        return gitOut(repo, "log -1 --format=%s") == "Shout the second line\n";
    })) << "last commit: "
        << gitOut(repo, "log -1 --format=%s");
    shoot("e2e-git-committed.png");

    ASSERT_TRUE(sh("xdotool key --delay 50 ctrl+grave"));
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(
        sh("xdotool type --delay 30 \"printf 'ok %s\\n' \\$((6*7)) > out.txt\" && "
           "xdotool key Return"));
    EXPECT_TRUE(eventually([&] { return readAll(repo / "out.txt") == "ok 42\n"; }))
        << "out.txt: " << readAll(repo / "out.txt");
    shoot("e2e-terminal.png");

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitFor(pid, 20s), 0);
}

}  // namespace
