/*
 * Puts session bytes on disk so that a crash leaves the old content or the new, keeps a second
 * process out, and sets a file aside under a free name. A replacement goes through a temporary in
 * the same folder: write, sync, close, rename, then sync the folder. That temporary has one fixed
 * name, so two writers at once would destroy each other's work. The lock is not taken by the other
 * functions; they count on the caller holding it.
 */
#include "app/services/session/session_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/sys/files.h"
#include "platform/sys/unique_fd.h"

namespace tolva::app::session {
namespace {

using platform::sys::UniqueFd;

std::unexpected<Error> sysError(std::string_view what, const std::string& path, int err) {
    return fail(fmt::format("{} {}: {}", what, path, std::strerror(err)));
}

// A short write is normal: only the n bytes taken leave the front, and the loop goes on with the
// rest. 10000 bytes go out as 4096, 4096 and 1808 when each call takes its whole piece.
Result<void> writeAll(int fd, std::string_view bytes, const std::string& path) {
    // In pieces of one page, as a buffered writer would hand them over.
    constexpr size_t kPiece = 4096;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPiece));
        if (n < 0) {
            if (errno == EINTR) continue;
            return sysError("write", path, errno);
        }
        bytes.remove_prefix(size_t(n));
    }
    return {};
}

Result<void> writeTemp(const std::string& temp, std::string_view bytes) {
    // Never reuse what lies there: a leftover's mode or a planted link.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return sysError("remove", temp, errno);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return sysError("create", temp, errno);
    if (auto w = writeAll(fd.get(), bytes, temp); !w) return w;
    // The content must be on disk before the rename, or a crash could leave the final name on a
    // file with missing data.
    if (::fsync(fd.get()) != 0) return sysError("sync", temp, errno);
    if (int err = fd.reset(); err != 0) return sysError("close", temp, err);
    return {};
}

}  // namespace

Result<void> replaceSessionFile(const std::string& dir, std::string_view bytes) {
    if (auto made = platform::sys::makeFolders(dir); !made) return made;
    const std::string temp = dir + "/session.json.tmp";
    const std::string file = dir + "/session.json";
    if (auto w = writeTemp(temp, bytes); !w) {
        ::unlink(temp.c_str());
        return w;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        // Saved first, since the unlink may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        return sysError("replace", file, err);
    }
    UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return sysError("open", dir, errno);
    if (::fsync(folder.get()) != 0) return sysError("sync", dir, errno);
    return {};
}

Result<int> lockSessionFolder(const std::string& dir) {
    if (auto made = platform::sys::makeFolders(dir); !made) return std::unexpected(made.error());
    const std::string path = dir + "/session.lock";
    // Close-on-exec matters: the lock belongs to the open file, so a program started from here
    // would otherwise inherit it and keep it held.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return sysError("open", path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return -1;
        return sysError("lock", path, err);
    }
    return fd;
}

Result<std::string> moveSessionAside(const std::string& dir) {
    const std::string file = dir + "/session.json";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    for (int n = 0; n < 1000; ++n) {
        std::string aside = fmt::format("{}.broken-{}", file, stamp);
        if (n > 0) aside += fmt::format("-{}", n);
        // A rename would replace an older copy kept in the same second; look
        // first (one process owns the folder).
        struct stat st {};
        // lstat counts a dangling link as taken too. The first free name wins: the bare stamp,
        // then -1, -2 and so on up to -999.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(file.c_str(), aside.c_str()) != 0) return sysError("rename", file, errno);
        return aside;
    }
    return fail(fmt::format("rename {}: too many kept copies", file));
}

}  // namespace tolva::app::session
