/*
 * Moves an item into a freedesktop trash on the item's own file system, since rename cannot cross
 * from one to another. moveToTrash compares device numbers to choose between the home trash and
 * one at the top of the item's mount, then tries names until one is free. The record in info is
 * written before the item moves into files, and it is removed again when a later step fails.
 */
#include "platform/shell/trash.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

namespace tolva::platform::shell {
namespace fs = std::filesystem;

namespace {

// Gives up after this many taken names rather than looping on a full trash.
constexpr int kMaxNameAttempts = 10000;

std::string errnoMessage(const char* what, const fs::path& p) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(errno));
}

struct TrashDir {
    fs::path root;
    fs::path topDir;  // empty for the home trash (absolute Path= lines)
};

// The mount point of the file system holding `p` (whose device is `dev`).
fs::path topDirectory(fs::path p, dev_t dev) {
    // Climbs while the parent is on the same device. For /mnt/usb/a/b on a drive mounted at
    // /mnt/usb it stops at /mnt/usb, because /mnt has another device number.
    while (p.has_parent_path() && p.parent_path() != p) {
        struct stat st {};
        if (stat(p.parent_path().c_str(), &st) != 0 || st.st_dev != dev) break;
        p = p.parent_path();
    }
    return p;
}

Result<TrashDir> trashFor(const fs::path& path, dev_t dev, const sys::EnvLookup& env) {
    auto home = homeTrash(env);
    if (!home) return std::unexpected(home.error());
    std::error_code ec;
    // Only the parent is made here, to have something to compare devices with before the trash
    // itself exists. An error needs no handling: stat then fails and the trash at the top of the
    // mount is used.
    fs::create_directories(home->parent_path(), ec);
    struct stat st {};
    if (stat(home->parent_path().c_str(), &st) == 0 && st.st_dev == dev) return TrashDir{*home, {}};
    fs::path top = topDirectory(path, dev);
    return TrashDir{top / fmt::format(".Trash-{}", getuid()), top};
}

std::string deletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

// The first attempt keeps the name. With n = 2, "photo.jpg" becomes "photo.2.jpg" and "a.tar.gz"
// becomes "a.tar.2.gz", as only the last extension is split off.
std::string candidateName(const fs::path& original, int n) {
    if (n == 1) return original.filename().string();
    const std::string stem = original.stem().string();
    const std::string ext = original.extension().string();
    // A leading-dot name such as ".bashrc" has no extension worth keeping.
    if (stem.empty()) return fmt::format("{}.{}", original.filename().string(), n);
    return fmt::format("{}.{}{}", stem, n, ext);
}

// write may take fewer bytes than it is given, so the rest is offered again. A signal is retried,
// and a result of 0 counts as failure so that the loop cannot spin.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace detail {

std::string escapeTrashPath(const std::string& path) {
    std::string out;
    // Unsigned, because isalnum is undefined for negative values, which bytes above 127 would give
    // where char is signed.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte: a space becomes %20, and a percent sign becomes %25, so decoding
            // gives back the same path.
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

}  // namespace detail

Result<fs::path> homeTrash(const sys::EnvLookup& env) {
    // A relative or empty value is passed over in favour of the default under the home directory.
    if (const char* v = env("XDG_DATA_HOME"); v != nullptr && v[0] == '/') {
        return fs::path(v) / "Trash";
    }
    auto home = sys::homeDirectory(env);
    if (!home) return std::unexpected(home.error());
    return *home / ".local/share/Trash";
}

Result<fs::path> moveToTrash(const fs::path& given, const sys::EnvLookup& env) {
    std::error_code ec;
    fs::path path = fs::absolute(given, ec).lexically_normal();
    if (ec) return fail(fmt::format("cannot find {}: {}", given.string(), ec.message()));
    if (path.filename().empty()) path = path.parent_path();  // a trailing slash
    struct stat st {};
    // lstat looks at a link itself, so a link is trashed rather than its target, and a dangling
    // one can be trashed too.
    if (lstat(path.c_str(), &st) != 0) return fail(errnoMessage("cannot move to the trash", path));
    if (!path.has_relative_path()) return fail("cannot move the root folder to the trash");

    auto trash = trashFor(path, st.st_dev, env);
    if (!trash) return std::unexpected(trash.error());
    // The empty entry stands for the trash root, which has to exist before the two folders inside
    // it.
    for (const char* sub : {"", "files", "info"}) {
        fs::path dir = trash->root / sub;
        if (auto ok = sys::ensurePrivateDirectory(dir); !ok) return std::unexpected(ok.error());
    }
    const fs::path files = trash->root / "files";
    const fs::path info = trash->root / "info";
    // The added slash keeps a sibling such as "Trash-old" from counting as inside "Trash".
    if (path == trash->root || path.native().starts_with(trash->root.native() + "/")) {
        return fail(fmt::format("{} is already in the trash", path.string()));
    }

    std::string recorded = path.string();
    // Relative to the mount point, so the record still holds when the drive is mounted elsewhere:
    // /mnt/usb/a.txt is recorded as a.txt.
    if (!trash->topDir.empty()) recorded = path.lexically_relative(trash->topDir).string();
    const std::string record = fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n",
                                           detail::escapeTrashPath(recorded), deletionDate());

    for (int n = 1; n <= kMaxNameAttempts; n++) {
        const std::string name = candidateName(path, n);
        const fs::path infoFile = info / (name + ".trashinfo");
        // Creating the record exclusively reserves the name.
        int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errnoMessage("cannot write", infoFile));
        }
        const fs::path target = files / name;
        struct stat taken {};
        // An item can lie in files without a record, and rename could silently replace it. The
        // reservation is given up and the next number tried.
        if (lstat(target.c_str(), &taken) == 0) {
            close(fd);
            unlink(infoFile.c_str());
            continue;
        }
        // The fsync puts the record's contents on disk before the item leaves its place, so its
        // original path is not lost.
        const bool written = writeAll(fd, record) && fsync(fd) == 0;
        close(fd);
        if (!written) {
            auto err = errnoMessage("cannot write", infoFile);
            unlink(infoFile.c_str());
            return fail(err);
        }
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            // The message is built before unlink, which may change errno.
            auto err = errnoMessage("cannot move to the trash", path);
            unlink(infoFile.c_str());
            return fail(err);
        }
        return target;
    }
    return fail(
        fmt::format("cannot move {} to the trash: too many items of that name", path.string()));
}

}  // namespace tolva::platform::shell
