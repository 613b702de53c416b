#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/services/git/blame.h"
#include "editor/diffview/diff_state.h"
#include "platform/shell/background.h"
#include "platform/ui/event.h"

// A document's blame as its views keep it: the lines of the last read,
// carried over the unsaved edits by a line diff of the saved text against
// the buffer, and the inline note's rest timer. blame_view.h draws the
// gutter and runs the note. UI thread.
namespace tolva::app::git {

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

// Starts a read of `d`'s blame unless one runs or the lines describe the
// saved text already; a result for a saved text or path that has changed
// meanwhile is dropped. UI thread.
void readBlame(const std::shared_ptr<Blaming>& b, Doc& d, const platform::shell::Poster& poster);

}  // namespace tolva::app::git
