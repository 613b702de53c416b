#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/git/status.h"
#include "base/error.h"
#include "diff/patch.h"
#include "editor/syntax/token.h"

// Reading what a commit view shows: one commit against its first parent, the
// staged changes (index against HEAD) or the unstaged ones (worktree against
// the index), as files with their hunks and both sides' lines. Everything
// here runs git or reads files: never on the UI thread. Nothing fails: what
// git or the disk cannot give reads as empty.
namespace tolva::app::git {

// The two worktree views' hashes; any other hash names a commit.
inline constexpr std::string_view kStaged = "staged";
inline constexpr std::string_view kUnstaged = "unstaged";

// Texts above this many bytes are not loaded from the worktree or the index
// for the unstaged view, nor as untracked files (16 MiB).
inline constexpr int64_t kMaxWorktreeText = int64_t(16) << 20;

// A diff larger than this is not read (256 MiB): its files read as a diff
// that could not be read.
inline constexpr size_t kMaxDiffOutput = size_t(256) << 20;

// One side of a file: its lines without line breaks, and per line its syntax
// tokens when the path's language has a tokenizer.
struct FileText {
    std::vector<std::string> lines;
    std::optional<std::vector<std::vector<editor::Token>>> tokens;
};

// One changed path of a view.
struct CommitFile : GitChange {
    int64_t added = 0;    // "+" lines over all hunks
    int64_t deleted = 0;  // "-" lines
    // Git called the difference binary, or an untracked file holds a NUL.
    bool binary = false;
    // Only the header row shows.
    bool folded = false;
    // The diff broke off (or was too large) before reaching this file.
    bool unreadable = false;
    std::vector<diff::PatchHunk> hunks;
    FileText oldText, newText;
    // The runs of unchanged lines the user expanded, by gap index.
    std::set<size_t> shown;
};

// What one read gives a view.
struct CommitRead {
    std::string body;  // the whole message, trimmed; empty for worktree views
    std::vector<CommitFile> files;
};

// How the diff command runs (a double in tests): git in `dir` with `args`,
// its output capped at kMaxDiffOutput.
using DiffRunner =
    std::function<Result<std::string>(std::string_view dir, std::vector<std::string> args)>;

// The content of the view `hash` ("staged", "unstaged" or a commit) of the
// repository `root`, texts decoded with `fallbackEncoding` where they are not
// UTF-8. Files in the order of the change list (not of the patch); in the
// unstaged view, conflicted paths are left out and texts above
// kMaxWorktreeText are shown folded without hunks.
CommitRead readCommit(const std::string& root, std::string_view hash,
                      std::string_view fallbackEncoding, const DiffRunner& diff = {});

// The paths of `changes` that must stay out of the unstaged diff: a disk
// file or index blob above kMaxWorktreeText, and a large rename's old path
// when that no longer exists on disk.
std::set<std::string> largeWorktreeChanges(const std::string& root,
                                           const std::vector<GitChange>& changes);

// A regular file's bytes, or a symbolic link's own text (what git diffs of
// it), unless they are more than `limit` (then empty and `tooLarge`). Never
// blocks on what it reads: anything else (a FIFO, a device, a folder) and
// unreadable files are empty and not too large.
struct BoundedText {
    std::string bytes;
    bool tooLarge = false;
};
BoundedText readBoundedText(const std::string& path, int64_t limit);

// `text` split at "\n" (no last empty line; with any CR in the text, one
// trailing CR per line dropped) and tokenized as `path`'s language, the
// first line from state 0.
FileText splitText(std::string_view text, std::string_view path);

}  // namespace tolva::app::git
