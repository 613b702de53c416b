/*
 * Carries out editor commands by number. run uses the command's number as an index into kCommands
 * and calls that row's handler, whose bool tells whether the command was taken or declined.
 * Handlers with parameters are bound through the `with` template, so related commands share one
 * function and its switch. They all work on the Editor passed in: motions and selection commands
 * compute a new list and store it, deletions hand a motion to deleteMove, and folding, find and
 * scrolling change view state. Several handlers try alternatives in a fixed order, and the first
 * to accept ends the chain.
 */
#include "editor/edit/run.h"

#include <algorithm>
#include <string>

#include "editor/edit/clipboard.h"
#include "editor/edit/comments.h"
#include "editor/edit/cursors.h"
#include "editor/edit/folding.h"
#include "editor/edit/grapheme.h"
#include "editor/edit/indent_lines.h"
#include "editor/edit/line_ops.h"
#include "editor/edit/markdown_newline.h"
#include "editor/edit/motions.h"
#include "editor/edit/spans.h"
#include "editor/edit/typing.h"
#include "editor/edit/words.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

using C = Command;

// Moves the completion menu's selected entry, wrapping around.
void stepCompletion(Editor& e, int direction) {
    // Adding the count before the remainder keeps the result from going negative: with 5 entries,
    // stepping up from 0 gives (0 - 1 + 5) % 5 = 4. The count is the divisor, so the filtered list
    // must not be empty here.
    const auto count = int64_t(e.complete.filtered.size());
    const int64_t next = (int64_t(e.complete.selected) + direction + count) % count;
    e.complete.selected = size_t(next);
    e.complete.scrollTo = true;
}

// The motions, by their move command.
bool runMotion(Editor& e, Command c, bool extend) {
    const rope::Text& text = e.view.text;
    const std::string extra = e.wordChars();
    // The select commands come in as their move counterparts with `extend` set, so only move
    // commands appear as cases.
    switch (c) {
        case C::moveLeft:
            return move(e, extend, [&](const Sel& s) {
                // Without extending, a selection collapses to its near edge and takes no step: 2
                // to 6 goes to 2 on left and to 6 on right. Carets and extending motions step by
                // one grapheme.
                return !s.empty() && !extend ? s.start() : graphemeLeft(text, s.head);
            });
        case C::moveRight:
            return move(e, extend, [&](const Sel& s) {
                return !s.empty() && !extend ? s.end() : graphemeRight(text, s.head);
            });
        case C::moveWordLeft:
        case C::moveSubwordLeft: {
            const bool sub = c == C::moveSubwordLeft;
            return move(e, extend,
                        [&](const Sel& s) { return wordLeft(text, s.head, extra, sub); });
        }
        case C::moveWordRight:
        case C::moveSubwordRight: {
            const bool sub = c == C::moveSubwordRight;
            return move(e, extend,
                        [&](const Sel& s) { return wordRight(text, s.head, extra, sub); });
        }
        case C::moveLineStart:
            return move(e, extend, [&](const Sel& s) { return smartHome(e, s.head); });
        case C::moveLineEnd:
            return move(e, extend, [&](const Sel& s) { return rowEnd(e, s.head); });
        case C::moveDocStart:
            return move(e, extend, [](const Sel&) { return int64_t(0); });
        case C::moveDocEnd:
            return move(e, extend, [&](const Sel&) { return text.Len(); });
        case C::moveParagraphUp:
            return move(e, extend, [&](const Sel& s) { return paragraph(e, s.head, -1); });
        case C::moveParagraphDown:
            return move(e, extend, [&](const Sel& s) { return paragraph(e, s.head, +1); });
        case C::moveToBracket:
            return move(e, extend, [&](const Sel& s) { return toBracket(e, s.head); });
        case C::moveUp:
        case C::moveDown:
            // While completions are offered, up and down belong to the menu, also for the select
            // variants. The carets stay where they are and the menu stays open; moveRows would
            // close it through endGroup.
            if (e.completing()) {
                stepCompletion(e, c == C::moveUp ? -1 : +1);
                return true;
            }
            return moveRows(e, extend, c == C::moveUp ? -1 : +1);
        case C::movePageUp:
        case C::movePageDown: {
            const int64_t rows = c == C::movePageUp ? -pageRows(e) : pageRows(e);
            moveRows(e, extend, rows);
            // The view scrolls by as many rows as the carets were asked to move, so a caret keeps
            // about the same height on screen. With 28 rows of height 20 the shift is 560.
            e.setScroll(e.scroll.y + double(rows) * lineHeightOf(e));
            return true;
        }
        default:
            return false;
    }
}

bool selectLine(Editor& e) {
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineOf(text.Len());
    std::vector<Sel> next = e.sels;
    for (Sel& s : next) {
        const int64_t endLine = text.LineOf(s.end());
        const int64_t start = text.LineStart(text.LineOf(s.start()));
        s.anchor = start;
        // The head goes past the line break, to the start of the next line, so running the command
        // again takes in one more line. In "ab\ncd\nef" a caret at 1 gives 0 to 3, then 0 to 6.
        // The last line has no next line and ends at the text's end.
        s.head = endLine >= last ? text.Len() : text.LineStart(endLine + 1);
    }
    e.setSels(std::move(next), Reveal::keep);
    return true;
}

bool splitIntoLines(Editor& e) {
    const rope::Text& text = e.view.text;
    std::vector<Sel> next;
    for (const Sel& s : e.sels) {
        // Carets pass through unchanged in position but get a fresh id and no goal x, like the
        // pieces of split selections.
        if (s.empty()) {
            next.push_back({s.head, s.head, -1, e.nextID++});
            continue;
        }
        const LineSpan span = lineSpanOf(text, s);
        for (int64_t line = span.from; line <= span.to; line++) {
            // Cutting the selection to each line's bounds leaves the line breaks out: 1 to 4 in
            // "ab\ncd" becomes 1 to 2 and 3 to 4. An empty line inside the selection yields a
            // caret.
            const int64_t from = std::max(s.start(), text.LineStart(line));
            const int64_t to = std::min(s.end(), text.LineEnd(line));
            next.push_back({from, to, -1, e.nextID++});
        }
    }
    e.setSels(std::move(next), Reveal::none);
    return true;
}

// Takes the newest list off one history into the selections, the current
// list going on the other.
bool restoreSelections(Editor& e, std::vector<std::vector<Sel>>& from,
                       std::vector<std::vector<Sel>>& to) {
    // With nothing to restore, the other history must not grow, so this test comes before the
    // push.
    if (from.empty()) return false;
    to.push_back(e.sels);
    std::vector<Sel> next = std::move(from.back());
    from.pop_back();
    // The stored list may come from a longer text. A selection from 12 to 15 in a text now 10 long
    // becomes a caret at 10.
    const int64_t n = e.view.text.Len();
    for (Sel& s : next) {
        s.anchor = std::clamp<int64_t>(s.anchor, 0, n);
        s.head = std::clamp<int64_t>(s.head, 0, n);
    }
    // Clamping can bring several selections to the same place, so they are merged again before
    // use.
    mergeSels(next);
    // The editor must keep at least one selection, so an empty stored list turns into a caret at
    // the start.
    if (next.empty()) next.push_back({0, 0, -1, e.nextID++});
    e.sels = std::move(next);
    // Only raises the reveal level: a stronger request already waiting is kept. It is set by hand
    // because this list does not go through setSels.
    e.reveal.level = std::max(e.reveal.level, Reveal::keep);
    return true;
}

// Undoes one layer per call, the first that applies: completion menu, hover, go to line, find,
// snippet, then the selections. It returns false only when all of those are closed and a single
// caret is left, so changing the order changes what one press closes.
bool cancel(Editor& e) {
    if (e.completing()) {
        e.complete.close();
        return true;
    }
    if (e.hover.shown) {
        e.hover.close();
        return true;
    }
    if (e.goTo.open) {
        e.goTo.open = false;
        // Through the anchor, which the next frame restores the scroll from.
        e.setScroll(e.goTo.savedY);
        e.scroll.x = e.goTo.savedX;
        e.goTo.preview = -1;
        e.refocus = true;
        return true;
    }
    if (e.find.open) {
        e.find.open = false;
        e.needsBuild = true;
        e.refocus = true;
        return true;
    }
    // A copy, because setSels below replaces the list it came from. The caret built from it keeps
    // the id, so it remains the same selection to whatever tracks ids.
    const Sel p = e.primary();
    if (e.snippet) {
        e.snippet.reset();
        e.setSels({{p.head, p.head, -1, p.id}}, Reveal::keep);
        return true;
    }
    // A single selection collapses to its head, wherever that lies, and a single caret leaves
    // nothing to cancel.
    if (e.sels.size() == 1) {
        if (p.empty()) return false;
        e.setSels({{p.head, p.head, -1, p.id}}, Reveal::none);
        return true;
    }
    // The primary keeps its range here, so from several selections it takes a second cancel to
    // reach a caret.
    e.setSels({p}, Reveal::keep);
    return true;
}

// cutToLineEnd: a caret's piece runs to its line's end (the break itself at
// the end); a selection's piece is the selection, which is what it deletes.
void copyToLineEnds(Editor& e) {
    const rope::Text& text = e.view.text;
    std::string out;
    for (size_t i = 0; i < e.sels.size(); i++) {
        const Sel& s = e.sels[i];
        if (i > 0) out += '\n';
        if (!s.empty()) {
            out += text.Slice(s.start(), s.end());
            continue;
        }
        // The piece has to follow the same rule as toLineEnd in deletion, or the clipboard would
        // differ from what is removed. In "ab\ncd" a caret at 1 gives "b" and a caret at 2 gives
        // the line break.
        const int64_t end = text.LineEnd(text.LineOf(s.head));
        out += s.head < end ? text.Slice(s.head, end)
                            : text.Slice(s.head, graphemeRight(text, s.head));
    }
    e.services.writeClipboard(out);
}

bool deletion(Editor& e, Command c) {
    const rope::Text& text = e.view.text;
    const std::string extra = e.wordChars();
    // Shared by deleting and cutting to the line's end. A caret already at the end targets the
    // next grapheme, the line break, and so joins the following line.
    auto toLineEnd = [&](int64_t, int64_t head, int64_t, float) {
        const int64_t end = text.LineEnd(text.LineOf(head));
        return head == end ? graphemeRight(text, head) : end;
    };
    switch (c) {
        case C::backspace:
            return backspace(e);
        case C::deleteForward:
            return deleteMove(e, [&](int64_t, int64_t head, int64_t, float) {
                return graphemeRight(text, head);
            });
        case C::deleteWordLeft:
        case C::deleteSubwordLeft: {
            const bool sub = c == C::deleteSubwordLeft;
            return deleteMove(e, [&](int64_t, int64_t head, int64_t, float) {
                return wordLeft(text, head, extra, sub);
            });
        }
        case C::deleteWordRight:
        case C::deleteSubwordRight: {
            const bool sub = c == C::deleteSubwordRight;
            return deleteMove(e, [&](int64_t, int64_t head, int64_t, float) {
                return wordRight(text, head, extra, sub);
            });
        }
        case C::deleteToLineStart:
            return deleteMove(e, [&](int64_t, int64_t head, int64_t, float) {
                // At the line's start the step left takes the break before it and joins the lines.
                // From the end of an unwrapped "    foo", repeated use first deletes "foo", then
                // the four blanks, then that break.
                return head == text.LineStart(text.LineOf(head)) ? graphemeLeft(text, head)
                                                                 : smartHome(e, head);
            });
        case C::deleteToLineEnd:
            return deleteMove(e, toLineEnd);
        case C::cutToLineEnd:
            // The text has to be copied first, as deleteMove removes it.
            copyToLineEnds(e);
            return deleteMove(e, toLineEnd);
        case C::deleteLine:
            return deleteLines(e);
        default:
            return false;
    }
}

bool duplicateSelection(Editor& e) {
    // One caret among the selections is enough to switch the whole command to duplicating lines.
    if (std::ranges::any_of(e.sels, [](const Sel& s) { return s.empty(); }))
        return duplicateLines(e, false);
    std::vector<std::string> texts;
    // The texts are taken in the order of e.sels because the callback finds its own by index. Each
    // is written twice over its selection, so "ab" becomes "abab" in a single batch of edits.
    for (const Sel& s : e.sels) {
        std::string t = e.view.text.Slice(s.start(), s.end());
        texts.push_back(t + t);
    }
    return e.replaceEach(EditKind::none, true, [&](size_t i) { return texts[i]; });
}

bool trimTrailingWhitespace(Editor& e) {
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineOf(text.Len());
    // The edits are collected first and applied together, so every offset refers to the unchanged
    // text and no shift from earlier lines has to be added.
    std::vector<Edit> batch;
    for (int64_t line = 0; line <= last; line++) {
        const std::string s = text.Line(line);
        const size_t keep = s.find_last_not_of(" \t") + 1;  // npos + 1 == 0
        // For "ab  " starting at 10, the last kept character gives 2, and the edit removes 12 to
        // 14. A line of blanks keeps 0 and is emptied; a line without trailing blanks adds no
        // edit.
        if (keep < s.size()) {
            const int64_t start = text.LineStart(line);
            batch.push_back({start + int64_t(keep), start + int64_t(s.size()), ""});
        }
    }
    // Without anything to trim the command declines and no edit is applied.
    if (batch.empty()) return false;
    return e.applyEnds(std::move(batch), EditKind::none);
}

bool foldSelection(Editor& e) {
    for (const Sel& s : e.sels) {
        const LineSpan span = lineSpanOf(e.view.text, s);
        // A selection within one line has nothing to hide and is passed over. The command still
        // reports success if no fold was added.
        if (span.to > span.from) e.folds.push_back({span.from, span.to});
    }
    // Must follow the loop: the new folds can cover lines that hold carets, the folded selections'
    // own among them.
    moveOutOfFolds(e);
    e.needsBuild = true;
    return true;
}

bool folding(Editor& e, Command c) {
    // Folding by position looks at the primary selection only; other carets do not open or close
    // folds of their own.
    const int64_t head = e.primary().head;
    switch (c) {
        case C::fold:
            return foldAt(e, head);
        case C::unfold:
            return unfoldAt(e, head, false);
        case C::toggleFold:
            // Unfolding is tried first, and only if it reports that it did nothing is a fold made.
            // The other way round, a folded place could be folded further instead of opened.
            return unfoldAt(e, head, false) || foldAt(e, head);
        case C::foldAll:
            return foldLevel(e, 0);
        case C::unfoldAll:
            // Showing lines cannot strand a caret, so unlike foldSelection this needs no
            // moveOutOfFolds, just a rebuild.
            e.folds.clear();
            e.needsBuild = true;
            return true;
        case C::foldRecursive:
            return foldRecursive(e, head);
        case C::unfoldRecursive:
            return unfoldAt(e, head, true);
        case C::foldSelection:
            return foldSelection(e);
        default:
            return false;
    }
}

bool findCommand(Editor& e, Command c) {
    switch (c) {
        case C::find:
        case C::findReplace:
            e.find.show(e, c == C::findReplace);
            return true;
        case C::findNext:
            return e.find.step(e, +1);
        case C::findPrevious:
            return e.find.step(e, -1);
        case C::useSelectionForFind:
            // Without selected text the old query stays and nothing is marked stale, yet the
            // command still counts as taken.
            if (std::string text = e.selectedText(); !text.empty()) {
                e.find.query = std::move(text);
                e.find.stale = true;
            }
            return true;
        case C::findInSelection:
            // Passing the current `replacing` keeps the replace field as it was. The scope is
            // dropped whichever way the flag turns, and marking the find stale keeps matches found
            // under the old setting from being used on.
            e.find.show(e, e.find.replacing);
            e.find.inSelection = !e.find.inSelection;
            e.find.scope.reset();
            e.find.stale = true;
            return true;
        case C::goToLine:
            e.goTo.open = true;
            e.goTo.text.clear();
            e.goTo.focus = true;
            // cancel puts this scroll position back, so it has to be stored as the prompt opens,
            // before anything else scrolls the view.
            e.goTo.savedY = e.scroll.y;
            e.goTo.savedX = e.scroll.x;
            e.goTo.preview = -1;
            return true;
        default:
            return false;
    }
}

bool scrolling(Editor& e, Command c) {
    switch (c) {
        case C::scrollCursorCenter: {
            const CaretBox box = e.caretRect(e.primary().head);
            // Without a box for the caret there is no position to center on, so the view stays and
            // the command declines.
            if (!box.present) return false;
            // Capping the height at the viewport puts the top of an oversized box at the top of
            // the view instead of above it. For a box 20 high at 1000 in a viewport of 600, the
            // scroll becomes 1000 - 290 = 710.
            const double h = std::min<double>(box.height, e.frame.viewH);
            e.setScroll(box.y - (e.frame.viewH - h) / 2);
            return true;
        }
        case C::scrollLineUp:
            e.setScroll(e.scroll.y - lineHeightOf(e));
            return true;
        case C::scrollLineDown:
            e.setScroll(e.scroll.y + lineHeightOf(e));
            return true;
        default:
            return false;
    }
}

bool selectAll(Editor& e) {
    // One new selection replaces the whole list. Its head is the text's end, but no reveal is
    // requested for it.
    e.setSels({{0, e.view.text.Len(), -1, e.nextID++}}, Reveal::none);
    return true;
}

bool cut(Editor& e) {
    copy(e, true);
    // The result comes from the editor's state, not from copy: it is false without a buffer or
    // when read-only, though copy has already been called by then.
    return e.view.buf != nullptr && !e.options.readOnly;
}

bool copySelections(Editor& e) {
    copy(e, false);
    return true;
}

bool pasteClipboard(Editor& e) {
    const std::string text = e.services.readClipboard();
    // An empty clipboard declines the command before any edit; otherwise the result is true
    // whatever paste does.
    if (text.empty()) return false;
    paste(e, text, true);
    return true;
}

bool newlineCommand(Editor& e) {
    // An open menu takes Enter first. After that the Markdown rule goes ahead of the plain
    // newline, which can still take over because a refusal there leaves the text untouched.
    if (e.completing()) return e.acceptCompletion();
    return markdownNewline(e) || newline(e);
}

bool tabCommand(Editor& e) {
    if (e.completing()) return e.acceptCompletion();
    // Tab goes to the first taker: the snippet's next stop, then a suggestion, then ordinary tab
    // handling. Putting tab earlier would edit the text while a snippet or suggestion was waiting
    // for the key.
    return stepSnippet(e, false) || e.acceptSuggestion() || tab(e);
}

bool backtab(Editor& e) {
    // Going back one snippet stop comes first; lines are outdented only when no snippet step was
    // taken.
    return stepSnippet(e, true) || indentLines(e, -1);
}

bool goToDefinition(Editor& e) {
    // Without a callback the command declines, so it has no effect in editors that offer no
    // definitions.
    if (!e.options.onDefinition) return false;
    e.options.onDefinition(e.primary().head);
    return true;
}

bool showHover(Editor& e) {
    // Set before the request, to mark this hover as asked for by command at the primary caret.
    e.hover.byPointer = false;
    return e.requestHover(e.primary().head);
}

// Takes the flag as a pointer to member, which can be a template argument, so one function serves
// each on/off setting in the table. The rebuild is needed because the flag alone does not change
// what is already laid out.
bool toggle(Editor& e, bool Editor::*flag) {
    e.*flag = !(e.*flag);
    e.needsBuild = true;
    return true;
}

// `with` calls its function with the editor as first argument, which a member function cannot take
// directly. This and the similar small functions below turn such member calls into that form.
bool undoStep(Editor& e, bool redo) {
    return e.undo(redo);
}

bool selectionHistory(Editor& e, bool redo) {
    // Undo and redo are the same step with the two histories swapped: what is taken from one is
    // replaced on the other by the current list, so a step can be reversed.
    return redo ? restoreSelections(e, e.selRedo, e.selUndo)
                : restoreSelections(e, e.selUndo, e.selRedo);
}

bool requestCompletions(Editor& e) {
    return e.requestCompletions(true);
}

bool gotoHunk(Editor& e, int direction) {
    return e.hooks->gotoHunk(direction);
}

bool revertHunk(Editor& e) {
    return e.hooks->revertHunks();
}

bool changeCase(Editor& e, CaseStyle style) {
    return convertCase(e, style);
}

// Fills the row of C::none, so that number 0 has a handler like the others and running it simply
// declines.
bool none(Editor&) {
    return false;
}

// A handler that calls `f` with the editor and the row's arguments.
template <auto f, auto... args>
bool with(Editor& e) {
    // Each instantiation is a function of its own with the arguments fixed at compile time, so its
    // address fits the table's plain pointer type without any stored state. For example,
    // with<runMotion, C::moveLeft, true> calls runMotion(e, C::moveLeft, true), which is how
    // selectLeft is made.
    return f(e, args...);
}

// One table row. `command` repeats the row's index so that rowsInOrder can check it, `name` is
// what String returns, and `handler` is called by run. The name need not match the enumerator:
// deleteForward is listed as "delete".
struct CommandRow {
    Command command;
    std::string_view name;
    bool (*handler)(Editor&);
};

// Every command, in the order of its number.
constexpr CommandRow kCommands[] = {
    {C::none, "none", &none},
    {C::moveLeft, "moveLeft", &with<runMotion, C::moveLeft, false>},
    {C::moveRight, "moveRight", &with<runMotion, C::moveRight, false>},
    {C::moveUp, "moveUp", &with<runMotion, C::moveUp, false>},
    {C::moveDown, "moveDown", &with<runMotion, C::moveDown, false>},
    {C::moveWordLeft, "moveWordLeft", &with<runMotion, C::moveWordLeft, false>},
    {C::moveWordRight, "moveWordRight", &with<runMotion, C::moveWordRight, false>},
    {C::moveSubwordLeft, "moveSubwordLeft", &with<runMotion, C::moveSubwordLeft, false>},
    {C::moveSubwordRight, "moveSubwordRight", &with<runMotion, C::moveSubwordRight, false>},
    {C::moveLineStart, "moveLineStart", &with<runMotion, C::moveLineStart, false>},
    {C::moveLineEnd, "moveLineEnd", &with<runMotion, C::moveLineEnd, false>},
    {C::moveDocStart, "moveDocStart", &with<runMotion, C::moveDocStart, false>},
    {C::moveDocEnd, "moveDocEnd", &with<runMotion, C::moveDocEnd, false>},
    {C::moveParagraphUp, "moveParagraphUp", &with<runMotion, C::moveParagraphUp, false>},
    {C::moveParagraphDown, "moveParagraphDown", &with<runMotion, C::moveParagraphDown, false>},
    {C::movePageUp, "movePageUp", &with<runMotion, C::movePageUp, false>},
    {C::movePageDown, "movePageDown", &with<runMotion, C::movePageDown, false>},
    {C::moveToBracket, "moveToBracket", &with<runMotion, C::moveToBracket, false>},
    {C::selectLeft, "selectLeft", &with<runMotion, C::moveLeft, true>},
    {C::selectRight, "selectRight", &with<runMotion, C::moveRight, true>},
    {C::selectUp, "selectUp", &with<runMotion, C::moveUp, true>},
    {C::selectDown, "selectDown", &with<runMotion, C::moveDown, true>},
    {C::selectWordLeft, "selectWordLeft", &with<runMotion, C::moveWordLeft, true>},
    {C::selectWordRight, "selectWordRight", &with<runMotion, C::moveWordRight, true>},
    {C::selectSubwordLeft, "selectSubwordLeft", &with<runMotion, C::moveSubwordLeft, true>},
    {C::selectSubwordRight, "selectSubwordRight", &with<runMotion, C::moveSubwordRight, true>},
    {C::selectLineStart, "selectLineStart", &with<runMotion, C::moveLineStart, true>},
    {C::selectLineEnd, "selectLineEnd", &with<runMotion, C::moveLineEnd, true>},
    {C::selectDocStart, "selectDocStart", &with<runMotion, C::moveDocStart, true>},
    {C::selectDocEnd, "selectDocEnd", &with<runMotion, C::moveDocEnd, true>},
    {C::selectParagraphUp, "selectParagraphUp", &with<runMotion, C::moveParagraphUp, true>},
    {C::selectParagraphDown, "selectParagraphDown", &with<runMotion, C::moveParagraphDown, true>},
    {C::selectPageUp, "selectPageUp", &with<runMotion, C::movePageUp, true>},
    {C::selectPageDown, "selectPageDown", &with<runMotion, C::movePageDown, true>},
    {C::selectToBracket, "selectToBracket", &with<runMotion, C::moveToBracket, true>},
    {C::selectAll, "selectAll", &selectAll},
    {C::selectLine, "selectLine", &selectLine},
    {C::selectNext, "selectNext", &with<selectNext, false>},
    {C::selectPrevious, "selectPrevious", &with<selectNext, true>},
    {C::selectAllMatches, "selectAllMatches", &selectAllMatches},
    {C::addCursorAbove, "addCursorAbove", &with<addCursor, -1>},
    {C::addCursorBelow, "addCursorBelow", &with<addCursor, +1>},
    {C::selectLarger, "selectLarger", &selectLarger},
    {C::selectSmaller, "selectSmaller", &selectSmaller},
    {C::undoSelection, "undoSelection", &with<selectionHistory, false>},
    {C::redoSelection, "redoSelection", &with<selectionHistory, true>},
    {C::splitSelectionIntoLines, "splitSelectionIntoLines", &splitIntoLines},
    {C::cancel, "cancel", &cancel},
    {C::undo, "undo", &with<undoStep, false>},
    {C::redo, "redo", &with<undoStep, true>},
    {C::cut, "cut", &cut},
    {C::copy, "copy", &copySelections},
    {C::paste, "paste", &pasteClipboard},
    {C::backspace, "backspace", &with<deletion, C::backspace>},
    {C::deleteForward, "delete", &with<deletion, C::deleteForward>},
    {C::deleteWordLeft, "deleteWordLeft", &with<deletion, C::deleteWordLeft>},
    {C::deleteWordRight, "deleteWordRight", &with<deletion, C::deleteWordRight>},
    {C::deleteSubwordLeft, "deleteSubwordLeft", &with<deletion, C::deleteSubwordLeft>},
    {C::deleteSubwordRight, "deleteSubwordRight", &with<deletion, C::deleteSubwordRight>},
    {C::deleteToLineStart, "deleteToLineStart", &with<deletion, C::deleteToLineStart>},
    {C::deleteToLineEnd, "deleteToLineEnd", &with<deletion, C::deleteToLineEnd>},
    {C::cutToLineEnd, "cutToLineEnd", &with<deletion, C::cutToLineEnd>},
    {C::deleteLine, "deleteLine", &with<deletion, C::deleteLine>},
    {C::newline, "newline", &newlineCommand},
    {C::newlineAbove, "newlineAbove", &with<newlineAround, true>},
    {C::newlineBelow, "newlineBelow", &with<newlineAround, false>},
    {C::moveLinesUp, "moveLinesUp", &with<moveLines, -1>},
    {C::moveLinesDown, "moveLinesDown", &with<moveLines, +1>},
    {C::duplicateLinesUp, "duplicateLinesUp", &with<duplicateLines, true>},
    {C::duplicateLinesDown, "duplicateLinesDown", &with<duplicateLines, false>},
    {C::duplicateSelection, "duplicateSelection", &duplicateSelection},
    {C::joinLines, "joinLines", &joinLines},
    {C::transpose, "transpose", &transpose},
    {C::indent, "indent", &with<indentLines, +1>},
    {C::outdent, "outdent", &with<indentLines, -1>},
    {C::tab, "tab", &tabCommand},
    {C::backtab, "backtab", &backtab},
    {C::toggleComment, "toggleComment", &toggleComment},
    {C::toggleBlockComment, "toggleBlockComment", &toggleBlockComment},
    {C::sortLines, "sortLines", &with<manipulateLines, LineOrder::sort>},
    {C::sortLinesCaseInsensitive, "sortLinesCaseInsensitive",
     &with<manipulateLines, LineOrder::sortCaseInsensitive>},
    {C::reverseLines, "reverseLines", &with<manipulateLines, LineOrder::reverse>},
    {C::uniqueLines, "uniqueLines", &with<manipulateLines, LineOrder::unique>},
    {C::uppercase, "uppercase", &with<changeCase, CaseStyle::upper>},
    {C::lowercase, "lowercase", &with<changeCase, CaseStyle::lower>},
    {C::titleCase, "titleCase", &with<changeCase, CaseStyle::title>},
    {C::snakeCase, "snakeCase", &with<changeCase, CaseStyle::snake>},
    {C::kebabCase, "kebabCase", &with<changeCase, CaseStyle::kebab>},
    {C::camelCase, "camelCase", &with<changeCase, CaseStyle::camel>},
    {C::pascalCase, "pascalCase", &with<changeCase, CaseStyle::pascal>},
    {C::trimTrailingWhitespace, "trimTrailingWhitespace", &trimTrailingWhitespace},
    {C::fold, "fold", &with<folding, C::fold>},
    {C::unfold, "unfold", &with<folding, C::unfold>},
    {C::toggleFold, "toggleFold", &with<folding, C::toggleFold>},
    {C::foldAll, "foldAll", &with<folding, C::foldAll>},
    {C::unfoldAll, "unfoldAll", &with<folding, C::unfoldAll>},
    {C::foldRecursive, "foldRecursive", &with<folding, C::foldRecursive>},
    {C::unfoldRecursive, "unfoldRecursive", &with<folding, C::unfoldRecursive>},
    {C::foldSelection, "foldSelection", &foldSelection},
    {C::foldLevel1, "foldLevel1", &with<foldLevel, 1>},
    {C::foldLevel2, "foldLevel2", &with<foldLevel, 2>},
    {C::foldLevel3, "foldLevel3", &with<foldLevel, 3>},
    {C::foldLevel4, "foldLevel4", &with<foldLevel, 4>},
    {C::foldLevel5, "foldLevel5", &with<foldLevel, 5>},
    {C::foldLevel6, "foldLevel6", &with<foldLevel, 6>},
    {C::foldLevel7, "foldLevel7", &with<foldLevel, 7>},
    {C::foldLevel8, "foldLevel8", &with<foldLevel, 8>},
    {C::foldLevel9, "foldLevel9", &with<foldLevel, 9>},
    {C::find, "find", &with<findCommand, C::find>},
    {C::findReplace, "findReplace", &with<findCommand, C::findReplace>},
    {C::findNext, "findNext", &with<findCommand, C::findNext>},
    {C::findPrevious, "findPrevious", &with<findCommand, C::findPrevious>},
    {C::useSelectionForFind, "useSelectionForFind", &with<findCommand, C::useSelectionForFind>},
    {C::findInSelection, "findInSelection", &with<findCommand, C::findInSelection>},
    {C::goToLine, "goToLine", &with<findCommand, C::goToLine>},
    {C::scrollCursorCenter, "scrollCursorCenter", &with<scrolling, C::scrollCursorCenter>},
    {C::scrollLineUp, "scrollLineUp", &with<scrolling, C::scrollLineUp>},
    {C::scrollLineDown, "scrollLineDown", &with<scrolling, C::scrollLineDown>},
    {C::goToDefinition, "goToDefinition", &goToDefinition},
    {C::showCompletions, "showCompletions", &requestCompletions},
    {C::showHover, "showHover", &showHover},
    {C::nextHunk, "nextHunk", &with<gotoHunk, +1>},
    {C::previousHunk, "previousHunk", &with<gotoHunk, -1>},
    {C::revertHunk, "revertHunk", &revertHunk},
    {C::toggleSoftWrap, "toggleSoftWrap", &with<toggle, &Editor::toggledWrap>},
    {C::toggleLineNumbers, "toggleLineNumbers", &with<toggle, &Editor::toggledNumbers>},
};

// Each command's row sits at its number, so a number finds its row directly.
constexpr bool rowsInOrder() {
    for (size_t i = 0; i < std::size(kCommands); i++)
        if (size_t(kCommands[i].command) != i) return false;
    // The loop catches a row that is swapped, doubled or left out in the middle, since later rows
    // then sit at the wrong index. Rows missing at the end pass the loop and show up only in this
    // count.
    return std::size(kCommands) == kCommandCount;
}
// run and String index the table without comparing commands, so a new command must get its row at
// the matching place or the build stops here.
static_assert(rowsInOrder());

}  // namespace

bool run(Editor& e, Command c) {
    const auto i = size_t(c);
    // The range test comes first, so a number past the table declines instead of reading beyond
    // it. The conversion to size_t makes a negative value large, and it fails the same test.
    return i < std::size(kCommands) && kCommands[i].handler(e);
}

std::string_view String(Command c) {
    const auto i = size_t(c);
    // The names are string literals, so the returned view stays valid for the whole run of the
    // program, for "unknown" as well.
    return i < std::size(kCommands) ? kCommands[i].name : "unknown";
}

}  // namespace tolva::editor
