/*
 * Renames, copies and creates project items with direct Linux calls, reporting failures as Result
 * errors instead of throwing them itself. A name is first checked or resolved as text, and the
 * later system call enforces the same rule again with an exclusive flag, because the disk can
 * change in between. Tree copies run from copyNew through copyTree, which keeps a stack of open
 * folder pairs that copyEntry fills. Creation opens the root folder once and walks down from that
 * descriptor through openBeneath. Descriptors are held by Fd, so an early return leaks none of
 * them.
 */
#include "app/services/project/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <utility>
#include <vector>

#include "app/services/commands/white_space.h"
#include "app/services/project/ignore.h"
#include "app/services/project/project.h"
#include "platform/sys/files.h"

namespace tolva::app::project {

namespace {

namespace sys = platform::sys;

// A descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        // Swapping hands the old descriptor to the source object, whose destructor closes it. In
        // openBeneath, `at = std::move(next)` therefore closes the previous folder when `next`
        // goes out of scope.
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now; 0 or the errno of the close.
    int close() {
        // The member is cleared before closing, so the destructor cannot close the same number
        // again after the system has given it to another open. A second call finds -1 and returns
        // 0.
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

std::unexpected<Error> pathError(std::string_view op, std::string_view path, int err) {
    return fail(fmt::format("{} {}: {}", op, path, std::strerror(err)));
}
// For causes that have no errno, such as a wrong file type.
std::unexpected<Error> pathError(std::string_view op, std::string_view path,
                                 std::string_view cause) {
    return fail(fmt::format("{} {}: {}", op, path, cause));
}

std::string_view trimmed(std::string_view s) {
    // The two bounds are offsets of a half-open range, so equal bounds give an empty view.
    const auto [from, to] = trimmedBounds(s);
    return s.substr(size_t(from), size_t(to - from));
}

// The elements of a relative clean path.
std::vector<std::string> elements(std::string_view rel) {
    std::vector<std::string> out;
    while (!rel.empty()) {
        // For "sub/a.txt" the first slash is at 3, so "sub" is taken and "a.txt" remains; the next
        // search finds no slash, takes the rest and stops. Empty input gives an empty list.
        const size_t slash = rel.find('/');
        out.emplace_back(rel.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rel.remove_prefix(slash + 1);
    }
    return out;
}

// Repeats the call because write may accept only part of the bytes: if 4 of 10 are taken, the next
// round offers the remaining 6. A return of 0 becomes EIO, since looping on it might never end.
Result<void> writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(std::strerror(n < 0 ? errno : EIO));
        bytes.remove_prefix(size_t(n));
    }
    return {};
}

// Copies the open regular file `in` to `to`, created exclusively (never
// through a link) with `mode`.
Result<void> copyFileContent(int in, int dirFd, const std::string& name, const std::string& shown,
                             mode_t mode) {
    // The umask narrows `mode` at creation, so the fchmod that follows sets it again: 0775 under
    // umask 022 is created as 0755 and then becomes 0775. A failing fchmod does not stop the copy.
    Fd out(
        ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.ok()) return pathError("copy", shown, errno);
    (void)::fchmod(out.get(), mode);
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return pathError("copy", shown, errno);
        if (n == 0) break;
        if (auto wrote = writeAll(out.get(), {buf, size_t(n)}); !wrote)
            return pathError("copy", shown, wrote.error().message);
    }
    // Closed by hand because some file systems report a failed write only at close; the destructor
    // would drop that error.
    if (const int err = out.close()) return pathError("copy", shown, err);
    return {};
}

Result<void> copyFile(const std::string& from, const std::string& to) {
    // O_NONBLOCK matters for a FIFO, whose open for reading would otherwise wait for a writer. It
    // opens at once here and is then turned away by the type check. There is no O_NOFOLLOW, so a
    // link given as the source is followed.
    Fd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.ok()) return pathError("copy", from, errno);
    struct stat st {};
    // The type and mode come from the open descriptor, not the path, so they belong to the very
    // file that is read below.
    if (::fstat(in.get(), &st) != 0) return pathError("copy", from, errno);
    if (!S_ISREG(st.st_mode)) return pathError("copy", from, "not a regular file");
    const std::string folder(sys::folderOf(to));
    Fd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return pathError("copy", to, errno);
    // The mask drops the set-user-ID, set-group-ID and sticky bits: 04755 is copied as 0755.
    return copyFileContent(in.get(), dir.get(), std::string(sys::baseName(to)), to,
                           st.st_mode & 0777);
}

// One folder of a tree copy still to be read: the source folder open, the
// new folder open, and their paths for errors and entries.
struct Pending {
    // Both descriptors stay open while the folder waits on the stack, so ten waiting folders hold
    // twenty of them.
    Fd from;
    Fd to;
    std::string fromPath;
    std::string toPath;
};

// Handles one name of the folder `p`. A file is copied at once, while a subfolder is only created
// and pushed on `stack` for copyTree to read later. Links and special files end the whole copy
// with an error.
Result<void> copyEntry(Pending& p, const std::string& name, std::vector<Pending>& stack) {
    const std::string src = joinPath(p.fromPath, name);
    const std::string dst = joinPath(p.toPath, name);
    struct stat st {};
    if (::fstatat(p.from.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return pathError("copy", src, errno);
    const mode_t mode = st.st_mode & 0777;
    if (S_ISLNK(st.st_mode)) return pathError("copy", src, "a symbolic link is not copied");
    if (S_ISDIR(st.st_mode)) {
        if (::mkdirat(p.to.get(), name.c_str(), mode) != 0) return pathError("copy", dst, errno);
        // The type was read by name a moment ago, so O_NOFOLLOW and O_DIRECTORY make the open fail
        // if something else has taken the name since.
        Fd from(
            ::openat(p.from.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!from.ok()) return pathError("copy", src, errno);
        Fd to(::openat(p.to.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!to.ok()) return pathError("copy", dst, errno);
        (void)::fchmod(to.get(), mode);
        stack.push_back({std::move(from), std::move(to), src, dst});
        return {};
    }
    if (!S_ISREG(st.st_mode)) return pathError("copy", src, "not a regular file");
    Fd in(::openat(p.from.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.ok()) return pathError("copy", src, errno);
    return copyFileContent(in.get(), p.to.get(), name, dst, mode);
}

// The names of the open folder `fd`, "." and ".." left out.
Result<std::vector<std::string>> namesIn(int fd, const std::string& shown) {
    // closedir closes the descriptor it was given, so the stream gets a duplicate and `fd` stays
    // usable for copyEntry. The two share one read position, so listing the same `fd` twice would
    // not start over.
    const int dup = ::dup(fd);
    DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
    if (!d) {
        if (dup >= 0) ::close(dup);
        return pathError("copy", shown, errno);
    }
    std::vector<std::string> names;
    // The entry is valid only until the next readdir, so each name is copied into a string.
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    return names;
}

// Walks the tree with an explicit stack instead of recursion, so deep nesting does not use up the
// call stack. The last folder pushed is read first.
Result<void> copyTree(const std::string& from, const std::string& to, mode_t mode) {
    Fd src(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!src.ok()) return pathError("copy", from, errno);
    // mkdir fails when anything already has the name, which keeps an existing folder from being
    // merged into.
    if (::mkdir(to.c_str(), mode) != 0) return pathError("copy", to, errno);
    Fd dst(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dst.ok()) return pathError("copy", to, errno);
    (void)::fchmod(dst.get(), mode);
    std::vector<Pending> stack;
    stack.push_back({std::move(src), std::move(dst), from, to});
    while (!stack.empty()) {
        // Moved out before the loop because copyEntry pushes onto the same vector; a reference to
        // its last element would dangle once the vector grew.
        Pending p = std::move(stack.back());
        stack.pop_back();
        auto names = namesIn(p.from.get(), p.fromPath);
        if (!names) return std::unexpected(names.error());
        for (const auto& name : *names) {
            if (auto copied = copyEntry(p, name, stack); !copied) return copied;
        }
    }
    return {};
}

// Opens the folder `rel` (clean, relative) inside the confined root, never
// leaving it: openat2 when the kernel has it, else one element at a time
// refusing every link. An errno on failure.
std::expected<Fd, int> openBeneath(int root, const std::string& rel) {
    // Zeroed because the kernel rejects stray values in this structure, including a nonzero mode
    // when nothing is being created.
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
    if (fd >= 0) return Fd(int(fd));
    // ENOSYS means the kernel lacks the call, and EPERM is a usual answer from a sandbox filter
    // that blocks it. Any other errno is a real result, such as a missing folder or a path that
    // leaves the root, and must not be retried the second way.
    if (errno != ENOSYS && errno != EPERM) return std::unexpected(errno);
    Fd at(::dup(root));
    for (const auto& name : elements(rel)) {
        // O_DIRECTORY is needed beside O_NOFOLLOW: with O_PATH alone, a link would be opened as
        // itself instead of failing. This way also refuses links that stay inside the root, which
        // openat2 accepts.
        Fd next(::openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.ok()) return std::unexpected(errno);
        at = std::move(next);
    }
    return at;
}

}  // namespace

// Cuts `from` off by length alone without comparing it. For "/a/b/c", "/a/b" and "/x", the first 4
// bytes go and "/c" is added to "/x". A `path` shorter than `from` makes substr throw.
std::string movedPath(std::string_view path, std::string_view from, std::string_view to) {
    return std::string(to) + std::string(path.substr(from.size()));
}

Result<void> checkNewName(std::string_view name) {
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return fail("invalid argument");
    }
    return {};
}

Result<void> renameNew(const std::string& from, const std::string& to) {
    const sys::FileInfo there = sys::examine(to, sys::Links::noFollow);
    bool same = false;
    // A state that is neither missing nor present also ends up here and is refused, because `same`
    // needs both items to be present.
    if (there.presence != sys::Presence::missing) {
        const sys::FileInfo here = sys::examine(from, sys::Links::noFollow);
        same = there.presence == sys::Presence::present &&
               here.presence == sys::Presence::present && here.identity == there.identity;
        if (!same) return pathError("rename", to, "file already exists");
    }
    // Skipped for the same file, since RENAME_NOREPLACE would fail on a name that exists.
    if (!same && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // errno is read only when renameat2 has just run and failed. EINVAL and ENOSYS fall through to
    // the plain rename, which reports its own error if the move itself is invalid.
    if (!same && errno != EINVAL && errno != ENOSYS) {
        if (errno == EEXIST) return pathError("rename", to, "file already exists");
        return fail(fmt::format("rename {} {}: {}", from, to, std::strerror(errno)));
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail(fmt::format("rename {} {}: {}", from, to, std::strerror(errno)));
    return {};
}

bool canDrop(std::string_view dragged, std::string_view target) {
    if (sys::folderOf(dragged) == target || dragged == target) return false;
    // The target is the first argument: dragging "/p/src" onto "/p/src/in" is refused because the
    // target lies under the dragged folder.
    return !isUnder(target, dragged);
}

std::string keepBoth(const std::string& path) {
    const std::string_view folder = sys::folderOf(path);
    const std::string_view base = sys::baseName(path);
    const size_t dot = base.rfind('.');
    // For "report.txt" the dot is at 6, giving "report" and ".txt". For ".env" it is at 0, so the
    // whole name is the stem and the number goes at the end.
    const bool hasExt = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = hasExt ? base.substr(0, dot) : base;
    const std::string_view ext = hasExt ? base.substr(dot) : std::string_view();
    // The name is only looked up, not reserved, so it can be taken before the caller uses it;
    // copyNew and renameNew check again.
    for (int n = 2;; n++) {
        std::string candidate = joinPath(folder, fmt::format("{} {}{}", stem, n, ext));
        if (sys::examine(candidate, sys::Links::noFollow).presence != sys::Presence::present)
            return candidate;
    }
}

Result<void> copyNew(const std::string& from, const std::string& to) {
    const sys::FileInfo source = sys::examine(from, sys::Links::noFollow);
    if (source.presence != sys::Presence::present) {
        return pathError(
            "copy", from,
            source.presence == sys::Presence::missing ? std::strerror(ENOENT) : source.error);
    }
    // Gives the clear message for the common case. An item that appears after this check is still
    // refused by the exclusive mkdir or openat further down.
    if (sys::examine(to, sys::Links::noFollow).presence != sys::Presence::missing)
        return pathError("copy", to, "file already exists");
    if (source.directory) return copyTree(from, to, source.permissions & 0777);
    return copyFile(from, to);
}

Result<std::string> projResolveCreate(std::string_view dir, std::string_view name) {
    name = trimmed(name);
    if (name.empty()) return std::string();
    if (name.starts_with('/')) return pathError("create", name, "invalid argument");
    const std::string root = sys::cleanPath(dir);
    // Cleaned before the test below, so "a/../b" in "/p" becomes "/p/b" and passes, while
    // "a/../.." becomes "/" and is refused.
    const std::string target = sys::cleanPath(joinPath(root, name));
    const auto rel = relativeTo(root, target);
    if (!rel || *rel == "." || *rel == ".." || rel->starts_with("../"))
        return pathError("create", name, "permission denied");
    return target;
}

Result<void> createNew(const std::string& dir, const std::string& target, bool isFolder) {
    Fd root(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.ok()) return pathError("create", dir, errno);
    const auto rel = relativeTo(sys::cleanPath(dir), sys::cleanPath(target));
    if (!rel || *rel == "." || rel->starts_with(".."))
        return pathError("create", target, "permission denied");
    const auto names = elements(*rel);
    // A duplicate, so that replacing `parent` in the loop leaves `root` open for each openBeneath
    // call.
    Fd parent(::dup(root.get()));
    std::string sub;
    // Visits every element but the last. For "sub/deeper/new.txt", `sub` is "sub" and then
    // "sub/deeper", and "new.txt" is left for the creation below.
    for (size_t i = 0; i + 1 < names.size(); i++) {
        sub += (sub.empty() ? "" : "/") + names[i];
        // An existing name is accepted without looking at what it is; openBeneath then fails if it
        // is a file or a link out of the root.
        if (::mkdirat(parent.get(), names[i].c_str(), 0755) != 0 && errno != EEXIST)
            return pathError("create", joinPath(dir, sub), errno);
        // Resolved from the root and not from `parent`, so the limit that links are held to is the
        // whole project folder.
        auto next = openBeneath(root.get(), sub);
        if (!next) return pathError("create", joinPath(dir, sub), next.error());
        parent = std::move(*next);
    }
    const std::string& last = names.back();
    if (isFolder) {
        if (::mkdirat(parent.get(), last.c_str(), 0755) != 0)
            return pathError("create", target, errno);
        return {};
    }
    // O_EXCL also fails on a link at the last name, even a dangling one. The umask may narrow the
    // mode, and unlike in a copy it is not set again.
    Fd file(::openat(parent.get(), last.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.ok()) return pathError("create", target, errno);
    if (const int err = file.close()) return pathError("create", target, err);
    return {};
}

}  // namespace tolva::app::project
