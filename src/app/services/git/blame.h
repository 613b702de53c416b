#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/files/encodings.h"
#include "app/model/workspace/document.h"
#include "app/services/git/commit.h"

// Blame: which commit last changed each line of a text document, computed
// from the saved text piped to git. This header holds the records, the
// reader and its parser, and the note and label texts; a document's blame
// state and its mapping over unsaved edits are git_views/blaming.h's. Pure
// functions but `blameable` (UI thread); `blameFile` runs git.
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
