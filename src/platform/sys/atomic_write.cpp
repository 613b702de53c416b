#include "platform/sys/atomic_write.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/sys/unique_fd.h"

namespace tolva::platform::sys {
namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

tolva::Error failure(const std::string& target, int err) {
    return {fmt::format("cannot save {}: {}", target, std::strerror(err))};
}

int syncFd(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The file a save through `path` replaces: a link's final target, or for a
// dangling link the file its text names, so that the link stays a link.
std::string targetOf(const std::string& path) {
    if (!examine(path, Links::noFollow).link) return path;
    if (auto resolved = resolveLinks(path)) return *resolved;
    std::vector<char> text(PATH_MAX);
    ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || size_t(n) >= text.size()) return path;
    std::string link(text.data(), size_t(n));
    if (link.starts_with('/')) return cleanPath(link);
    return cleanPath(std::string(folderOf(cleanPath(path))) + "/" + link);
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(size_t(n));
    }
    return 0;
}

// Whether the file at `target` is still the one `before` describes.
bool unchangedSince(const std::string& target, const FileInfo& before) {
    FileInfo now = examine(target);
    if (before.presence != Presence::present) return now.presence == Presence::missing;
    return now.presence == Presence::present && now.identity == before.identity &&
           now.modNanos == before.modNanos && now.size == before.size;
}

// Removes the temporary file unless it was renamed away.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void renamed() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace

Result<void> copyFileMeta(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) == 0 && ::fchown(to, st.st_uid, st.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group when
        // this user belongs to it.
        (void)!::fchown(to, uid_t(-1), st.st_gid);
    }
    ssize_t size = ::fgetxattr(from, kAccessAcl, nullptr, 0);
    if (size > 0) {
        std::vector<char> acl(static_cast<size_t>(size));
        size = ::fgetxattr(from, kAccessAcl, acl.data(), acl.size());
        if (size > 0) (void)::fsetxattr(to, kAccessAcl, acl.data(), size_t(size), 0);
    }
    return {};
}

AtomicWriteSteps& atomicWriteSteps() {
    static AtomicWriteSteps steps{copyFileMeta, syncFd, [] {}};
    return steps;
}

Result<void> writeFileAtomic(const std::string& path, std::string_view bytes,
                             const FileInfo& before) {
    const AtomicWriteSteps& steps = atomicWriteSteps();
    const std::string target = targetOf(path);
    const bool existed = before.presence == Presence::present;
    if (before.presence == Presence::failed) {
        return fail(fmt::format("cannot save {}: {}", target, before.error));
    }
    if (existed && !before.regular) return std::unexpected(failure(target, EINVAL));
    const mode_t mode = existed ? mode_t(before.permissions & 0777u) : 0644;

    auto tempName = crypto::tempSibling(target);
    if (!tempName) return std::unexpected(tempName.error());
    UniqueFd out(
        ::open(tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) return std::unexpected(failure(target, errno));
    TempFile temp(tempName->string());

    if (int err = writeAll(out.get(), bytes)) return std::unexpected(failure(target, err));
    if (existed) {
        // Opening for writing proves the target may be replaced; non-blocking,
        // so a FIFO put there since cannot hang the save, and never truncated.
        UniqueFd old(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (old.get() < 0) return std::unexpected(failure(target, errno));
        struct stat st {};
        if (::fstat(old.get(), &st) != 0) return std::unexpected(failure(target, errno));
        if (!S_ISREG(st.st_mode)) return std::unexpected(failure(target, EINVAL));
        if (::fchmod(out.get(), mode) != 0) return std::unexpected(failure(target, errno));
        if (auto copied = steps.copyMeta(old.get(), out.get()); !copied) {
            return std::unexpected(copied.error());
        }
    }
    if (int err = steps.sync(out.get())) return std::unexpected(failure(target, err));
    if (int err = out.reset()) return std::unexpected(failure(target, err));

    steps.beforeRename();
    // Another program's edit since the caller looked is kept, not overwritten.
    if (!unchangedSince(target, before)) {
        return fail(fmt::format("cannot save {}: the file changed on disk while saving", target));
    }
    if (::rename(temp.path().c_str(), target.c_str()) != 0) {
        return std::unexpected(failure(target, errno));
    }
    temp.renamed();
    // The rename is durable only once the folder is; the file itself already
    // holds the new bytes, so a folder that cannot be synced fails nothing.
    UniqueFd folder(::open(std::string(folderOf(cleanPath(target))).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) (void)steps.sync(folder.get());
    return {};
}

Result<void> writeFileAtomic(const std::string& path, std::string_view bytes) {
    return writeFileAtomic(path, bytes, examine(path));
}

}  // namespace tolva::platform::sys
