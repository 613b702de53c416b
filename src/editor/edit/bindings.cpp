/*
 * Holds the default key tables and finds the binding for a stroke. Both tables come from one list
 * of rows that gives a command's keys side by side, and a pointer to member picks the column. The
 * table builder flattens that column into single bindings and appends the fold-level chords.
 * Lookup keeps no state: the caller passes in the pending first stroke of a chord, and the result
 * says whether the new stroke completed a binding or starts a chord.
 */
#include "editor/edit/bindings.h"

#include <array>

namespace tolva::editor {

namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;
using C = Command;

// A stroke or chord of one table cell; key 0 ends a cell's list.
struct Keys {
    // The defaults matter: cells are filled from the front, and the entries left over keep key 0,
    // which the counting and building loops skip.
    Mods mods = 0;
    KeyCode key = 0;
    Mods thenMods = 0;
    // Stays 0 for a single stroke, the same test Binding::chord() makes.
    KeyCode thenKey = 0;
};

// Short names to keep the rows narrow. The values are bit flags and combine with |, as in Ct | S
// for Ctrl+Shift.
constexpr Mods S = m::Shift, Ct = m::Ctrl, A = m::Alt, Su = m::Super;

constexpr Keys key(KeyCode code, Mods mods = 0) {
    return {mods, code, 0, 0};
}
// Takes separate modifiers for the two strokes. The mac row for toggleSoftWrap needs this, since
// its second stroke is a plain Z.
constexpr Keys chord(Mods mods, KeyCode code, Mods thenMods, KeyCode thenKey) {
    return {mods, code, thenMods, thenKey};
}
// Ctrl is held for both strokes. The pc column must not bind Ctrl+K alone, because a single stroke
// wins over chords in the same table and would make all of these unreachable.
constexpr Keys pcChord(KeyCode then) {
    return chord(Ct, k::K, Ct, then);
}
// The mac counterpart with Super on both strokes. Ctrl+K stays free for a command of its own
// there, cutToLineEnd, because modifiers are compared exactly.
constexpr Keys macChord(KeyCode then) {
    return chord(Su, k::K, Su, then);
}

using Cell = std::array<Keys, 3>;

// One command's default keys on both tables.
struct Row {
    // One command may have up to three keys per column, the size of a Cell.
    Command command;
    // An empty cell means the command has no default key in this table, as moveParagraphUp has
    // none here but has one on mac.
    Cell pc;
    Cell mac;
};

// The fixed rows of both tables, by command; the fold-level chords follow.
constexpr Row kRows[] = {
    {C::moveLeft, {key(k::Left)}, {key(k::Left), key(k::B, Ct)}},
    {C::moveRight, {key(k::Right)}, {key(k::Right), key(k::F, Ct)}},
    {C::moveUp, {key(k::Up)}, {key(k::Up), key(k::P, Ct)}},
    {C::moveDown, {key(k::Down)}, {key(k::Down), key(k::N, Ct)}},
    {C::moveWordLeft, {key(k::Left, Ct)}, {key(k::Left, A)}},
    {C::moveWordRight, {key(k::Right, Ct)}, {key(k::Right, A)}},
    {C::moveSubwordLeft, {key(k::Left, A)}, {key(k::Left, Ct | A)}},
    {C::moveSubwordRight, {key(k::Right, A)}, {key(k::Right, Ct | A)}},
    {C::moveLineStart, {key(k::Home)}, {key(k::Left, Su), key(k::Home), key(k::A, Ct)}},
    {C::moveLineEnd, {key(k::End)}, {key(k::Right, Su), key(k::End), key(k::E, Ct)}},
    {C::moveDocStart, {key(k::Home, Ct)}, {key(k::Up, Su), key(k::Home, Su)}},
    {C::moveDocEnd, {key(k::End, Ct)}, {key(k::Down, Su), key(k::End, Su)}},
    {C::moveParagraphUp, {}, {key(k::Up, Ct)}},
    {C::moveParagraphDown, {}, {key(k::Down, Ct)}},
    {C::movePageUp, {key(k::PageUp)}, {key(k::PageUp)}},
    {C::movePageDown, {key(k::PageDown)}, {key(k::PageDown)}},
    {C::moveToBracket, {key(k::Backslash, Ct | S)}, {key(k::Backslash, Su | S), key(k::M, Ct)}},
    {C::selectLeft, {key(k::Left, S)}, {key(k::Left, S)}},
    {C::selectRight, {key(k::Right, S)}, {key(k::Right, S)}},
    {C::selectUp, {key(k::Up, S)}, {key(k::Up, S)}},
    {C::selectDown, {key(k::Down, S)}, {key(k::Down, S)}},
    {C::selectWordLeft, {key(k::Left, Ct | S)}, {key(k::Left, A | S)}},
    {C::selectWordRight, {key(k::Right, Ct | S)}, {key(k::Right, A | S)}},
    {C::selectSubwordLeft, {}, {key(k::Left, Ct | A | S)}},
    {C::selectSubwordRight, {}, {key(k::Right, Ct | A | S)}},
    {C::selectLineStart, {key(k::Home, S)}, {key(k::Left, Su | S), key(k::Home, S)}},
    {C::selectLineEnd, {key(k::End, S)}, {key(k::Right, Su | S), key(k::End, S)}},
    {C::selectDocStart, {key(k::Home, Ct | S)}, {key(k::Up, Su | S), key(k::Home, Su | S)}},
    {C::selectDocEnd, {key(k::End, Ct | S)}, {key(k::Down, Su | S), key(k::End, Su | S)}},
    {C::selectParagraphUp, {}, {key(k::Up, Ct | S)}},
    {C::selectParagraphDown, {}, {key(k::Down, Ct | S)}},
    {C::selectPageUp, {key(k::PageUp, S)}, {key(k::PageUp, S)}},
    {C::selectPageDown, {key(k::PageDown, S)}, {key(k::PageDown, S)}},
    {C::selectAll, {key(k::A, Ct)}, {key(k::A, Su)}},
    {C::selectLine, {key(k::L, Ct)}, {key(k::L, Su)}},
    {C::selectNext, {key(k::D, Ct)}, {key(k::D, Su)}},
    {C::selectPrevious, {}, {key(k::D, Ct | Su)}},
    {C::selectAllMatches, {key(k::L, Ct | S)}, {key(k::L, Su | S), key(k::F2, Su)}},
    {C::addCursorAbove, {key(k::Up, Ct | A)}, {key(k::Up, Su | A)}},
    {C::addCursorBelow, {key(k::Down, Ct | A)}, {key(k::Down, Su | A)}},
    {C::selectLarger, {key(k::Right, A | S)}, {key(k::Right, Ct | S), key(k::Right, Ct | Su)}},
    {C::selectSmaller, {key(k::Left, A | S)}, {key(k::Left, Ct | S), key(k::Left, Ct | Su)}},
    {C::undoSelection, {key(k::U, Ct)}, {key(k::U, Su)}},
    {C::redoSelection, {key(k::U, Ct | S)}, {key(k::U, Su | S)}},
    {C::cancel, {key(k::Escape)}, {key(k::Escape)}},
    {C::undo, {key(k::Z, Ct)}, {key(k::Z, Su)}},
    {C::redo, {key(k::Z, Ct | S), key(k::Y, Ct)}, {key(k::Z, Su | S)}},
    {C::cut, {key(k::X, Ct), key(k::Delete, S)}, {key(k::X, Su)}},
    {C::copy, {key(k::C, Ct), key(k::Insert, Ct)}, {key(k::C, Su)}},
    {C::paste, {key(k::V, Ct), key(k::Insert, S)}, {key(k::V, Su)}},
    {C::backspace,
     {key(k::Backspace), key(k::Backspace, S)},
     {key(k::Backspace), key(k::Backspace, S), key(k::H, Ct)}},
    {C::deleteForward, {key(k::Delete)}, {key(k::Delete), key(k::D, Ct)}},
    {C::deleteWordLeft, {key(k::Backspace, Ct)}, {key(k::Backspace, A), key(k::W, Ct)}},
    {C::deleteWordRight, {key(k::Delete, Ct)}, {key(k::Delete, A)}},
    {C::deleteSubwordLeft, {key(k::Backspace, A)}, {key(k::Backspace, Ct | A)}},
    {C::deleteSubwordRight, {key(k::Delete, A)}, {key(k::Delete, Ct | A)}},
    {C::deleteToLineStart, {key(k::Backspace, Ct | S)}, {key(k::Backspace, Su)}},
    {C::deleteToLineEnd, {key(k::Delete, Ct | S)}, {key(k::Delete, Su)}},
    {C::cutToLineEnd, {}, {key(k::K, Ct)}},
    {C::deleteLine, {key(k::K, Ct | S)}, {key(k::K, Su | S)}},
    {C::newline, {key(k::Enter), key(k::Enter, S)}, {key(k::Enter), key(k::Enter, S)}},
    {C::newlineAbove, {key(k::Enter, Ct | S)}, {key(k::Enter, Su | S)}},
    {C::newlineBelow, {key(k::Enter, Ct)}, {key(k::Enter, Su)}},
    {C::moveLinesUp, {key(k::Up, A)}, {key(k::Up, A)}},
    {C::moveLinesDown, {key(k::Down, A)}, {key(k::Down, A)}},
    {C::duplicateLinesUp, {key(k::Up, A | S)}, {key(k::Up, A | S)}},
    {C::duplicateLinesDown, {key(k::Down, A | S)}, {key(k::Down, A | S)}},
    {C::joinLines, {key(k::J, Ct)}, {key(k::J, Ct)}},
    {C::transpose, {}, {key(k::T, Ct)}},
    {C::indent, {key(k::RightBracket, Ct)}, {key(k::RightBracket, Su)}},
    {C::outdent, {key(k::LeftBracket, Ct)}, {key(k::LeftBracket, Su)}},
    {C::tab, {key(k::Tab)}, {key(k::Tab)}},
    {C::backtab, {key(k::Tab, S)}, {key(k::Tab, S)}},
    {C::toggleComment, {key(k::Slash, Ct)}, {key(k::Slash, Su)}},
    {C::toggleBlockComment, {key(k::A, Ct | S)}, {macChord(k::Slash)}},
    {C::fold, {key(k::LeftBracket, Ct | S)}, {key(k::LeftBracket, Su | A)}},
    {C::unfold, {key(k::RightBracket, Ct | S)}, {key(k::RightBracket, Su | A)}},
    {C::toggleFold, {pcChord(k::L)}, {macChord(k::L)}},
    {C::foldAll, {pcChord(k::Digit0)}, {macChord(k::Digit0)}},
    {C::unfoldAll, {pcChord(k::J)}, {macChord(k::J)}},
    {C::foldRecursive, {pcChord(k::LeftBracket)}, {macChord(k::LeftBracket)}},
    {C::unfoldRecursive, {pcChord(k::RightBracket)}, {macChord(k::RightBracket)}},
    {C::find, {key(k::F, Ct)}, {key(k::F, Su)}},
    {C::findReplace, {key(k::H, Ct)}, {key(k::F, Su | A), key(k::H, Su | S)}},
    {C::findNext, {key(k::F3)}, {key(k::G, Su)}},
    {C::findPrevious, {key(k::F3, S)}, {key(k::G, Su | S)}},
    {C::useSelectionForFind, {key(k::E, Ct)}, {key(k::E, Su)}},
    {C::findInSelection, {key(k::L, Ct | A)}, {key(k::L, Su | A)}},
    {C::goToLine, {key(k::G, Ct)}, {key(k::G, Ct)}},
    {C::scrollCursorCenter, {}, {key(k::L, Ct)}},
    {C::scrollLineUp, {key(k::Up, Ct)}, {key(k::PageUp, Ct)}},
    {C::scrollLineDown, {key(k::Down, Ct)}, {key(k::PageDown, Ct)}},
    {C::goToDefinition, {key(k::F12)}, {key(k::F12)}},
    {C::showCompletions, {key(k::Space, Ct)}, {key(k::Space, Ct)}},
    {C::showHover, {pcChord(k::I)}, {macChord(k::I)}},
    {C::nextHunk, {key(k::F5, A)}, {key(k::F8, Su)}},
    {C::previousHunk, {key(k::F5, A | S)}, {key(k::F8, Su | S)}},
    {C::revertHunk, {key(k::Z, Ct | A)}, {key(k::Z, Su | A)}},
    {C::toggleSoftWrap, {key(k::Z, A)}, {chord(Su, k::K, 0, k::Z)}},
    {C::toggleLineNumbers, {}, {key(k::Semicolon, Su)}},
};

// The levels 1 to 9 map to the digit keys, and the foldLevel commands must be numbered in a row
// from foldLevel1 for the arithmetic in table() to hold.
constexpr int kFoldLevels = 9;

// Counts the strokes in one column rather than its rows: redo adds two on pc and one on mac, and
// an empty cell adds none. It is constexpr so that the totals can be checked while compiling.
constexpr size_t fixedRows(Cell Row::*side) {
    size_t n = 0;
    for (const auto& r : kRows)
        for (const auto& s : r.*side)
            n += s.key != 0;
    return n;
}

// Guards against a key lost or added by accident. After a deliberate change, update this number
// and the total in the tests, which is nine higher for the fold levels: 95 here makes 104 there.
static_assert(fixedRows(&Row::pc) == 95);
static_assert(fixedRows(&Row::mac) == 124);

// Builds one table from the chosen column. `prefixMods` is the modifier for both strokes of the
// fold-level chords and has to match the one used by that column's other K chords.
std::vector<Binding> table(Cell Row::*side, Mods prefixMods) {
    std::vector<Binding> out;
    // This is the exact final size, so the list does not grow while it is filled.
    out.reserve(fixedRows(side) + kFoldLevels);
    // Each filled entry becomes a binding of its own, so a command with two keys appears twice in
    // a row. The row order carries over into the table.
    for (const auto& r : kRows)
        for (const auto& s : r.*side)
            if (s.key != 0) out.push_back({s.mods, s.key, s.thenMods, s.thenKey, r.command});
    // Level 3 on pc, for example, becomes Ctrl+K Ctrl+3 with the command number foldLevel1 + 2.
    // These chords come last, and the tests rely on that position.
    for (int level = 1; level <= kFoldLevels; level++)
        out.push_back({prefixMods, k::K, prefixMods, k::digit(level),
                       Command(uint16_t(Command::foldLevel1) + level - 1)});
    return out;
}

}  // namespace

std::vector<Binding> pcCodeBindings() {
    return table(&Row::pc, Ct);
}

std::vector<Binding> macCodeBindings() {
    return table(&Row::mac, Su);
}

std::vector<Binding> DefaultBindings() {
    // The choice depends on the platform's primary modifier alone, so a platform using Ctrl gets
    // the pc table.
    return m::Primary == m::Super ? macCodeBindings() : pcCodeBindings();
}

// Scans both lists from the front and returns a copy of the first match, so among equal bindings
// in one table the earlier one wins. Modifiers must be equal, not merely included: Shift+Backspace
// is found because it has an entry of its own.
BindingMatch lookup(std::span<const Binding> host, std::span<const Binding> defaults,
                    const std::optional<Binding>& pending, Mods mods, KeyCode key) {
    // Just the first stroke of `pending` is read, so a Binding with its other fields left at their
    // defaults will do.
    if (pending) {
        // Host chords are tried first, but the defaults are searched as well, so a host chord on
        // Ctrl+K adds to the default Ctrl+K chords instead of replacing them.
        for (auto t : {host, defaults})
            for (const auto& b : t)
                if (b.chord() && b.Mods == pending->Mods && b.Key == pending->Key &&
                    b.ThenMods == mods && b.ThenKey == key)
                    return {b, false};
        // The second stroke is not tried again as a single stroke. The result has neither a
        // binding nor a prefix.
        return {};
    }
    for (auto t : {host, defaults}) {
        // Reset for each table, since a table is judged on its own entries before the next one is
        // looked at.
        bool prefix = false;
        for (const auto& b : t) {
            if (b.Mods != mods || b.Key != key) continue;
            // A host binding to Command::none is returned here like any other, which keeps the
            // default from being reached.
            if (!b.chord()) return {b, false};
            // The scan goes on after a chord, because a single stroke further down the same table
            // still takes precedence.
            prefix = true;
        }
        // Returning here, before the defaults are looked at, is what lets a host chord on Ctrl+D
        // hide the default Ctrl+D.
        if (prefix) return {std::nullopt, true};
    }
    // The stroke neither is bound nor starts a chord in either table.
    return {};
}

}  // namespace tolva::editor
