/*
 * Checks the list operation on literal strings, then the whole install step against a store in
 * memory. The first test compares both the resulting value and the changed flag, and the second
 * counts writes and broadcasts to show that a repeated install leaves the store alone.
 */
#include "app/services/cli/windows_path.h"

#include <gtest/gtest.h>

namespace tolva::app::cli {
namespace {

TEST(WindowsPath, AppendsOnlyWhatIsNotThere) {
    const std::string folder = "C:\\Tools\\Tolva\\bin";
    struct Case {
        std::string_view current;
        std::string_view want;
        bool changed;
    };
    // "A;  ;B;" splits into A, two blanks, B and an empty tail. A and B are kept and the folder
    // follows, with no semicolon after it.
    const Case cases[] = {
        {"", "C:\\Tools\\Tolva\\bin", true},
        {"A;  ;B;", "A;B;C:\\Tools\\Tolva\\bin", true},
        {" A ; B", "A;B;C:\\Tools\\Tolva\\bin", true},
        // Already there in another spelling: kept byte for byte.
        {"A;c:\\tools\\tolva\\BIN;B", "A;c:\\tools\\tolva\\BIN;B", false},
        {"A;C:/Tools/Tolva/bin", "A;C:/Tools/Tolva/bin", false},
        {"A; \"C:\\Tools\\Tolva\\bin\" ;", "A; \"C:\\Tools\\Tolva\\bin\" ;", false},
        {"C:\\Tools\\Tolva\\bin\\\\;A", "C:\\Tools\\Tolva\\bin\\\\;A", false},
        // A longer or shorter folder is another one.
        {"C:\\Tools\\Tolva", "C:\\Tools\\Tolva;C:\\Tools\\Tolva\\bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto got = appendWindowsPath(c.current, folder);
        EXPECT_EQ(got.value, c.want);
        EXPECT_EQ(got.changed, c.changed);
    }
    // A drive root keeps its separator; an empty folder changes nothing.
    EXPECT_FALSE(appendWindowsPath("C:\\;A", "c:/").changed);
    // Two blanks normalize to nothing, which returns before the entries are looked at.
    EXPECT_FALSE(appendWindowsPath("A", "  ").changed);
    EXPECT_EQ(appendWindowsPath("A", "  ").value, "A");
}

// A user Path value in memory.
class MemoryPathStore : public UserPathStore {
public:
    std::string value;
    // Counted apart from broadcasts, so a write without its notice, or a notice without a write,
    // shows up.
    int writes = 0;
    int broadcasts = 0;
    Result<std::string> read() override { return value; }
    Result<void> write(const std::string& v) override {
        ++writes;
        value = v;
        return {};
    }
    void broadcastChange() override { ++broadcasts; }
};

TEST(WindowsPath, InstallingTwiceWritesOnce) {
    MemoryPathStore store;
    store.value = "C:\\Windows";
    ASSERT_TRUE(addWindowsUserPath(store, "C:\\Tolva\\bin"));
    // Differs from the first call in letter case and a trailing separator; both normalize to the
    // same text, so the counters stay at 1.
    ASSERT_TRUE(addWindowsUserPath(store, "c:\\tolva\\bin\\"));
    EXPECT_EQ(store.value, "C:\\Windows;C:\\Tolva\\bin");
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(store.broadcasts, 1);
}

}  // namespace
}  // namespace tolva::app::cli
