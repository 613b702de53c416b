/*
 * Exercises saving and loading against real files in a temporary folder made per test. Together
 * the tests pin the exact JSON, the file mode, the difference between a missing and an unusable
 * file, and the fresh creation of the temporary file.
 */
#include "app/services/update/state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/shell/test_dir.h"

namespace tolva::app::update {
namespace {

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UpdateStateTest, RoundTripsCompactly) {
    platform::shell::TestDir dir;
    const auto file = dir.path() / "updater.json";
    struct Case {
        UpdaterState state;
        const char* json;
    };
    // The first row shows that defaults are left out apart from automaticChecks; the second sets
    // every field. Both go to the same file, so the second save also has to replace an existing
    // one.
    const Case cases[] = {
        {{}, R"({"automaticChecks":true})"},
        {{false, true, "1.4.0", parseRfc3339("2026-03-01T12:30:00Z")},
         R"({"automaticChecks":false,"automaticDownloads":true,"skippedVersion":"1.4.0","lastCheck":"2026-03-01T12:30:00Z"})"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(saveState(file, c.state));
        EXPECT_EQ(readWhole(file), c.json);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
        LoadedState loaded = loadState(file);
        EXPECT_TRUE(loaded.canSave);
        EXPECT_EQ(loaded.state, c.state);
    }
}

TEST(UpdateStateTest, MissingMeansDefaultsAndUnreadableIsLeftAlone) {
    platform::shell::TestDir dir;
    const auto file = dir.path() / "updater.json";
    LoadedState missing = loadState(file);
    EXPECT_TRUE(missing.canSave);
    EXPECT_EQ(missing.state, UpdaterState{});

    // Broken JSON, two known keys with bad values, and valid JSON that is not an object.
    for (const char* text :
         {"{not json", R"({"automaticChecks":"yes"})", R"({"lastCheck":"soon"})", "[]"}) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before loadState reads it.
        std::ofstream(file) << text;
        LoadedState damaged = loadState(file);
        EXPECT_FALSE(damaged.canSave) << text;
        EXPECT_EQ(damaged.state, UpdaterState{}) << text;
    }
    // Root can read a file whatever its mode, so this part would fail there.
    if (::geteuid() != 0) {
        std::ofstream(file) << R"({"automaticChecks":false})";
        ::chmod(file.c_str(), 0);
        EXPECT_FALSE(loadState(file).canSave);
    }
}

TEST(UpdateStateTest, ALeftoverTemporaryFileOrLinkIsReplaced) {
    platform::shell::TestDir dir;
    const auto file = dir.path() / "updater.json";
    const auto victim = dir.path() / "victim";
    std::ofstream(victim) << "keep";
    // Writing through this link would overwrite the victim; saveState has to remove the link
    // itself and leave its target alone.
    std::filesystem::create_symlink(victim, file.string() + ".tmp");
    ASSERT_TRUE(saveState(file, {}));
    EXPECT_EQ(readWhole(victim), "keep");
    EXPECT_EQ(readWhole(file), R"({"automaticChecks":true})");
}

}  // namespace
}  // namespace tolva::app::update
