/*
 * Lists the files below a set of folders, up to a shared cap. Folders wait in a queue; each is
 * first put to git, whose output is checked entry by entry against the disk, and when git fails
 * the folder is walked with the ignore files applied here. Both routes append to the same vector,
 * so the cap counts files over all folders. The git route can also add nested repositories to the
 * back of the queue, where they are handled like the folders given at the start.
 */
#include "app/services/project/index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>

#include "app/services/git/git.h"
#include "app/services/project/exclude.h"
#include "app/services/project/project.h"

namespace tolva::app::project {

namespace {

void walkFolderWith(const std::string& folder, const NamePatterns& folderPatterns,
                    const NamePatterns& filePatterns, size_t cap, std::vector<std::string>& out);

// The file patterns in force and the binary ones, read once per walk.
NamePatterns filePatternsAndBinary(std::span<const std::string> filePatterns) {
    std::vector<std::string> all(filePatterns.begin(), filePatterns.end());
    // Added whatever the caller passes, so an empty pattern list still leaves binary files out.
    all.insert(all.end(), binaryExcludes().begin(), binaryExcludes().end());
    return NamePatterns(all);
}

// A folder of git's listing, opened once for the entries git prints in it
// (git prints a folder's entries together), so each entry costs a lookup of
// one name.
class ListedDir {
public:
    ~ListedDir() { close(); }
    // Opens `dir` (relative to `folderFd`; empty is the folder itself) unless
    // it is the one open; false when excluded or unreadable.
    bool open(int folderFd, std::string_view dir, const NamePatterns& folderPatterns) {
        // A repeated folder gets the remembered answer, a refusal included. `valid_` tells a fresh
        // object from one that holds the listed folder itself, since `dir_` is empty in both.
        if (valid_ && dir == dir_) return fd_ >= 0 && !excluded_;
        close();
        dir_ = dir;
        valid_ = true;
        excluded_ = folderPatterns.matchesSegment(dir);
        // The folder itself is duplicated because close() closes `fd_`, while the caller still
        // needs `folderFd` for later entries.
        if (!excluded_)
            fd_ = dir.empty() ? ::dup(folderFd)
                              : ::openat(folderFd, dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return fd_ >= 0 && !excluded_;
    }
    int fd() const { return fd_; }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::string dir_;
    bool valid_ = false;
    bool excluded_ = false;
    int fd_ = -1;
};

// Appends the files git lists for `folder`; false when git fails.
bool listWithGit(const std::string& folder, const NamePatterns& folderPatterns,
                 const NamePatterns& filePatterns, size_t cap, std::vector<std::string>& out,
                 std::deque<std::string>& queue) {
    // `-z` leaves names unquoted, so one containing a newline stays whole. The ignore rules act on
    // untracked files; a tracked file that matches them is still listed.
    auto listing = git::runGit(folder, {"ls-files", "-z", "--cached", "--others",
                                        "--exclude-standard", "--deduplicate", "--", "."});
    // Nothing has been appended yet, so the caller can walk the folder instead without producing
    // duplicates.
    if (!listing) return false;
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return true;
    ListedDir listed;
    std::string_view rest = *listing;
    while (!rest.empty() && out.size() < cap) {
        const size_t nul = rest.find('\0');
        std::string_view piece = rest.substr(0, nul);
        rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
        if (piece.empty()) continue;
        // An untracked nested repository is printed with a trailing slash: "a/b/" must become
        // "a/b" to split into folder "a" and name "b".
        if (piece.back() == '/') piece.remove_suffix(1);
        if (piece.empty()) continue;
        const size_t slash = piece.rfind('/');
        const std::string_view dir =
            slash == std::string_view::npos ? std::string_view() : piece.substr(0, slash);
        const std::string_view name =
            slash == std::string_view::npos ? piece : piece.substr(slash + 1);
        if (!listed.open(folderFd, dir, folderPatterns)) continue;
        const std::string base(name);
        struct stat st;
        // Drops tracked files that are gone from the disk. Links are not followed, so a link to a
        // folder does not pass for a folder below.
        if (::fstatat(listed.fd(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            struct stat git;
            // `.git` is a folder in a plain repository and a file in a submodule, so its presence
            // is tested and not its type.
            if (::fstatat(listed.fd(), (base + "/.git").c_str(), &git, AT_SYMLINK_NOFOLLOW) == 0 &&
                !folderPatterns.matches(name))
                queue.push_back(joinPath(folder, piece));
            continue;
        }
        if (filePatterns.matches(name)) continue;
        // The second call follows the link and overwrites `st` with its target; links to folders
        // and dangling links are left out.
        if (!S_ISREG(st.st_mode) &&
            !(S_ISLNK(st.st_mode) && ::fstatat(listed.fd(), base.c_str(), &st, 0) == 0 &&
              S_ISREG(st.st_mode)))
            continue;
        out.push_back(joinPath(folder, piece));
    }
    ::close(folderFd);
    return true;
}

}  // namespace

bool isRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

IgnoreStack parentIgnores(const std::string& folder, bool infoExclude) {
    IgnoreStack stack;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "/") return stack;
    // "/a/b" gives "/a", and "/a" gives "/" rather than an empty path.
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    std::vector<std::string> chain;
    const std::string root = findRepositoryRoot(parent, chain);
    if (root.empty()) return stack;
    if (infoExclude) stack.pushFile(root, joinPath(root, ".git/info/exclude"), true);
    // Goes from the root down to the parent, after info/exclude: in git's rules a deeper
    // .gitignore overrides a higher one, and both override info/exclude.
    for (auto dir = chain.rbegin(); dir != chain.rend(); ++dir)
        stack.pushFile(*dir, joinPath(*dir, ".gitignore"), false);
    return stack;
}

void walkFolder(const std::string& folder, std::span<const std::string> folderPatterns,
                std::span<const std::string> filePatterns, size_t cap,
                std::vector<std::string>& out) {
    walkFolderWith(folder, NamePatterns(folderPatterns), filePatternsAndBinary(filePatterns), cap,
                   out);
}

namespace {

void walkFolderWith(const std::string& folder, const NamePatterns& folderPatterns,
                    const NamePatterns& filePatterns, size_t cap, std::vector<std::string>& out) {
    IgnoreStack ignores = parentIgnores(folder, true);
    // Taken before the first `enter`, so it counts the layers from above the folder and not the
    // folder's own .gitignore.
    const size_t base = ignores.depth();
    struct Frame {
        std::string dir;
        std::vector<DirEntry> entries;
        size_t next = 0;
    };
    // An explicit stack: the tree's depth never becomes the call depth.
    std::vector<Frame> frames;
    auto enter = [&](std::string dir) {
        ignores.pushFile(dir, joinPath(dir, ".gitignore"), false);
        auto entries = readFolder(dir);
        frames.push_back({std::move(dir), std::move(entries)});
    };
    if (out.size() >= cap) return;
    enter(folder);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next == top.entries.size()) {
            frames.pop_back();
            continue;
        }
        if (out.size() >= cap) return;
        // Advanced before a subfolder is entered, so the frame resumes at the following sibling.
        const DirEntry& entry = top.entries[top.next++];
        std::string path = joinPath(top.dir, entry.name);
        ignores.prune(path, base);
        if (entry.isDir) {
            if (folderPatterns.matches(entry.name) || ignores.ignored(path, true)) continue;
            // `enter` may reallocate `frames`, which leaves `top` and `entry` dangling; neither
            // may be used after it, and the loop fetches `top` afresh.
            enter(std::move(path));
        } else {
            if (filePatterns.matches(entry.name) || ignores.ignored(path, false)) continue;
            out.push_back(std::move(path));
        }
    }
}

}  // namespace

std::vector<std::string> walkFoldersWith(std::span<const std::string> folders,
                                         std::span<const std::string> folderPatterns,
                                         std::span<const std::string> filePatterns, size_t cap) {
    std::vector<std::string> out;
    const NamePatterns folderNames(folderPatterns);
    const NamePatterns fileNames = filePatternsAndBinary(filePatterns);
    std::deque<std::string> queue(folders.begin(), folders.end());
    while (!queue.empty()) {
        if (out.size() >= cap) break;
        // Moved into a local because pop_front destroys the element, and the name is needed for
        // both routes.
        const std::string folder = std::move(queue.front());
        queue.pop_front();
        if (!listWithGit(folder, folderNames, fileNames, cap, out, queue))
            walkFolderWith(folder, folderNames, fileNames, cap, out);
    }
    return out;
}

}  // namespace tolva::app::project
