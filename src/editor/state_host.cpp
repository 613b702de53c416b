/*
 * Carries out the host's calls for selections, editing, search and folding on the editor record
 * behind State. Apart from Folded, each operation reaches ensure before it touches the record,
 * because the editor may not exist yet or may lag behind its buffer. Offsets and positions from
 * the host are clamped to the text, and edits run inside the editor's retry.
 */
#include <algorithm>

#include "editor/edit/clipboard.h"
#include "editor/edit/folding.h"
#include "editor/edit/run.h"
#include "editor/edit/snippet.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

// Anchor and head are not put in order, so a backward selection stays backward.
tolva::editor::Selection hostSelection(const Sel& s) {
    return {s.anchor, s.head};
}

// The offset clamped to the text and moved back to the start of the UTF-8
// character it falls inside; a byte that starts no valid character around it
// is a character of its own.
int64_t characterStart(const rope::Text& t, int64_t offset) {
    const int64_t at = std::clamp<int64_t>(offset, 0, t.Len());
    for (int64_t back = 1; back <= 3 && at - back >= 0; ++back) {
        if ((t.ByteAt(at - back) & 0xC0) == 0x80) continue;
        return t.RuneAt(at - back).size > back ? at - back : at;
    }
    return at;
}

bool foldStartsAt(const Editor& e, int64_t line) {
    return std::ranges::any_of(e.folds, [line](const FoldedRegion& f) { return f.start == line; });
}

}  // namespace

std::vector<tolva::editor::Selection> State::Selections() {
    ensure();
    std::vector<tolva::editor::Selection> out;
    out.reserve(editor->sels.size());
    for (const Sel& s : editor->sels)
        out.push_back(hostSelection(s));
    return out;
}

tolva::editor::Selection State::Selection() {
    ensure();
    return hostSelection(editor->primary());
}

int64_t State::Cursor() {
    ensure();
    return editor->primary().head;
}

Pos State::CursorPos() {
    ensure();
    return posOf(editor->view.text, editor->primary().head);
}

void State::SetSelections(const std::vector<tolva::editor::Selection>& list) {
    ensure();
    if (list.empty()) return;
    const rope::Text& text = editor->view.text;
    std::vector<Sel> next;
    next.reserve(list.size());
    for (const tolva::editor::Selection& s : list) {
        // Both ends are moved to character starts, and each selection gets an id of its own.
        next.push_back(Sel{characterStart(text, s.Anchor), characterStart(text, s.Head), -1,
                           editor->nextID++});
    }
    editor->setSels(std::move(next), Reveal::keep);
}

void State::Select(int64_t anchor, int64_t head) {
    SetSelections({{anchor, head}});
}

std::string State::SelectedText() {
    ensure();
    return editor->selectedText();
}

void State::Insert(std::string_view text) {
    ensure();
    editor->retry([&] {
        paste(*editor, text, false);
        return true;
    });
}

bool State::Run(Command c) {
    ensure();
    return editor->retry([&] { return run(*editor, c); });
}

std::string State::IndentUnit() {
    ensure();
    // These values stay in the editor's options after the call.
    editor->options.tabSize = TabSize;
    editor->options.indent = Indent;
    return editor->indentUnit();
}

bool State::InsertSnippet(const Snippet* snippet) {
    // Checked before ensure, so a null snippet leaves the state untouched.
    if (!snippet) return false;
    ensure();
    return editor->retry([&] {
        if (!editor->slots.insertSnippet) return false;
        std::vector<Edit> edits;
        edits.reserve(editor->sels.size());
        // One edit per selection, with empty text over the selected range; a caret gives an empty
        // range.
        for (const Sel& s : editor->sels)
            edits.push_back({s.start(), s.end(), ""});
        return editor->slots.insertSnippet(*editor, *snippet, std::move(edits));
    });
}

void State::GoTo(Pos p) {
    ensure();
    const rope::Text& text = editor->view.text;
    int64_t at = 0;
    // A line past the end goes to the end of the text and a negative line to offset 0. A column
    // beyond its line stops at the line's end, so column 50 on a line of 8 bytes gives 8.
    if (p.Line >= text.LineCount()) {
        at = text.Len();
    } else if (p.Line >= 0) {
        const int64_t start = text.LineStart(p.Line);
        at = start + std::clamp<int64_t>(p.Col, 0, text.LineEnd(p.Line) - start);
    }
    editor->setSels({Sel{at, at, -1, editor->nextID++}}, Reveal::centre);
    editor->reveal.boxAt = at;
    editor->reveal.last = at;
}

void State::Find(std::string_view query) {
    ensure();
    Finder& f = editor->find;
    f.open = true;
    f.query = query;
    // Marks the matches of the previous query as outdated before the step looks for the next one.
    f.stale = true;
    editor->needsBuild = true;
    f.step(*editor, +1);
}

std::pair<int64_t, int64_t> State::FindMatches() {
    ensure();
    Finder& f = editor->find;
    if (!f.open) return {0, 0};
    // Searches first, so that the count and index belong to the current query and text.
    f.search(*editor);
    return {static_cast<int64_t>(f.matches.size()), f.current};
}

void State::Fold(int64_t line) {
    ensure();
    // toggleFoldLine would open a fold that is already there; the check makes a repeated Fold
    // harmless, and Unfold mirrors it.
    if (!foldStartsAt(*editor, line)) toggleFoldLine(*editor, line);
}

void State::Unfold(int64_t line) {
    ensure();
    if (foldStartsAt(*editor, line)) toggleFoldLine(*editor, line);
}

void State::FoldImports() {
    ensure();
    const Language* language = editor->view.buf->Language();
    if (!language || !language->Imports) return;
    const int64_t lines = editor->view.text.LineCount();
    for (int64_t line = 0; line < lines; line++) {
        if (!isImport(*editor, language, line)) continue;
        // The scan ends at the first import line even when it is already folded, so later imports
        // are left alone.
        if (!foldStartsAt(*editor, line)) toggleFoldLine(*editor, line);
        return;
    }
}

std::vector<int64_t> State::Folded() const {
    std::vector<int64_t> out;
    // Being const, this cannot call ensure; a state without an editor has no folds.
    if (!editor) return out;
    for (const FoldedRegion& f : editor->folds)
        out.push_back(f.start);
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace tolva::editor
