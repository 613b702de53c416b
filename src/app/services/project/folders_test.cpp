/*
 * Runs the folder operations against a fake window and real files in a temporary folder. Without a
 * queue the fake hands out an empty poster, so an index is finished when the call returns and can
 * be checked at once. With a queue, continuations wait until the test drains them, which lets two
 * walks overlap. The fake logs the calls made on it, so the tests can also check their order.
 */
#include "app/services/project/folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/post_queue.h"

namespace tolva::app::project {
namespace {

class FakeHost : public ProjectHost {
public:
    Project& project() override { return proj; }
    // The window number 1 must be the one the test opens on the queue.
    platform::shell::Poster poster() const override {
        return queue ? platform::shell::Poster(queue, 1) : platform::shell::Poster();
    }
    ExcludeSettings excludeSettings() const override { return settings; }
    void showFilesWhenNoSide() override { log.push_back("side"); }
    void markQuickPanelStale() override { log.push_back("stale"); }
    void addRecentFolders(const std::vector<std::string>& folders) override {
        log.push_back("recent " + std::to_string(folders.size()));
    }
    void readMarks() override { log.push_back("marks"); }
    // Answers before returning, so `promptAddFolder` has done all its work when it returns.
    void pickFolders(platform::shell::Picked then) override { then(picked); }

    Project proj;
    ExcludeSettings settings;
    std::shared_ptr<platform::shell::PostQueue> queue;
    Result<std::vector<std::string>> picked;
    std::vector<std::string> log;
};

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-fold-XXXXXX").string();
        // `mkdtemp` writes the chosen name over the X's in place, hence the mutable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        for (const char* f : {"a/x.txt", "a/p.png", "b/y.txt", "b/.git/config"}) {
            std::filesystem::create_directories(
                std::filesystem::path(root_ + "/" + f).parent_path());
            std::ofstream(root_ + "/" + f).put('x');
        }
    }
    void TearDown() override {
        // Taking an error code keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root_;
};

TEST_F(FoldersTest, AddFolderIndexesOnceAndShownItemsUseTreePatterns) {
    auto host = std::make_shared<FakeHost>();
    addFolder(host, root_ + "/a");
    EXPECT_EQ(host->proj.files, (std::vector<std::string>{root_ + "/a/x.txt"}));
    EXPECT_EQ(host->proj.filesGen, 1u);
    EXPECT_EQ(host->log, (std::vector<std::string>{"side", "stale"}));
    // The same path again returns before indexing, so `filesGen` stays at 1.
    addFolder(host, root_ + "/a");
    EXPECT_EQ(host->proj.filesGen, 1u);

    // The tree shows the image the index leaves out.
    EXPECT_EQ(shownDirItems(*host, root_ + "/a").size(), 2u);
    EXPECT_TRUE(host->proj.shown.contains(root_ + "/a"));
    // A present but empty list replaces the defaults, so ".git" is listed beside "y.txt".
    host->settings.folderExclude = std::vector<std::string>{};
    EXPECT_EQ(shownDirItems(*host, root_ + "/b").size(), 2u);  // .git shown

    refreshFolders(host);
    EXPECT_TRUE(host->proj.dirs.empty());
    EXPECT_EQ(host->proj.treeGen, 1u);
    // One index came from the first `addFolder` and one from the refresh; listing the tree starts
    // none.
    EXPECT_EQ(host->proj.filesGen, 2u);
    EXPECT_EQ(host->log.back(), "marks");
}

TEST_F(FoldersTest, OnlyTheLatestIndexIsApplied) {
    auto host = std::make_shared<FakeHost>();
    host->queue = std::make_shared<platform::shell::PostQueue>([] {});
    host->queue->windowOpened(1);
    host->proj.folders = {root_ + "/a"};
    indexFolders(host);
    host->proj.folders = {root_ + "/b"};
    indexFolders(host);
    // Counts both continuations, including the outdated one: the generation test is inside the
    // continuation, so it still runs but changes nothing.
    int ran = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ran < 2 && std::chrono::steady_clock::now() < until) {
        ran += host->queue->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(ran, 2);
    EXPECT_EQ(host->proj.files, (std::vector<std::string>{root_ + "/b/y.txt"}));
    EXPECT_EQ(host->proj.filesGen, 1u);

    // A reset drops a walk still under way.
    indexFolders(host);
    // `files` held "b/y.txt" before this, so an empty list shows both that the reset cleared it
    // and that the late result did not fill it again.
    host->proj.reset();
    ran = 0;
    while (ran < 1 && std::chrono::steady_clock::now() < until) {
        ran += host->queue->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(host->proj.files.empty());
}

TEST_F(FoldersTest, PromptAddsChosenFoldersAndIgnoresEmptyOrFailedChoices) {
    auto host = std::make_shared<FakeHost>();
    host->picked = std::vector<std::string>{};
    promptAddFolder(host);
    host->picked = fail("the window has closed");
    promptAddFolder(host);
    // An added folder would have logged "side", and a remembered choice "recent".
    EXPECT_TRUE(host->log.empty());
    host->picked = std::vector<std::string>{root_ + "/a", root_ + "/b"};
    promptAddFolder(host);
    EXPECT_EQ(host->proj.folders, (std::vector<std::string>{root_ + "/a", root_ + "/b"}));
    EXPECT_EQ(host->log.back(), "recent 2");
}

}  // namespace
}  // namespace tolva::app::project
