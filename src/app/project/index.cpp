/*
 * Gathers file paths from a list of folders until a cap is reached. walkFoldersWith works through
 * a queue: it asks git for a folder's listing first and walks the directory tree itself when git
 * fails. Nested repositories found in a listing join the same queue, so they get a listing of
 * their own. Both routes append to one vector, count its size against the cap and drop files by
 * the same name patterns. Git applies its ignore rules itself; the walk rebuilds them in an
 * IgnoreStack, starting above the folder.
 */
#include "app/project/index.h"

#include <sys/stat.h>

#include <deque>

#include "app/git/git.h"
#include "app/project/exclude.h"
#include "app/project/project.h"

namespace tolva::app::project {

namespace {

bool leftOutFile(std::string_view name, std::span<const std::string> filePatterns) {
    return matchesAny(filePatterns, name) || matchesAny(binaryExcludes(), name);
}

// The entry's type is not checked: .git is a directory in a plain clone but a file in a submodule
// or linked worktree, and both count.
bool holdsGitEntry(const std::string& dir) {
    struct stat st;
    return ::lstat(joinPath(dir, ".git").c_str(), &st) == 0;
}

// Appends the files git lists for `folder`; false when git fails.
bool listWithGit(const std::string& folder, std::span<const std::string> folderPatterns,
                 std::span<const std::string> filePatterns, size_t cap,
                 std::vector<std::string>& out, std::deque<std::string>& queue) {
    // fsmonitor off: a repository's own config must not start a program.
    auto listing =
        git::runGit(folder, {"-c", "core.fsmonitor=false", "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard", "--deduplicate", "--", "."});
    // Nothing has been appended yet, so the caller can walk the same folder without listing a file
    // twice.
    if (!listing) return false;
    std::string_view rest = *listing;
    while (!rest.empty() && out.size() < cap) {
        const size_t nul = rest.find('\0');
        std::string_view piece = rest.substr(0, nul);
        // A last piece without a NUL takes the whole rest and empties the view, which ends the
        // loop.
        rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
        if (piece.empty()) continue;
        // Git prints an untracked nested repository as "sub/"; with the slash kept, its name would
        // come out empty.
        if (piece.back() == '/') piece.remove_suffix(1);
        if (piece.empty()) continue;
        const size_t slash = piece.rfind('/');
        const std::string_view dir =
            slash == std::string_view::npos ? std::string_view() : piece.substr(0, slash);
        const std::string_view name =
            slash == std::string_view::npos ? piece : piece.substr(slash + 1);
        // For "src/gen/a.c" the folder part is "src/gen" and the name "a.c"; a file directly in
        // the folder has an empty folder part.
        if (dirExcluded(dir, folderPatterns)) continue;
        std::string full = joinPath(folder, piece);
        struct stat st;
        // --cached lists what the index holds, so a tracked file deleted from disk still appears
        // and is dropped here.
        if (::lstat(full.c_str(), &st) != 0) continue;
        // lstat does not follow links, so a link to a directory never gets queued as a nested
        // repository.
        if (S_ISDIR(st.st_mode)) {
            if (holdsGitEntry(full) && !matchesAny(folderPatterns, name))
                queue.push_back(std::move(full));
            continue;
        }
        if (leftOutFile(name, filePatterns)) continue;
        // A link counts when its target is a regular file; a dangling one fails in isRegular.
        if (!S_ISREG(st.st_mode) && !(S_ISLNK(st.st_mode) && isRegular(full))) continue;
        out.push_back(std::move(full));
    }
    // Reaching the cap also ends here: a partial listing is no failure and must not start the
    // walk.
    return true;
}

}  // namespace

bool isRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Starts at the parent because walkFolder pushes the folder's own .gitignore when it enters it. A
// folder with no parent, or outside a repository, gets an empty stack.
IgnoreStack parentIgnores(const std::string& folder, bool infoExclude) {
    IgnoreStack stack;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "/") return stack;
    // "/src" has the parent "/", "/home/src" has "/home".
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    std::vector<std::string> chain;
    const std::string root = findRepositoryRoot(parent, chain);
    if (root.empty()) return stack;
    if (infoExclude) stack.pushFile(root, joinPath(root, ".git/info/exclude"), true);
    for (auto dir = chain.rbegin(); dir != chain.rend(); ++dir)
        stack.pushFile(*dir, joinPath(*dir, ".gitignore"), false);
    return stack;
}

void walkFolder(const std::string& folder, std::span<const std::string> folderPatterns,
                std::span<const std::string> filePatterns, size_t cap,
                std::vector<std::string>& out) {
    IgnoreStack ignores = parentIgnores(folder, true);
    // Taken before the first enter, so it counts the rules from above the folder and not the
    // folder's own.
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
        // Fetched anew on each turn: enter may reallocate frames, after which this reference and
        // entry no longer hold.
        Frame& top = frames.back();
        if (top.next == top.entries.size()) {
            frames.pop_back();
            continue;
        }
        if (out.size() >= cap) return;
        // Advanced before a possible descent, so the walk resumes at the next sibling once the
        // subfolder's frame is popped.
        const DirEntry& entry = top.entries[top.next++];
        std::string path = joinPath(top.dir, entry.name);
        // Popping a frame leaves its rules on the stack, so they are pruned for the new path
        // before ignored is asked.
        ignores.prune(path, base);
        if (entry.isDir) {
            // A skipped folder is never read, so a rule inside it cannot bring its files back.
            if (matchesAny(folderPatterns, entry.name) || ignores.ignored(path, true)) continue;
            enter(std::move(path));
        } else {
            if (leftOutFile(entry.name, filePatterns) || ignores.ignored(path, false)) continue;
            out.push_back(std::move(path));
        }
    }
}

std::vector<std::string> walkFoldersWith(std::span<const std::string> folders,
                                         std::span<const std::string> folderPatterns,
                                         std::span<const std::string> filePatterns, size_t cap) {
    std::vector<std::string> out;
    std::deque<std::string> queue(folders.begin(), folders.end());
    while (!queue.empty()) {
        if (out.size() >= cap) break;
        // Moved out first, since pop_front destroys the element while both routes still need the
        // name. Given A and B, a repository A/sub is listed after B.
        const std::string folder = std::move(queue.front());
        queue.pop_front();
        if (!listWithGit(folder, folderPatterns, filePatterns, cap, out, queue))
            walkFolder(folder, folderPatterns, filePatterns, cap, out);
    }
    return out;
}

}  // namespace tolva::app::project
