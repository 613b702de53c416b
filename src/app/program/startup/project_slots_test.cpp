/*
 * Checks that the filled slots and a window's project operations act on the project of the window
 * they are given. Both tests work on real files in a temporary folder and look at the host's own
 * project afterwards, with the trash and the text prompt replaced.
 */
#include "app/program/startup/project_slots.h"

#include <gtest/gtest.h>

#include "app/services/commands/no_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/project/project_testing.h"

namespace tolva::app::project {
namespace {

TEST(ProjectSlots, SessionAndSwitcherReachTheWindowsProject) {
    app::fake::Workspace ws;
    fake::RecordingSlots slots{*ws.services};
    fake::TempDir dir;
    session::SessionSlots session;
    RecentSlots recent;
    fillProjectSlots(session, recent);
    const std::string file =
        dir.write("p.rivoruv-project", R"({"folders": [{"path": "a", "k": 1}], "x": 2})");
    // A reference into the host, so the checks below see what the slots changed.
    Project& p = slots.host(*ws.w).proj;

    EXPECT_EQ(session.project(*ws.w), &p);
    ASSERT_TRUE(session.loadProject(*ws.w, file));
    // The file's extra keys are kept as text: `"x": 2` at the top becomes "2" in `meta`, and `"k":
    // 1` of folder "a" is filed under that folder's full path.
    EXPECT_EQ(p.meta.at("x"), "2");
    EXPECT_EQ(p.folderMeta.at(dir.at("a")).at("k"), "1");
    EXPECT_FALSE(session.loadProject(*ws.w, dir.at("missing")));

    auto use = recent.readProject(file);
    ASSERT_TRUE(use);
    (*use)(*ws.w);
    EXPECT_EQ(recent.projectFile(*ws.w), file);
    EXPECT_EQ(recent.projectFolders(*ws.w), (std::vector<std::string>{dir.at("a")}));
    recent.addFolder(*ws.w, dir.mkdir("b"));
    EXPECT_EQ(p.folders.back(), dir.at("b"));
    // An array is valid JSON but no project file, so the read gives an error and no step.
    EXPECT_FALSE(recent.readProject(dir.write("bad.rivoruv-project", "[]")));
}

TEST(ProjectSlots, WindowOpsRunTheProjectRowsAndItemMenusOnTheirWindow) {
    app::fake::Workspace ws;
    fake::RecordingSlots slots{*ws.services};
    fake::TempDir dir;
    ws.w->ops = noOps(*ws.w);
    Project& p = slots.host(*ws.w).proj;
    p.folders = {dir.path};
    opsOf(*ws.w).project->startCreate(dir.path, true);
    ASSERT_TRUE(p.create);
    EXPECT_TRUE(p.create->folder);
    const std::string clean = dir.write("clean.txt");
    // Deleting the file stands in for the system trash, so a run leaves nothing there.
    ws.services->project.moveToTrash = [](const std::string& path) -> Result<void> {
        std::filesystem::remove(path);
        return {};
    };
    opsOf(*ws.w).project->trash(clean, false);
    EXPECT_FALSE(fake::exists(clean));
    std::vector<std::string> prompts;
    // Answers at once from inside the prompt, so the rename is done when `promptRename` returns;
    // the recorded prompt ends with the old name as its initial text.
    ws.services->project.askText = [&](App&, std::string prompt, std::string initial,
                                       std::function<void(std::string)> submit) {
        prompts.push_back(prompt + " " + initial);
        submit("renamed.txt");
    };
    opsOf(*ws.w).project->promptRename(dir.write("a.txt"));
    EXPECT_EQ(prompts, std::vector<std::string>{"New Name: a.txt"});
    EXPECT_TRUE(fake::exists(dir.at("renamed.txt")));
    opsOf(*ws.w).project->closeProject();
    EXPECT_TRUE(p.folders.empty());
}

}  // namespace
}  // namespace tolva::app::project
