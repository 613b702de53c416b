/*
 * Tests directory lookup, detached launching and heap figures against the real file system,
 * processes and allocator. Environment variables come from an in-memory map, so the directory
 * cases do not depend on the user's settings, and files are made below a TempDir that goes away at
 * the end of its scope. A detached launch returns before the child has done its work, so those
 * tests poll for a file the child creates.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/heap.h"
#include "platform/sys/paths.h"
#include "platform/sys/spawn.h"

namespace tolva::platform::sys {
namespace {
namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string.
        std::string tmpl = (fs::temp_directory_path() / "tolva-sys-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The lambda shares ownership of the map, so the pointers it returns stay valid while a copy of
// the lookup lives. A missing name gives null and an empty value gives a pointer to an empty
// string, which lets the cases tell unset from empty.
EnvLookup fakeEnv(std::map<std::string, std::string> vars) {
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    return [shared](const char* name) -> const char* {
        auto it = shared->find(name);
        return it == shared->end() ? nullptr : it->second.c_str();
    };
}

// lstat does not follow a link, so this is the mode of the entry itself; the mask drops the file
// type bits.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(DataDirectory, FollowsTheBaseDirectoryRules) {
    TempDir t;
    const std::string root = t.path().string();
    struct Case {
        std::map<std::string, std::string> env;
        fs::path want;
    } cases[] = {
        {{{"XDG_CONFIG_HOME", root + "/cfg"}, {"HOME", root + "/home"}}, t.path() / "cfg/tolva"},
        {{{"HOME", root + "/home"}}, t.path() / "home/.config/tolva"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", root + "/home"}}, t.path() / "home/.config/tolva"},
        // A relative value is not a base directory.
        {{{"XDG_CONFIG_HOME", "rel"}, {"HOME", root + "/home"}}, t.path() / "home/.config/tolva"},
    };
    // The first two cases start without cfg or home, so they also need missing parents to be
    // created; the last two find the directory made by the second.
    for (const auto& c : cases) {
        auto dir = dataDirectory(fakeEnv(c.env));
        ASSERT_TRUE(dir) << dir.error().message;
        EXPECT_EQ(*dir, c.want);
        EXPECT_TRUE(fs::is_directory(*dir));
        EXPECT_EQ(modeOf(*dir), 0700u);
    }
}

TEST(DataDirectory, HomeFallsBackToThePasswordEntry) {
    auto home = homeDirectory(fakeEnv({}));
    ASSERT_TRUE(home) << home.error().message;
    EXPECT_TRUE(home->is_absolute());
}

TEST(PrivateDirectory, TightensALooseModeAndRefusesALink) {
    TempDir t;
    fs::path loose = t.path() / "loose";
    fs::create_directory(loose);
    // The mode is set explicitly because the umask limits what create_directory gives.
    chmod(loose.c_str(), 0777);
    ASSERT_TRUE(ensurePrivateDirectory(loose));
    EXPECT_EQ(modeOf(loose), 0700u);

    fs::path link = t.path() / "link";
    fs::create_directory_symlink(loose, link);
    // The target has just been accepted, so the refusal must come from the link itself.
    EXPECT_FALSE(ensurePrivateDirectory(link));

    fs::path file = t.path() / "file";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    EXPECT_FALSE(ensurePrivateDirectory(file));
}

TEST(RuntimeDirectory, PrefersTheRuntimeDirAndFallsBackToTheDataDir) {
    TempDir t;
    const std::string root = t.path().string();
    fs::create_directory(t.path() / "run-user");
    auto dir = runtimeDirectory(
        fakeEnv({{"XDG_RUNTIME_DIR", root + "/run-user"}, {"HOME", root + "/home"}}));
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, t.path() / "run-user/tolva");
    EXPECT_EQ(modeOf(*dir), 0700u);

    auto fallback = runtimeDirectory(fakeEnv({{"HOME", root + "/home"}}));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, t.path() / "home/.config/tolva/run");
}

TEST(Resources, SitBesideTheExecutable) {
    auto exe = executablePath();
    ASSERT_TRUE(exe);
    EXPECT_TRUE(fs::exists(*exe));
    EXPECT_EQ(*resourcesDirectory(), exe->parent_path() / "resources");
}

// Whether the detached program made `p` within 30 s (a limit for a program
// that never runs, not a speed check).
bool waitForFile(const fs::path& p) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(p) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looks once more, since the file may appear between the last check and the deadline.
    return fs::exists(p);
}

TEST(StartDetached, PassesArgumentsLiterallyWithoutAShell) {
    TempDir t;
    // The semicolon, the spaces, $(id) and the quotes all mean something to a shell, so a file
    // with exactly this name appears only if nothing interpreted them.
    fs::path odd = t.path() / "a; touch injected $(id) 'q'";
    ASSERT_TRUE(startDetached({"touch", odd.string()}));
    EXPECT_TRUE(waitForFile(odd));
    EXPECT_FALSE(fs::exists(t.path() / "injected"));

    // The bare name resolves against the child's working directory, so the file lands in the
    // temporary directory only if the change of directory took effect.
    ASSERT_TRUE(startDetached({"touch", "relative"}, t.path()));
    EXPECT_TRUE(waitForFile(t.path() / "relative"));
}

TEST(StartDetached, TheChildGetsOnlyTheStandardStreams) {
    TempDir t;
    const fs::path out = t.path() / "fds";
    int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(leaked, 3);
    // The shell lists its own descriptors into a temporary name and then renames it, so
    // waitForFile cannot see a half-written list. Inside the script, $0 is the path passed after
    // it.
    ASSERT_TRUE(startDetached(
        {"sh", "-c", "ls /proc/$$/fd > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out.string()}));
    ASSERT_TRUE(waitForFile(out));
    close(leaked);
    std::ifstream in(out);
    std::vector<std::string> fds;
    for (std::string line; std::getline(in, line);)
        fds.push_back(line);
    EXPECT_EQ(std::find(fds.begin(), fds.end(), std::to_string(leaked)), fds.end());
    // Finding 0 shows that the listing worked, so the missing number above is not just the result
    // of an empty file.
    EXPECT_NE(std::find(fds.begin(), fds.end(), "0"), fds.end());
}

TEST(StartDetached, ReportsAProgramThatCannotStart) {
    // An empty list is refused before any spawn; the missing path below fails in posix_spawnp,
    // which gives the "cannot start" message.
    EXPECT_FALSE(startDetached({}));
    auto r = startDetached({"/nonexistent/tolva-no-such-program"});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("cannot start"), std::string::npos);
}

TEST(Heap, ReadsTheMemoryAvailable) {
    auto got = availableMemory();
    ASSERT_TRUE(got) << "/proc/meminfo has MemAvailable on Linux";
    EXPECT_GT(*got, 0);
}

// AddressSanitizer brings its own allocator, which the C library's figures do
// not see.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Heap, CountsAllocationsAndReturnsFreeMemory) {
    const auto before = heapStats();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 4096; i++)
        blocks.emplace_back(new char[1024]);
    // 4096 blocks of 1024 bytes are 4 MiB of payload; the allocator's own overhead may add to
    // that, so this is a lower bound.
    EXPECT_GE(heapStats().inUse, before.inUse + 4096u * 1024u);
    blocks.clear();
    EXPECT_GT(unreturnedHeapBytes(), 0u);
    returnMemory();
    EXPECT_LE(heapStats().arena, before.arena + 4096u * 1024u);
}
#endif

}  // namespace
}  // namespace tolva::platform::sys
