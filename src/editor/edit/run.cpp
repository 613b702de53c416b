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

uint16_t number(Command c) {
    return uint16_t(c);
}

bool within(Command c, Command first, Command last) {
    return number(c) >= number(first) && number(c) <= number(last);
}

// Moves the completion menu's selected entry, wrapping around.
void stepCompletion(Editor& e, int direction) {
    const auto count = int64_t(e.complete.filtered.size());
    const int64_t next = (int64_t(e.complete.selected) + direction + count) % count;
    e.complete.selected = size_t(next);
    e.complete.scrollTo = true;
}

// The motions, by their move command.
bool runMotion(Editor& e, Command c, bool extend) {
    const rope::Text& text = e.view.text;
    const std::string extra = e.wordChars();
    switch (c) {
        case C::moveLeft:
            return move(e, extend, [&](const Sel& s) {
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
            if (e.completing()) {
                stepCompletion(e, c == C::moveUp ? -1 : +1);
                return true;
            }
            return moveRows(e, extend, c == C::moveUp ? -1 : +1);
        case C::movePageUp:
        case C::movePageDown: {
            const int64_t rows = c == C::movePageUp ? -pageRows(e) : pageRows(e);
            moveRows(e, extend, rows);
            e.setScroll(e.scrollY + double(rows) * lineHeightOf(e));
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
        s.head = endLine >= last ? text.Len() : text.LineStart(endLine + 1);
    }
    e.setSels(std::move(next), 1);
    return true;
}

bool splitIntoLines(Editor& e) {
    const rope::Text& text = e.view.text;
    std::vector<Sel> next;
    for (const Sel& s : e.sels) {
        if (s.empty()) {
            next.push_back({s.head, s.head, -1, e.nextID++});
            continue;
        }
        const LineSpan span = lineSpanOf(text, s);
        for (int64_t line = span.from; line <= span.to; line++) {
            const int64_t from = std::max(s.start(), text.LineStart(line));
            const int64_t to = std::min(s.end(), text.LineEnd(line));
            next.push_back({from, to, -1, e.nextID++});
        }
    }
    e.setSels(std::move(next), 0);
    return true;
}

// Takes the newest list off one history into the selections, the current
// list going on the other.
bool restoreSelections(Editor& e, std::vector<std::vector<Sel>>& from,
                       std::vector<std::vector<Sel>>& to) {
    if (from.empty()) return false;
    to.push_back(e.sels);
    std::vector<Sel> next = std::move(from.back());
    from.pop_back();
    const int64_t n = e.view.text.Len();
    for (Sel& s : next) {
        s.anchor = std::clamp<int64_t>(s.anchor, 0, n);
        s.head = std::clamp<int64_t>(s.head, 0, n);
    }
    mergeSels(next);
    if (next.empty()) next.push_back({0, 0, -1, e.nextID++});
    e.sels = std::move(next);
    e.reveal = std::max<uint8_t>(e.reveal, 1);
    return true;
}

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
        e.scrollY = e.goTo.savedY;
        e.scrollX = e.goTo.savedX;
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
    const Sel p = e.primary();
    if (e.snippet) {
        e.snippet.reset();
        e.setSels({{p.head, p.head, -1, p.id}}, 1);
        return true;
    }
    if (e.sels.size() == 1) {
        if (p.empty()) return false;
        e.setSels({{p.head, p.head, -1, p.id}}, 0);
        return true;
    }
    e.setSels({p}, 1);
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
        const int64_t end = text.LineEnd(text.LineOf(s.head));
        out += s.head < end ? text.Slice(s.head, end)
                            : text.Slice(s.head, graphemeRight(text, s.head));
    }
    e.services.writeClipboard(out);
}

bool deletion(Editor& e, Command c) {
    const rope::Text& text = e.view.text;
    const std::string extra = e.wordChars();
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
                return head == text.LineStart(text.LineOf(head)) ? graphemeLeft(text, head)
                                                                 : smartHome(e, head);
            });
        case C::deleteToLineEnd:
            return deleteMove(e, toLineEnd);
        case C::cutToLineEnd:
            copyToLineEnds(e);
            return deleteMove(e, toLineEnd);
        case C::deleteLine:
            return deleteLines(e);
        default:
            return false;
    }
}

bool duplicateSelection(Editor& e) {
    if (std::ranges::any_of(e.sels, [](const Sel& s) { return s.empty(); }))
        return duplicateLines(e, false);
    std::vector<std::string> texts;
    for (const Sel& s : e.sels) {
        std::string t = e.view.text.Slice(s.start(), s.end());
        texts.push_back(t + t);
    }
    return e.replaceEach(EditKind::none, true, [&](size_t i) { return texts[i]; });
}

bool trimTrailingWhitespace(Editor& e) {
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineOf(text.Len());
    std::vector<Edit> batch;
    for (int64_t line = 0; line <= last; line++) {
        const std::string s = text.Line(line);
        const size_t keep = s.find_last_not_of(" \t") + 1;  // npos + 1 == 0
        if (keep < s.size()) {
            const int64_t start = text.LineStart(line);
            batch.push_back({start + int64_t(keep), start + int64_t(s.size()), ""});
        }
    }
    if (batch.empty()) return false;
    return e.applyEnds(std::move(batch), EditKind::none);
}

bool foldSelection(Editor& e) {
    for (const Sel& s : e.sels) {
        const LineSpan span = lineSpanOf(e.view.text, s);
        if (span.to > span.from) e.folds.push_back({span.from, span.to});
    }
    moveOutOfFolds(e);
    e.needsBuild = true;
    return true;
}

bool folding(Editor& e, Command c) {
    const int64_t head = e.primary().head;
    if (within(c, C::foldLevel1, C::foldLevel9))
        return foldLevel(e, number(c) - number(C::foldLevel1) + 1);
    switch (c) {
        case C::fold:
            return foldAt(e, head);
        case C::unfold:
            return unfoldAt(e, head, false);
        case C::toggleFold:
            return unfoldAt(e, head, false) || foldAt(e, head);
        case C::foldAll:
            return foldLevel(e, 0);
        case C::unfoldAll:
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
            if (std::string text = e.selectedText(); !text.empty()) {
                e.find.query = std::move(text);
                e.find.stale = true;
            }
            return true;
        case C::findInSelection:
            e.find.show(e, e.find.replacing);
            e.find.inSelection = !e.find.inSelection;
            e.find.scope.reset();
            e.find.stale = true;
            return true;
        case C::goToLine:
            e.goTo.open = true;
            e.goTo.text.clear();
            e.goTo.focus = true;
            e.goTo.savedY = e.scrollY;
            e.goTo.savedX = e.scrollX;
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
            if (!box.present) return false;
            const double h = std::min<double>(box.height, e.viewH);
            e.setScroll(box.y - (e.viewH - h) / 2);
            return true;
        }
        case C::scrollLineUp:
            e.setScroll(e.scrollY - lineHeightOf(e));
            return true;
        case C::scrollLineDown:
            e.setScroll(e.scrollY + lineHeightOf(e));
            return true;
        default:
            return false;
    }
}

bool lineOrderCommand(Editor& e, Command c) {
    static constexpr LineOrder orders[] = {LineOrder::sort, LineOrder::sortCaseInsensitive,
                                           LineOrder::reverse, LineOrder::unique};
    return manipulateLines(e, orders[number(c) - number(C::sortLines)]);
}

bool caseCommand(Editor& e, Command c) {
    static constexpr CaseStyle styles[] = {CaseStyle::upper, CaseStyle::lower, CaseStyle::title,
                                           CaseStyle::snake, CaseStyle::kebab, CaseStyle::camel,
                                           CaseStyle::pascal};
    return convertCase(e, styles[number(c) - number(C::uppercase)]);
}

}  // namespace

bool run(Editor& e, Command c) {
    if (within(c, C::moveLeft, C::moveToBracket)) return runMotion(e, c, false);
    if (within(c, C::selectLeft, C::selectToBracket))
        return runMotion(e, Command(number(c) - 17), true);
    if (within(c, C::backspace, C::deleteLine)) return deletion(e, c);
    if (within(c, C::sortLines, C::uniqueLines)) return lineOrderCommand(e, c);
    if (within(c, C::uppercase, C::pascalCase)) return caseCommand(e, c);
    if (within(c, C::fold, C::foldLevel9)) return folding(e, c);
    if (within(c, C::find, C::goToLine)) return findCommand(e, c);
    if (within(c, C::scrollCursorCenter, C::scrollLineDown)) return scrolling(e, c);
    switch (c) {
        case C::selectAll:
            e.setSels({{0, e.view.text.Len(), -1, e.nextID++}}, 0);
            return true;
        case C::selectLine:
            return selectLine(e);
        case C::selectNext:
            return selectNext(e, false);
        case C::selectPrevious:
            return selectNext(e, true);
        case C::selectAllMatches:
            return selectAllMatches(e);
        case C::addCursorAbove:
            return addCursor(e, -1);
        case C::addCursorBelow:
            return addCursor(e, +1);
        case C::selectLarger:
            return selectLarger(e);
        case C::selectSmaller:
            return selectSmaller(e);
        case C::undoSelection:
            return restoreSelections(e, e.selUndo, e.selRedo);
        case C::redoSelection:
            return restoreSelections(e, e.selRedo, e.selUndo);
        case C::splitSelectionIntoLines:
            return splitIntoLines(e);
        case C::cancel:
            return cancel(e);
        case C::undo:
            return e.undo(false);
        case C::redo:
            return e.undo(true);
        case C::cut:
            copy(e, true);
            return e.view.buf != nullptr && !e.o.readOnly;
        case C::copy:
            copy(e, false);
            return true;
        case C::paste: {
            const std::string text = e.services.readClipboard();
            if (text.empty()) return false;
            paste(e, text, true);
            return true;
        }
        case C::newline:
            if (e.completing()) return e.acceptCompletion();
            return markdownNewline(e) || newline(e);
        case C::newlineAbove:
            return newlineAround(e, true);
        case C::newlineBelow:
            return newlineAround(e, false);
        case C::moveLinesUp:
            return moveLines(e, -1);
        case C::moveLinesDown:
            return moveLines(e, +1);
        case C::duplicateLinesUp:
            return duplicateLines(e, true);
        case C::duplicateLinesDown:
            return duplicateLines(e, false);
        case C::duplicateSelection:
            return duplicateSelection(e);
        case C::joinLines:
            return joinLines(e);
        case C::transpose:
            return transpose(e);
        case C::indent:
            return indentLines(e, +1);
        case C::outdent:
            return indentLines(e, -1);
        case C::tab:
            if (e.completing()) return e.acceptCompletion();
            return stepSnippet(e, false) || e.acceptSuggestion() || tab(e);
        case C::backtab:
            return stepSnippet(e, true) || indentLines(e, -1);
        case C::toggleComment:
            return toggleComment(e);
        case C::toggleBlockComment:
            return toggleBlockComment(e);
        case C::trimTrailingWhitespace:
            return trimTrailingWhitespace(e);
        case C::goToDefinition:
            if (!e.o.onDefinition) return false;
            e.o.onDefinition(e.primary().head);
            return true;
        case C::showCompletions:
            return e.requestCompletions(true);
        case C::showHover:
            e.hover.byPointer = false;
            return e.requestHover(e.primary().head);
        case C::nextHunk:
            return e.hooks->gotoHunk(+1);
        case C::previousHunk:
            return e.hooks->gotoHunk(-1);
        case C::revertHunk:
            return e.hooks->revertHunks();
        case C::toggleSoftWrap:
            e.toggledWrap = !e.toggledWrap;
            e.needsBuild = true;
            return true;
        case C::toggleLineNumbers:
            e.toggledNumbers = !e.toggledNumbers;
            e.needsBuild = true;
            return true;
        default:
            return false;
    }
}

}  // namespace tolva::editor
