#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/encodings.h"
#include "app/git/commit.h"
#include "app/workspace/workspace.h"
#include "editor/diffview/diff_state.h"
#include "platform/shell/background.h"
#include "platform/ui/event.h"

// Blame: which commit last changed each line of a text document. Computed
// from the saved text piped to git, then carried over the unsaved edits by a
// line diff of the saved text against the buffer. This header holds the
// records, the reader and its parser, the line mapping and the note and
// label texts; blame_view.h draws the gutter and runs the inline note. UI
// thread but the reader and the pure functions.
namespace tolva::app::git {

// Lines above this count are not blamed.
inline constexpr int64_t kMaxBlameLines = 50000;

// One commit of one blame result; the lines of a commit share it.
struct Blamed : Commit {
    // The file's path in that commit, repository-relative with "/".
    std::string path;
    // The gutter label, made on first use.
    std::string label;

    // The line is in no commit yet (forty "0").
    bool notCommitted() const;
};

using BlamedLines = std::vector<std::shared_ptr<Blamed>>;

// What one blame read gives: the repository top folder and one entry per
// line of the blamed text (an entry may be empty). Empty after any failure.
struct BlameResult {
    std::string root;
    BlamedLines lines;
};

// One document's blame state.
struct Blaming {
    // The gutter is on.
    bool shown = false;
    std::string root;
    BlamedLines lines;
    // The saved version `lines` describe.
    uint64_t saved = 0;
    bool read = false;
    // Read again although `saved` is current (the diff base was re-read).
    bool stale = false;
    bool reading = false;
    // The saved text (old) against the buffer (new), for its hunks only.
    std::unique_ptr<editor::DiffState> diff;
    uint64_t diffOf = 0;
    // The buffer version `hunks` were taken for; whether they are current.
    uint64_t now = 0;
    bool mapped = false;
    // The hunks were taken while a background diff ran: take them again
    // once it has finished.
    bool pending = false;
    std::vector<editor::DiffHunk> hunks;
    // The inline note's rest timer: caret offset (-1 for none), buffer
    // version and frame time at its start; whether the note is shown.
    int64_t at = -1;
    uint64_t ver = 0;
    platform::ui::Time since{};
    bool inlineShown = false;

    // Removes the inline note when it is shown.
    void hideInline(editor::State& st);
    // Brings `hunks` up to date with the document's buffer.
    void mapLines(Doc& d);
    // The blame of line `i` (0-based) of the buffer; none for a line added
    // since the save, out of range, or while the lines are not mapped.
    Blamed* lineOf(Doc& d, int64_t i) const;
};

// Whether `d` can be blamed: a plain text tab with a path and a diff base,
// not CR-only, whose saved text has at most 50,000 lines.
bool blameable(const Doc& d);

// The lines git counts in `text`: its breaks, plus one when it is not empty
// and does not end with "\n".
int64_t gitLineCount(const editor::Snapshot& text);

// The entries of `git blame --incremental` output, one per final line;
// never more than `cap` + 1, whatever the headers say.
BlamedLines parseBlame(std::string_view out, int64_t cap);

// Blames `saved` (the text of the document at `path`, encoded in `enc`)
// with git in the file's folder. Any thread but the UI thread.
BlameResult blameFile(const std::string& path, const FileEncoding& enc,
                      const editor::Snapshot& saved);

// Starts a read of `d`'s blame unless one runs or the lines describe the
// saved text already; a result for a saved text or path that has changed
// meanwhile is dropped. UI thread.
void readBlame(const std::shared_ptr<Blaming>& b, Doc& d, const platform::shell::Poster& poster);

// The inline note: six spaces, then "Not Committed Yet" or "author, ago",
// and " • " with the subject (first 59 runes and "…" when over 60).
std::string inlineBlame(const Blamed& b, int64_t now);

// The gutter label: "Not Committed Yet", or the short hash, the author cut
// to 11 runes and "…" when over 12 and padded to 12, and the date in local
// time (YYYY-MM-DD); cached in `label`.
const std::string& blameLabel(Blamed& b);

// `s` cut to `keep` runes and "…" when it has more than `over` runes.
std::string cutRunes(std::string_view s, size_t keep, size_t over);

}  // namespace tolva::app::git
