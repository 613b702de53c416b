/*
 * Brings an editor up to date with its buffer. `sync` fetches the changes since the view's version
 * and replays them in order through `mapThrough`, which moves selections, folds, marks and other
 * stored positions; if the log cannot supply them, it compares the old and new text instead.
 * Positions therefore have to be mapped before `view.text` is replaced, and whatever depends on
 * the new line count comes after.
 */
#include <algorithm>
#include <limits>

#include "base/assert.h"
#include "editor/document/changelog.h"
#include "editor/document/sel_map.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

void mapAll(std::vector<Sel>& list, const std::vector<AppliedChange>& changes) {
    for (Sel& s : list)
        s = mapSel(s, changes);
}

}  // namespace

void Editor::mapThrough(const std::vector<AppliedChange>& changes) {
    if (changes.empty()) return;
    // A false from `moved` ends the snippet session, for instance after an edit from the host
    // outside its fields.
    if (snippet && !snippet->moved(changes)) snippet.reset();
    WrapRows& wraps = view.layout->lineHeights().wraps;
    for (const AppliedChange& c : changes) {
        const int64_t removed = c.oldEndLine - c.oldLine + 1,
                      inserted = c.newEndLine - c.newLine + 1;
        view.measured.splice(c.newLine, removed, inserted);
        wraps.splice(c.newLine, removed, inserted);
        view.wrapScan.at = std::min(view.wrapScan.at, c.newLine);
    }
    moveRepls(view, changes);
    moveLineStyles(view, changes);
    for (AppBlock& b : view.blocks.list)
        b.at = mapOffset(b.at, changes, true);
    mapAll(sels, changes);
    // The selections kept for undo and redo must follow as well, or stepping back would restore
    // offsets of an older text.
    for (auto* stack : {&selUndo, &selRedo}) {
        for (std::vector<Sel>& list : *stack)
            mapAll(list, changes);
    }
    for (FoldedRegion& f : folds) {
        f.start = mapLine(f.start, changes);
        f.end = mapLine(f.end, changes);
    }
    // Must run after both ends are mapped: a fold whose lines were deleted has nothing left to
    // hide.
    std::erase_if(folds, [](const FoldedRegion& f) { return f.start >= f.end; });
    mapAll(larged, changes);
    gesture.origin = mapSel(gesture.origin, changes);
    mapAll(gesture.others, changes);
    if (find.scope) mapAll(*find.scope, changes);
    for (Autoclose& a : autoclosed)
        a.at = mapOffset(a.at, changes, true);
    for (auto& [start, end] : marked) {
        // The start stays before text inserted right at it and the end goes after, so 6 to 11 with
        // four bytes inserted at 6 becomes 6 to 15.
        start = mapOffset(start, changes, false);
        end = mapOffset(end, changes, true);
    }
    moveDiagnostics(diags, changes);
    // The top line keeps its text in view when lines above it change.
    scroll.anchorLine = mapLine(scroll.anchorLine, changes);
    for (ShownInlay& i : view.inlays)
        i.at = mapOffset(i.at, changes, true);
    complete.moved(changes);
    if (hover.shown) hover.close();
}

void Editor::sync() {
    if (!view.buf) return;
    ChangesTo to = view.buf->changesTo(view.version);
    // Asked before the replay, while `view.version` is still the old one. Matches of that version
    // can be moved along; others are marked stale.
    const bool findCurrent = find.upToDate(view.version);
    auto replay = [&](const std::vector<AppliedChange>& changes) {
        mapThrough(changes);
        if (changes.empty()) return;
        if (findCurrent)
            find.moved(changes);
        else
            find.stale = true;
    };
    if (to.ok) {
        for (const ChangeList& list : to.changes) {
            if (list) replay(*list);
        }
    } else {
        replay(changesBetween(view.text, to.text));
    }
    const bool moved = to.version != view.version || !to.ok;
    if (findCurrent) find.version = to.version;
    view.text = std::move(to.text);
    view.version = to.version;
    if (!to.ok) {
        // The log no longer reaches back: every line is counted again.
        WrapRows& wraps = view.layout->lineHeights().wraps;
        wraps.reset(view.text.LineCount(), wraps.on(), guessExtraRows(view));
        view.wrapScan.at = 0;
    }
    // Layouts are of the old text.
    if (moved) dropLineCaches(view);
    // Also without an edit: a view new to its buffer, or one whose buffer
    // took a language since, draws in colour from its first frame.
    followHighlighter(view);
    view.layout->lineHeights().setLineCount(view.text.LineCount());
    view.measured.forget(view.text.LineCount(), std::numeric_limits<int64_t>::max());
    settleBlocks(view);
    settleLineStyles(view);
    // Deleting the text between two selections can bring them together, so they are merged once
    // all mapping is done.
    mergeSels(sels);
    TOLVA_ASSERT(checkSels().has_value());
}

}  // namespace tolva::editor
