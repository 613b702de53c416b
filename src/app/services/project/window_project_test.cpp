/*
 * Drives opening, saving, closing and the two prompts on a fake window with real files in a
 * temporary folder. The recording slots supply the window's host, log what is asked of it and
 * collect the error boxes. Single tests swap the pickers or the writer in the window's services
 * for lambdas. Those pickers answer before they return, so results can be checked right after a
 * prompt call.
 */
#include "app/services/project/window_project.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/services/project/project_testing.h"

namespace tolva::app::project {
namespace {

// `slots` is built on the services of `ws`, so `ws` has to be declared first; it is then also
// destroyed after `slots`.
class WindowProjectTest : public ::testing::Test {
protected:
    app::fake::Workspace ws;
    fake::RecordingSlots slots{*ws.services};
    fake::TempDir dir;
    Project& proj() { return slots.host(*ws.w).proj; }
};

TEST_F(WindowProjectTest, OpenTiesTheWindowAndSaveWritesItBackWithUnknownKeys) {
    dir.mkdir("src");
    // The input has a comment, a trailing comma and the unknown key "settings", and must still be
    // read. The number 1.50 has to come back with its final zero, which a round trip through a
    // floating-point value would lose.
    const std::string file = dir.write("p.rivoruv-project",
                                       "{\"settings\": {\"x\": 1.50}, // kept\n"
                                       " \"folders\": [{\"path\": \"src\", \"name\": \"S\"},]}");
    proj().folders = {"/old"};
    // Starting at 4, a single increment would give 5, so the check for more than 5 below needs a
    // second one.
    proj().gen = 4;
    ASSERT_TRUE(openProject(*ws.w, file));
    EXPECT_EQ(proj().path, file);
    EXPECT_EQ(proj().folders, (std::vector<std::string>{dir.at("src")}));
    EXPECT_TRUE(proj().jump);
    EXPECT_GT(proj().gen, 5u);  // reset, then indexed
    EXPECT_EQ(slots.host(*ws.w).log, (std::vector<std::string>{"side", "recent " + file}));

    // The copy lies inside the saved folder itself, so the folder's path must change from "src" to
    // "." in the new file.
    const std::string copy = dir.at("src/copy.rivoruv-project");
    ASSERT_TRUE(saveProject(*ws.w, copy));
    EXPECT_EQ(proj().path, copy);
    EXPECT_EQ(fake::readAll(copy),
              "{\n\t\"folders\": [\n\t\t{\n\t\t\t\"name\": \"S\",\n\t\t\t\"path\": \".\"\n\t\t}\n"
              "\t],\n\t\"settings\": {\n\t\t\"x\": 1.50\n\t}\n}\n");

    closeProject(*ws.w);
    EXPECT_TRUE(proj().folders.empty());
    EXPECT_TRUE(proj().path.empty());
    EXPECT_TRUE(proj().meta.empty());
}

TEST_F(WindowProjectTest, BadFilesLeaveTheProjectAlone) {
    proj().folders = {"/kept"};
    proj().path = "/kept/k.rivoruv-project";
    // In turn: not an object, folders that are no list, a folder path that is no string, and an
    // object cut short.
    for (const char* text : {"[]", "{\"folders\": 1}", "{\"folders\": [{\"path\": 2}]}", "{"}) {
        SCOPED_TRACE(text);
        const std::string file = dir.write("bad.rivoruv-project", text);
        EXPECT_FALSE(openProject(*ws.w, file));
        EXPECT_EQ(proj().folders, (std::vector<std::string>{"/kept"}));
        EXPECT_EQ(proj().path, "/kept/k.rivoruv-project");
    }
}

TEST_F(WindowProjectTest, PromptsShowFailuresInTheErrorBox) {
    std::vector<std::string> suggested;
    std::string answer;
    // Both fake pickers read `answer` when called, so the test steers them by assigning it. An
    // empty `answer` is passed on as an empty list, which stands for a cancelled dialog.
    ws.services->project.pickOpen = [&](App&, const platform::shell::PickOptions& o,
                                        platform::shell::Picked then) {
        ASSERT_EQ(o.filters.size(), 1u);
        EXPECT_EQ(o.filters[0].name, "Rivoruv Project");
        EXPECT_EQ(o.filters[0].patterns, (std::vector<std::string>{"*.rivoruv-project"}));
        EXPECT_FALSE(o.several);
        then(answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer});
    };
    ws.services->project.pickSave = [&](App&, std::string s, const platform::shell::PickOptions&,
                                        platform::shell::Picked then) {
        suggested.push_back(s);
        then(answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer});
    };
    promptOpenProject(*ws.w);  // cancelled: silent
    answer = dir.write("bad.rivoruv-project", "nope");
    promptOpenProject(*ws.w);
    // Exactly one error for two prompts also proves that the cancelled one stayed silent.
    ASSERT_EQ(slots.errors.size(), 1u);
    EXPECT_TRUE(slots.errors[0].starts_with("Unable to open the project | "));

    // With `answer` empty nothing is saved, so the next three prompts only record their proposals:
    // no folder and no file, then a folder, then a file, which wins over the folder.
    answer.clear();
    promptSaveProject(*ws.w);
    proj().folders = {dir.at("a")};
    promptSaveProject(*ws.w);
    proj().path = "/x/y.rivoruv-project";
    promptSaveProject(*ws.w);
    EXPECT_EQ(suggested,
              (std::vector<std::string>{"untitled.rivoruv-project", dir.at("a/a.rivoruv-project"),
                                        "/x/y.rivoruv-project"}));
    // The parent folders do not exist, so the write fails, and the window must keep the path it
    // had.
    answer = dir.at("no/such/folder/p.rivoruv-project");
    promptSaveProject(*ws.w);
    ASSERT_EQ(slots.errors.size(), 2u);
    EXPECT_TRUE(slots.errors[1].starts_with("Unable to save the project | "));
    EXPECT_EQ(proj().path, "/x/y.rivoruv-project");
}

TEST_F(WindowProjectTest, AFailingWriterLeavesTheOldFileAndTheTie) {
    const std::string old = "{\"folders\": []}  // mine\n";
    const std::string file = dir.write("p.rivoruv-project", old);
    proj().path = file;
    proj().folders = {dir.path};
    // Replaces the writer with one that touches no file, so the test sees only what `saveProject`
    // itself does after a failure.
    ws.services->project.writeFile = [](const std::string&, std::string_view) -> Result<void> {
        return fail("disk full");
    };
    const std::string other = dir.at("q.rivoruv-project");
    auto saved = saveProject(*ws.w, other);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "disk full");
    EXPECT_EQ(proj().path, file);
    EXPECT_EQ(fake::readAll(file), old);
    EXPECT_FALSE(fake::exists(other));
}

// A save cut off by the file-size limit in a child process: the write fails
// part way (SIGXFSZ ignored, so it is an error, even for root) and the file
// on disk keeps every old byte.
TEST_F(WindowProjectTest, ASaveCutOffMidwayKeepsTheOldFile) {
    const std::string old = "{\"folders\": [], \"keep\": \"me\"}\n";
    const std::string file = dir.write("p.rivoruv-project", old);
    proj().path = file;
    // Values in `meta` are raw JSON text, hence the quotes inside the string. At one megabyte the
    // value is far beyond the limit of 4096 bytes set below, so the write cannot complete.
    proj().meta = {{"big", "\"" + std::string(1 << 20, 'x') + "\""}};
    // The limit applies to a whole process, so it is set in a child and the test's own process
    // keeps writing freely.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code: 0 for a save that succeeded, 3 for a failure
        // that kept the path, 4 for one that changed it. `_exit` skips destructors and exit
        // handlers, so the child does not clean up the folder the parent still checks.
        auto saved = saveProject(*ws.w, file);
        ::_exit(saved ? 0 : proj().path == file ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(fake::readAll(file), old);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace tolva::app::project
