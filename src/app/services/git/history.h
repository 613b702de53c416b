#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/git/commit.h"
#include "platform/shell/background.h"

// A window's history: the last 300 commits of its repository, or of one file
// with its renames followed, read in the background; the log formats and
// their parsers; the relative time shared with blame. UI thread but the
// readers and the pure functions.
namespace tolva::app {
struct App;
}

namespace tolva::app::git {

// The most commits one read asks for.
inline constexpr int kHistoryCount = 300;

// A window's history state. A new root clears it; every read raises `gen`,
// and only the result of the current generation is kept.
struct History {
    // The repository top folder the history belongs to.
    std::string root;
    // The repository-relative path with "/" whose history is shown; empty
    // for the whole repository.
    std::string file;
    // A remote is on the hosting service (avatars are fetched only then).
    bool github = false;
    // To be read again when the History tab is next shown.
    bool stale = false;
    // Newest first.
    std::vector<Commit> commits;
    // For a file history, the file's path in each commit; empty otherwise.
    std::vector<std::string> paths;
    // The list scrolls back to its top at its next build.
    bool rewind = false;
    uint64_t gen = 0;

    // Empties everything but `gen` and makes `root` the root.
    void resetTo(std::string newRoot);
    // Empties the commits, their paths and the list position.
    void clearCommits();
};

// One log record of six fields split at 0x1F; any other count is none. An
// unparsable time reads as 0.
std::optional<Commit> parseCommit(std::string_view record);

// The repository log: records ended by 0x1E, white space around each
// trimmed; what does not parse is skipped.
std::vector<Commit> parseCommits(std::string_view out);

// A file's log: its commits and the file's path in each.
struct FileCommits {
    std::vector<Commit> commits;
    std::vector<std::string> paths;
};

// The file log: records begun by 0x1E, each followed by the names git
// printed, NUL-ended; an empty name repeats the previous commit's path, the
// first one's being `path`.
FileCommits parseFileCommits(std::string_view out, std::string_view path);

// The last 300 commits of HEAD in `root`; a git failure reads as none. Any
// thread but the UI thread.
std::vector<Commit> readCommits(const std::string& root);

// The last 300 commits touching `path` (repository-relative, "/"), followed
// across renames. Any thread but the UI thread.
FileCommits readFileCommits(const std::string& root, const std::string& path);

// Whether a remote of `root` names the hosting service's web host. Any
// thread but the UI thread.
bool onGitHub(const std::string& root);

// The relative time of `when` at `now`, both in seconds since 1970: "Just
// now" below a minute (or in the future), then minutes, hours, days, weeks
// below 30 days, months of 30 days, and years of 365 days.
std::string ago(int64_t when, int64_t now);

// Reads the history of `root` (or of `h->file` in it) in the background. A
// root other than `h->root` clears the state first; an empty root reads
// nothing. `h` is held weakly. UI thread.
void readHistory(const std::shared_ptr<History>& h, const std::string& root,
                 const platform::shell::Poster& poster);

// Whether `path` equals `folder` or lies under it ("/" after it).
bool inFolder(std::string_view path, std::string_view folder);

// Whether File History is offered for `path`: inside the repository root or
// the repository's folder `dir`, and not an open text document without a
// change-gutter base unless its saved text is over 16 MiB.
bool tracked(const App& a, std::string_view root, std::string_view dir, std::string_view path);

// `path` relative to `root` with "/", after resolving symbolic links in
// `path` (kept as it is when that fails); none when it leaves the root. Any
// thread.
std::optional<std::string> relativeIn(const std::string& root, const std::string& path);

}  // namespace tolva::app::git
