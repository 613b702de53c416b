/*
 * Checks the two JSON files the shell keeps, window bounds by key and the list of recent
 * documents, by saving and loading them and by loading damaged text written by hand. Each test
 * works in its own TestDir, where the file does not exist at first, so the first read also shows
 * that a missing file counts as empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/recent_documents.h"
#include "platform/shell/test_dir.h"
#include "platform/shell/window_state.h"

namespace tolva::platform::shell {
namespace {
namespace fs = std::filesystem;

void writeText(const fs::path& p, const std::string& s) {
    std::ofstream(p) << s;
}

TEST(WindowState, SavesUnderKeysAndKeepsOtherRecords) {
    TestDir t;
    WindowStateFile file(t.path() / "window-state.json");
    EXPECT_EQ(file.load("main"), std::nullopt);
    // The last four values are twice the first four, so logical and physical bounds swapped in the
    // file would show. A negative position is valid.
    SavedBounds main{10, -20, 1100, 760, true, false, 20, -40, 2200, 1520};
    SavedBounds other{0, 0, 500, 400, false, true, 0, 0, 500, 400};
    ASSERT_TRUE(file.save("main", main));
    ASSERT_TRUE(file.save("other", other));
    EXPECT_EQ(file.load("main"), main);
    EXPECT_EQ(file.load("other"), other);
    main.x = 99;
    ASSERT_TRUE(file.save("main", main));
    EXPECT_EQ(file.load("main"), main);
    EXPECT_EQ(file.load("other"), other);
}

TEST(WindowState, IgnoresDamagedFilesAndRecords) {
    TestDir t;
    const fs::path p = t.path() / "window-state.json";
    WindowStateFile file(p);
    // One object loads all the rows, so it must read the file again on every load. Among the
    // rejected records are a zero width, a missing height, a number given as a string and 1e12,
    // which is far beyond a 32-bit int. The valid row must stay last, because the check after the
    // loop reads the file it leaves.
    const std::pair<const char*, bool> cases[] = {
        {"not json", false},
        {"[1, 2]", false},
        {R"({"main": 5})", false},
        {R"({"main": {"x": 1, "y": 2, "width": 0, "height": 10}})", false},
        {R"({"main": {"x": 1, "y": 2, "width": 10}})", false},
        {R"({"main": {"x": "1", "y": 2, "width": 10, "height": 10}})", false},
        {R"({"main": {"x": 1e12, "y": 2, "width": 10, "height": 10}})", false},
        {R"({"main": {"x": 1, "y": 2, "width": 10, "height": 10}})", true},
    };
    for (const auto& [text, loads] : cases) {
        writeText(p, text);
        EXPECT_EQ(file.load("main").has_value(), loads) << text;
    }
    // Physical bounds default to the logical ones when absent.
    EXPECT_EQ(file.load("main")->physicalWidth, 10);
    // Saving over a damaged file starts afresh.
    writeText(p, "{{{");
    ASSERT_TRUE(file.save("main", SavedBounds{1, 2, 3, 4}));
    EXPECT_EQ(file.load("main")->height, 4);
}

TEST(RecentDocuments, KeepsTenNewestFirstWithoutDuplicates) {
    TestDir t;
    RecentDocuments recent(t.path() / "recent-documents.json");
    EXPECT_TRUE(recent.list().empty());
    // Twelve adds, /f0 to /f11, against a limit of ten push out /f0 and /f1, so /f2 is the oldest
    // left.
    for (int i = 0; i < 12; i++)
        ASSERT_TRUE(recent.add("/f" + std::to_string(i)));
    auto list = recent.list();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "/f11");
    EXPECT_EQ(list.back(), "/f2");
    // /f5 is already listed, so it moves to the front and nothing drops off the end.
    ASSERT_TRUE(recent.add("/f5"));
    list = recent.list();
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0], "/f5");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/f5"), 1);
    ASSERT_TRUE(recent.clear());
    EXPECT_TRUE(recent.list().empty());

    // Reading skips the number, the repeated path and the empty string, and keeps the rest in
    // order.
    writeText(t.path() / "recent-documents.json", R"(["/a", 3, "/a", "", "/b"])");
    EXPECT_EQ(recent.list(), (std::vector<std::string>{"/a", "/b"}));
}

}  // namespace
}  // namespace tolva::platform::shell
