/*
 * Tests opening URLs and paths, revealing a file in its folder, and trashing, without launching a
 * real program. FakeStarter takes the place of the program starter and records each argument list,
 * which the tests compare with the exact command expected. The trash tests point XDG_DATA_HOME at
 * a temporary directory through dataHome, then look at the moved files and parse their info files
 * with readInfo.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/shell/shell_services.h"
#include "platform/shell/test_dir.h"
#include "platform/shell/trash.h"

namespace tolva::platform::shell {
namespace {
namespace fs = std::filesystem;

// Records the argument lists it is asked to start.
struct FakeStarter {
    // Both members are shared pointers because the starter's lambda copies them: every copy writes
    // to the same record, and the record stays alive for a background thread that calls the
    // starter later.
    std::shared_ptr<std::mutex> mu = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::vector<std::string>>> runs =
        std::make_shared<std::vector<std::vector<std::string>>>();

    ProgramStarter starter() const {
        return [mu = mu, runs = runs](const std::vector<std::string>& argv) -> Result<void> {
            std::lock_guard lock(*mu);
            runs->push_back(argv);
            return {};
        };
    }
    std::vector<std::vector<std::string>> seen() const {
        std::lock_guard lock(*mu);
        return *runs;
    }
};

TEST(OpenUrl, OnlyWebAndMailUrlsReachTheOpener) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/a?b=c#d", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"-x https://example.com", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"http:/example.com", false},
        {"", false},
        {"/usr/bin/xterm", false},
    };
    for (const auto& [url, ok] : cases) {
        FakeStarter fake;
        EXPECT_EQ(isOpenableUrl(url), ok) << url;
        EXPECT_EQ(openUrl(url, fake.starter()).has_value(), ok) << url;
        if (ok) {
            EXPECT_EQ(fake.seen(), (std::vector<std::vector<std::string>>{{"xdg-open", url}}));
        } else {
            EXPECT_TRUE(fake.seen().empty()) << url;
        }
    }
}

TEST(OpenPath, HandsTheOpenerOneAbsolutePath) {
    TestDir t;
    const fs::path odd = t.path() / "-rf; $(id)";
    std::ofstream(odd) << "x";
    fs::path cwd = fs::current_path();
    // The name passed below is relative and starts with a dash, so it resolves only from the
    // test's own directory. The old directory is put back before the first assertion that could
    // leave the test early.
    fs::current_path(t.path());
    FakeStarter fake;
    auto r = openPath("-rf; $(id)", fake.starter());
    fs::current_path(cwd);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(fake.seen(), (std::vector<std::vector<std::string>>{{"xdg-open", odd.string()}}));
    EXPECT_FALSE(openPath(t.path() / "missing", fake.starter()));
}

TEST(RevealInFolder, OpensTheParentFolderWithoutAFileManagerService) {
    TestDir t;
    std::ofstream(t.path() / "a.txt") << "x";
    const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv need not stay valid once the variable is
    // changed.
    std::string keep = saved ? saved : "";
    // With no bus address openSessionBus returns null, so the reveal takes its fallback whatever
    // desktop the test runs on.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    FakeStarter fake;
    ASSERT_TRUE(revealInFolder(t.path() / "a.txt", fake.starter()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The opener is called from a detached thread, so the test polls for the call. That thread
    // also reads the environment, which is why the variable is restored only after the loop.
    while (fake.seen().empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    EXPECT_EQ(fake.seen(),
              (std::vector<std::vector<std::string>>{{"xdg-open", t.path().string()}}));
    EXPECT_FALSE(revealInFolder(t.path() / "missing", fake.starter()));
}

// The lambda shares ownership of the string, so the pointer it returns stays valid while the
// lookup or a copy of it lives. Other names fall through to the real environment.
sys::EnvLookup dataHome(const fs::path& p) {
    auto s = std::make_shared<std::string>(p.string());
    return [s](const char* name) -> const char* {
        return std::string_view(name) == "XDG_DATA_HOME" ? s->c_str() : getenv(name);
    };
}

std::map<std::string, std::string> readInfo(const fs::path& p) {
    std::map<std::string, std::string> out;
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    out["header"] = line;
    while (std::getline(in, line)) {
        // Splitting at the first '=' keeps a value that contains another '=' whole; lines without
        // one are skipped.
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

TEST(Trash, FollowsTheFreedesktopLayout) {
    TestDir t;
    const fs::path docs = t.path() / "my docs";
    fs::create_directories(docs / "folder/inner");
    std::ofstream(docs / "a b%.txt") << "one";
    std::ofstream(docs / "folder/inner/x") << "x";
    const auto env = dataHome(t.path() / "data");

    auto trashed = moveToTrash(docs / "a b%.txt", env);
    ASSERT_TRUE(trashed) << trashed.error().message;
    const fs::path trash = t.path() / "data/Trash";
    EXPECT_EQ(*trashed, trash / "files/a b%.txt");
    EXPECT_FALSE(fs::exists(docs / "a b%.txt"));
    EXPECT_TRUE(fs::exists(*trashed));
    auto info = readInfo(trash / "info/a b%.txt.trashinfo");
    EXPECT_EQ(info["header"], "[Trash Info]");
    EXPECT_EQ(info["Path"], detail::escapeTrashPath((docs / "a b%.txt").string()));
    // Spells out the encoding on its own, since the check above uses the same escaping function as
    // its measure: a space becomes %20 and a percent sign %25.
    EXPECT_NE(info["Path"].find("my%20docs/a%20b%25.txt"), std::string::npos);
    ASSERT_EQ(info["DeletionDate"].size(), 19u);  // YYYY-MM-DDThh:mm:ss
    EXPECT_EQ(info["DeletionDate"][10], 'T');

    // A second item of the same name gets a number; folders move whole.
    std::ofstream(docs / "a b%.txt") << "two";
    auto again = moveToTrash(docs / "a b%.txt", env);
    ASSERT_TRUE(again);
    // The number goes between stem and extension, and the info file takes the same name, so the
    // two still belong together.
    EXPECT_EQ(*again, trash / "files/a b%.2.txt");
    EXPECT_TRUE(fs::exists(trash / "info/a b%.2.txt.trashinfo"));
    // The trailing slash leaves the path with an empty last component, which must not cost the
    // folder its name in the trash.
    auto folder = moveToTrash(docs / "folder/", env);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::exists(trash / "files/folder/inner/x"));

    // The mask keeps the nine permission bits, so each of the three directories must be exactly
    // 0700.
    for (const char* sub : {"", "/files", "/info"}) {
        EXPECT_EQ(fs::status(trash.string() + sub).permissions() & fs::perms::all,
                  fs::perms::owner_all)
            << sub;
    }
}

TEST(Trash, RefusesWhatCannotBeTrashed) {
    TestDir t;
    const auto env = dataHome(t.path() / "data");
    EXPECT_FALSE(moveToTrash(t.path() / "missing", env));
    std::ofstream(t.path() / "f") << "x";
    auto in = moveToTrash(t.path() / "f", env);
    ASSERT_TRUE(in);
    EXPECT_FALSE(moveToTrash(*in, env));  // already in the trash
    EXPECT_FALSE(moveToTrash(t.path() / "data/Trash", env));
    // A symbolic link is trashed as a link; its target stays.
    std::ofstream(t.path() / "target") << "x";
    fs::create_symlink(t.path() / "target", t.path() / "link");
    auto link = moveToTrash(t.path() / "link", env);
    ASSERT_TRUE(link);
    // is_symlink looks at the entry itself, so this holds only if the link was moved and not a
    // copy of its target.
    EXPECT_TRUE(fs::is_symlink(*link));
    EXPECT_TRUE(fs::exists(t.path() / "target"));
}

}  // namespace
}  // namespace tolva::platform::shell
