#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/services/git/commit_read.h"

// A commit view laid out as list rows: the message header, then per file a
// header and, unfolded, its lines, with runs of unchanged lines between
// hunks collapsed into gaps until expanded. Pure: no git, no drawing.
namespace tolva::app::git {

enum class RowKind : uint8_t {
    message,      // the commit's header (empty for worktree views)
    fileHeader,   // a file's name, folder and totals; click folds
    binary,       // "This file is binary and can't be shown."
    gap,          // a collapsed run of unchanged lines; click expands
    unchanged,    // one line on both sides
    changed,      // a deleted and/or added line
    hunkActions,  // stage, unstage or discard the hunk below
    unreadable,   // "This diff could not be read"
};

// One row. Its value is its identity in the list.
struct DiffRow {
    RowKind kind = RowKind::message;
    uint32_t file = 0;    // index in the view's files
    int64_t oldLine = 0;  // 1-based; 0: no line on that side
    int64_t newLine = 0;
    int64_t count = 0;  // lines a gap stands for
    // A gap's (or its expanded lines') run: k before hunk k, the number of
    // hunks after the last; a hunk-action row's hunk.
    uint32_t gap = 0;

    friend bool operator==(const DiffRow&, const DiffRow&) = default;
};

// Appends the rows of `f` (file `index`): gaps or expanded unchanged lines
// between hunks, the hunks' lines (unified: a run's deletions, then its
// additions; side by side: paired), and with `hunkActions` an action row
// before each hunk. A file without hunks is one gap over its old text.
void appendRows(std::vector<DiffRow>& rows, const CommitFile& f, uint32_t index, bool unified,
                bool hunkActions);

// The whole list: the message header, then per file its header and, when
// unfolded, a binary or unreadable notice or its lines. Hunk actions go to
// the "M" files of a worktree view.
std::vector<DiffRow> buildRows(std::span<const CommitFile> files, bool unified, bool worktree);

}  // namespace tolva::app::git
