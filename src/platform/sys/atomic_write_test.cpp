/*
 * Runs writeFileAtomic on real files in a temporary folder made for each test, and looks at the
 * outcome on disk: bytes, mode, links and left-over temporary files. The fixture copies the
 * process-wide steps before a test and puts them back after it, so a test may swap copyMeta, sync
 * or beforeRename to force a failure or to edit the target in the middle of a save. Tests that
 * need another user or a resource limit save in a forked child, which answers by its exit status
 * while the parent checks the files.
 */
#include "platform/sys/atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolva::platform::sys {
namespace {
namespace fs = std::filesystem;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The mask keeps the set-user, set-group and sticky bits too, so a set-group bit that wrongly
// survived a save would show as 02755 instead of passing for 0755.
mode_t modeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class WriteFileAtomic : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the X's of this string, so the folder is known
        // only after the call.
        std::string tmpl = (fs::temp_directory_path() / "tolva-atomic-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        saved_ = atomicWriteSteps();
    }
    void TearDown() override {
        atomicWriteSteps() = saved_;
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Names in the folder that are left-over temporary files.
    std::vector<std::string> leftovers() const {
        // Looks at the folder's own entries, not into subfolders; a test that saves into one must
        // look there itself.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.starts_with(".tolva-")) out.push_back(name);
        }
        return out;
    }

    // The writer's answer, or none when it has not come within seconds: a
    // write that blocks must fail the test, not hang it.
    static std::optional<Result<void>> writeGuarded(const std::string& p, const FileInfo& before) {
        // The promise is shared with the thread, and the path and `before` are copied into it,
        // because after a timeout this function returns while the blocked writer still runs. A
        // future from std::async would not do: its destructor waits for the task, and the test
        // would hang after all.
        auto done = std::make_shared<std::promise<Result<void>>>();
        auto answer = done->get_future();
        std::thread([p, before, done] {
            done->set_value(writeFileAtomic(p, "new", before));
        }).detach();
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            return std::nullopt;
        }
        return answer.get();
    }

    fs::path dir_;
    AtomicWriteSteps saved_;
};

TEST_F(WriteFileAtomic, KeepsTheNinePermissionBitsOrGivesANewFile0644LessTheUmask) {
    // The umask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        std::optional<mode_t> old;  // none: the file does not exist yet
        mode_t want;
    };
    // An old file's bits are set with fchmod, which the umask does not touch: 0640 stays 0640 even
    // under a umask of 077. A new file's bits come from open, where the same umask turns 0644 into
    // 0600. The last row loses its set-group bit, since 02755 & 0777 is 0755.
    const Case cases[] = {
        {std::nullopt, mode_t(0644 & ~mask)},
        {0600, 0600},
        {0755, 0755},
        {0640, 0640},
        {02755, 0755},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string p = path("f" + std::to_string(i++));
        SCOPED_TRACE(p);
        if (c.old) {
            spit(p, "old");
            ASSERT_EQ(::chmod(p.c_str(), *c.old), 0);
        }
        auto got = writeFileAtomic(p, "new bytes\n");
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(slurp(p), "new bytes\n");
        EXPECT_EQ(modeOf(p), c.want);
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(WriteFileAtomic, RefusesWhatIsNotARegularFileWithoutBlocking) {
    fs::create_directory(path("dir"));
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = path("sock");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly shorter, so that at least one zero of the cleared address is left to end the name.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    for (const std::string& p : {path("dir"), fifo, sock, std::string("/dev/null")}) {
        SCOPED_TRACE(p);
        // As examined now, and as a caller that saw a regular file there
        // earlier: the probe of the target itself refuses it too.
        FileInfo now = examine(p);
        FileInfo stale = now;
        stale.regular = true;
        stale.directory = false;
        stale.permissions = 0644;
        // `now` is refused at once because it is not regular. `stale` passes that check, so the
        // save goes on to the file system: opening the FIFO for writing would wait for a reader
        // were it not for O_NONBLOCK. The reasons differ from case to case, so only the start of
        // the message is compared.
        for (const FileInfo& before : {now, stale}) {
            auto got = writeGuarded(p, before);
            ASSERT_TRUE(got) << "the save blocked";
            ASSERT_FALSE(*got);
            EXPECT_EQ(got->error().message.rfind("cannot save " + p + ": ", 0), 0u)
                << got->error().message;
        }
        // A rename over the name would have put another inode there.
        EXPECT_EQ(examine(p).identity, now.identity);
    }
    ::close(s);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(WriteFileAtomic, WritesThroughLinksAndLeavesThemInPlace) {
    fs::create_directory(path("sub"));
    spit(path("sub/real"), "old");
    struct Case {
        std::string link;
        std::string text;  // what the link holds
        std::string target;
    };
    // The order matters: "chained" points at the link made by the first row. The last two targets
    // do not exist, so their path is worked out from the link's text, starting at the link's own
    // folder: for "sub/up" that is sub/../sub/gone, which cleans to sub/gone.
    const std::vector<Case> cases = {
        {"relative", "sub/real", path("sub/real")},
        {"absolute", path("sub/real"), path("sub/real")},
        {"chained", "relative", path("sub/real")},
        {"dangling", "sub/absent", path("sub/absent")},
        {"sub/up", "../sub/gone", path("sub/gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = path(c.link);
        fs::create_symlink(c.text, link);
        // The first three rows share one target, so each writes different bytes; otherwise a save
        // that did nothing could pass on the bytes of the row before.
        const std::string bytes = "through " + c.link;
        auto got = writeFileAtomic(link, bytes);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), c.text);
        EXPECT_EQ(slurp(c.target), bytes);
    }
    EXPECT_TRUE(leftovers().empty());
    // The temporary file is made beside the target and not beside the link, so these saves would
    // leave theirs in here.
    for (const auto& e : fs::directory_iterator(path("sub"))) {
        EXPECT_FALSE(e.path().filename().string().starts_with(".tolva-"));
    }
}

// Renaming over a file needs write permission on its folder only, so without the trial opening of
// the old file this save would succeed.
TEST_F(WriteFileAtomic, AReadOnlyFileFailsAndKeepsItsBytes) {
    const std::string p = path("ro");
    spit(p, "old");
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    // Root may write any file: the save then runs in a child that is nobody,
    // in a folder it may write to.
    const bool root = ::geteuid() == 0;
    // mkdtemp makes the folder for its owner alone, so it is opened up for the child to create
    // files in. With the file owned by nobody, the refusal comes from its mode 0444 and not from a
    // foreign owner.
    if (root) {
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it never returns into the test framework, where TearDown would
    // delete the folder under the parent. Status 1 means a wrong outcome of the save, 2 that root
    // could not be given up.
    if (child == 0) {
        // The group goes first: once the user is nobody, setgid would be refused.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        auto got = writeFileAtomic(p, "new");
        ::_exit(!got && got.error().message == "cannot save " + p + ": Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only file was replaced or failed otherwise";
    EXPECT_EQ(slurp(p), "old");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(WriteFileAtomic, AMissingFolderFails) {
    // The name is examined as `missing`, just as for a new file, so the error appears only when
    // the temporary file is to be made.
    auto got = writeFileAtomic(path("no/such/file"), "new");
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().message.find("No such file or directory"), std::string::npos);
}

TEST_F(WriteFileAtomic, AFullDiskFailsAndKeepsTheOldBytes) {
    const std::string p = path("big");
    spit(p, "old");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit stands in for a full disk: the write fails short.
        ::signal(SIGXFSZ, SIG_IGN);
        // The first write stores 4096 of the 1,048,576 bytes and returns short; writeAll goes on
        // with the rest, and that write fails with EFBIG. Were SIGXFSZ not ignored, it would kill
        // the child before an error came back. The hard limit is lowered too, which an ordinary
        // user cannot undo, so this must stay in the child.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto got = writeFileAtomic(p, std::string(1 << 20, 'x'));
        ::_exit(!got && got.error().message.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail as a full disk";
    EXPECT_EQ(slurp(p), "old");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(WriteFileAtomic, FailedStepsLeaveNoTemporaryFileAndTheOldBytes) {
    struct Case {
        const char* name;
        std::function<void(AtomicWriteSteps&)> breakIt;
        const char* error;
    };
    const Case cases[] = {
        {"meta",
         [](AtomicWriteSteps& s) {
             s.copyMeta = [](int, int) -> Result<void> { return fail("cannot copy owner"); };
         },
         "cannot copy owner"},
        {"sync", [](AtomicWriteSteps& s) { s.sync = [](int) { return EIO; }; },
         "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from working steps again: the broken copyMeta of the first case would otherwise
        // fail the second before it reached its sync.
        atomicWriteSteps() = saved_;
        c.breakIt(atomicWriteSteps());
        const std::string p = path(c.name);
        // The old file must exist, since copyMeta runs only when there is one to copy from.
        spit(p, "old");
        auto got = writeFileAtomic(p, "new");
        ASSERT_FALSE(got);
        EXPECT_NE(got.error().message.find(c.error), std::string::npos) << got.error().message;
        EXPECT_EQ(slurp(p), "old");
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(WriteFileAtomic, CopiesMetadataFromTheOldFileAndSyncsFileThenFolder) {
    const std::string p = path("meta");
    spit(p, "old");
    const FileIdentity old = examine(p).identity;
    std::vector<FileIdentity> metaFrom, metaTo;
    int syncs = 0;
    // The steps are given bare descriptors, so files are told apart by device and inode.
    auto identityOf = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    };
    atomicWriteSteps().copyMeta = [&](int from, int to) -> Result<void> {
        metaFrom.push_back(identityOf(from));
        metaTo.push_back(identityOf(to));
        return copyFileMeta(from, to);
    };
    atomicWriteSteps().sync = [&](int fd) {
        ++syncs;
        return ::fsync(fd) == 0 ? 0 : errno;
    };
    ASSERT_TRUE(writeFileAtomic(p, "new"));
    ASSERT_EQ(metaFrom.size(), 1u);
    EXPECT_EQ(metaFrom[0], old);
    // A rename keeps the inode, so the file that received the metadata must be the one now found
    // under the name.
    EXPECT_EQ(metaTo[0], examine(p).identity);
    // One sync is for the temporary file before the rename, the other for the folder after it.
    EXPECT_EQ(syncs, 2);

    // A new file has no old one to copy from.
    metaFrom.clear();
    syncs = 0;
    ASSERT_TRUE(writeFileAtomic(path("fresh"), "new"));
    EXPECT_TRUE(metaFrom.empty());
    EXPECT_EQ(syncs, 2);
}

TEST_F(WriteFileAtomic, AnEditByAnotherProgramDuringTheSaveSurvives) {
    struct Case {
        const char* name;
        bool existed;
        std::function<void(const std::string&)> edit;
    };
    // Each edit differs from `before` in something other than time, so it is noticed even when
    // both fall on the same timestamp: "theirs, longer" has 14 bytes against 3, the renamed file
    // has another inode, and the created one was missing.
    const Case cases[] = {
        {"rewritten", true, [](const std::string& p) { spit(p, "theirs, longer"); }},
        {"replaced", true,
         [](const std::string& p) {
             spit(p + ".x", "theirs");
             fs::rename(p + ".x", p);
         }},
        {"created", false, [](const std::string& p) { spit(p, "theirs"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path(c.name);
        if (c.existed) spit(p, "old");
        const FileInfo before = examine(p);
        // Runs after the new bytes are synced and before the target is examined for the last time.
        // It refers to this round's `c` and `p`, so it must not run later: the next round replaces
        // it before saving, and TearDown removes the last one.
        atomicWriteSteps().beforeRename = [&] { c.edit(p); };
        auto got = writeFileAtomic(p, "mine", before);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message,
                  "cannot save " + p + ": the file changed on disk while saving");
        EXPECT_NE(slurp(p), "mine");
        // Six characters are what the three edits have in common; the first goes on with ",
        // longer".
        EXPECT_EQ(slurp(p).substr(0, 6), "theirs");
    }
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace
}  // namespace tolva::platform::sys
