/*
 * Checks the kind fileKind reports for real files made in a temporary folder. The cases cover the
 * extension, the length of the head that is read, files that cannot be read, and special files
 * that must be told apart without opening them. Each test owns a Folder, which makes the files and
 * removes them when the test ends.
 */
#include "app/services/opening/file_kind.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tolva::app::window {
namespace {

namespace fs = std::filesystem;

// A temporary folder that lives as long as the object. If it cannot be made, root stays empty, so
// a test can assert on that before it writes.
struct Folder {
    fs::path root;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "tolva-kind-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why it gets the string's own
        // writable buffer.
        if (::mkdtemp(tmpl.data())) root = tmpl;
    }
    ~Folder() {
        // The error code versions are used because a destructor must not throw; a failed clean-up
        // is ignored.
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    // Makes parent folders too, so a name such as "a.b/c" works. The stream is a temporary, closed
    // at the end of its statement, so the bytes are in the file before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = root / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// The lengths are given because the text holds zero bytes, at which a plain C string would end.
std::string utf16WithMark() {
    return std::string("\xFF\xFE", 2) + std::string("a\0b\0", 4);
}

TEST(FileKind, ByExtensionThenByTheFirst8000Bytes) {
    Folder f;
    ASSERT_FALSE(f.root.empty());
    struct Case {
        std::string name, bytes;
        DocKind kind;
    } cases[] = {
        {"PHOTO.PNG", "not really a picture", DocKind::image},  // extensions ignore case
        {".png", "", DocKind::image},                           // the whole name is one
        {"a.b/c", std::string("x\0y", 3), DocKind::binary},     // no extension: read
        {"shots.png/c", "plain", DocKind::text},                // a folder's dot is none
        {"empty.txt", "", DocKind::text},
        {"utf16.txt", utf16WithMark(), DocKind::text},
        {"late.bin", std::string(8000, 'a') + std::string(1, '\0'), DocKind::text},
        {"early.bin", std::string(7999, 'a') + std::string(1, '\0'), DocKind::binary},
    };
    // The two long files mark the limit: a zero byte at offset 7999 is the last one read and makes
    // the file binary, while one at offset 8000 lies beyond the head.
    for (const Case& c : cases)
        EXPECT_EQ(fileKind(f.write(c.name, c.bytes)), c.kind) << c.name;
    EXPECT_EQ(fileKind((f.root / "missing.txt").string()), DocKind::text);
}

TEST(FileKind, AnUnreadableFileIsText) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Folder f;
    // Three zero bytes would make the file binary if they were read, so the answer text shows that
    // they were not.
    const std::string path = f.write("locked.bin", std::string("\0\0\0", 3));
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(fileKind(path), DocKind::text);
}

// Nothing but a regular file is opened: a FIFO with no writer, a socket, a
// device that never ends and a folder are binary at once.
TEST(FileKind, SpecialFilesAreBinaryWithoutBeingOpened) {
    Folder f;
    const std::string fifo = (f.root / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = (f.root / "sock").string();
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // copy adds no terminating zero. The path must be shorter than the field, so that the zeroed
    // structure supplies one.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    socketPath.copy(addr.sun_path, socketPath.size());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (const std::string& path : {fifo, socketPath, std::string("/dev/zero"), f.root.string()}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fileKind(path), DocKind::binary) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << path;
    }
    ::close(s);
}

}  // namespace
}  // namespace tolva::app::window
