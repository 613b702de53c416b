/*
 * Copies, cuts and pastes for several selections at once. copy joins the selected pieces into one
 * text for the system clipboard and keeps the separate pieces in a record shared by the whole
 * process. paste compares the incoming text with that record: on a match it can give each
 * selection its own piece or insert whole lines, otherwise it treats the text as coming from
 * elsewhere. Edits are gathered into one batch before they are applied.
 */
#include "editor/edit/clipboard.h"

#include <algorithm>

#include "editor/document/line_ends.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

// Only a "\r" directly before "\n" is dropped; a lone one stays.
std::string withoutCRLF(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
        out += t[i];
    }
    return out;
}

// Splits a text from elsewhere into one line per selection when the counts
// agree; one final line break does not count.
std::optional<std::vector<std::string>> linesFor(std::string_view t, size_t selections) {
    std::string folded = readEnds(std::string(t)).text;
    if (folded.ends_with('\n')) folded.pop_back();
    // Lines are the breaks plus one: "a\nb\n" loses its last break, has one left and fits two
    // selections.
    if (static_cast<size_t>(std::ranges::count(folded, '\n')) + 1 != selections) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = folded.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(folded.substr(from, at - from));
    lines.push_back(folded.substr(from));
    return lines;
}

}  // namespace

ClipboardRecord& clipboard() {
    static ClipboardRecord record;
    return record;
}

void resetClipboard() {
    clipboard() = ClipboardRecord{};
}

void UiServices::writeClipboard(std::string_view text) const {
    // Without a clipboard service, writing does nothing and reading gives an empty text.
    if (clipboard) clipboard->setText(text);
}

std::string UiServices::readClipboard() const {
    return clipboard ? clipboard->text() : "";
}

void copy(Editor& e, bool cut) {
    const rope::Text& text = e.view.text;
    ClipboardRecord record;
    std::vector<Edit> deletions;
    for (const Sel& s : e.sels) {
        if (!s.empty()) {
            record.pieces.push_back(text.Slice(s.start(), s.end()));
            record.lines.push_back(false);
            deletions.push_back({s.start(), s.end(), ""});
            continue;
        }
        // An empty selection stands for its whole line, break included.
        const int64_t line = text.LineOf(s.head);
        int64_t from = text.LineStart(line);
        const int64_t to = line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Len();
        std::string piece = text.Slice(from, to);
        // A last line without a break gets one, so it pastes as a full line. Cutting "b" from
        // "a\nb" stores "b\n" and deletes 1 to 3, which leaves "a".
        if (!piece.ends_with('\n')) {
            piece += '\n';
            // The last line takes the break before it along.
            if (line > 0) from = text.LineEnd(line - 1);
        }
        record.pieces.push_back(std::move(piece));
        record.lines.push_back(true);
        deletions.push_back({from, to, ""});
    }
    for (size_t i = 0; i < record.pieces.size(); i++) {
        // Whole-line pieces already end in a break, so a separator follows only the others: "ab"
        // and "c" become "ab\nc".
        if (i > 0 && !record.lines[i - 1]) record.text += '\n';
        record.text += record.pieces[i];
    }
    clipboard() = std::move(record);
    e.services.writeClipboard(clipboard().text);
    // In a read-only editor a cut still copies but deletes nothing.
    if (cut && !e.options.readOnly) e.applyEnds(std::move(deletions), EditKind::none);
}

void paste(Editor& e, std::string_view t, bool distribute) {
    if (e.options.readOnly || t.empty()) return;
    // Lets a text that comes back with "\r\n" ends still equal the record.
    const std::string text = withoutCRLF(t);
    const ClipboardRecord& record = clipboard();
    std::vector<std::string> pieces;
    std::vector<bool> whole;
    const bool known = text == record.text && record.lines.size() == record.pieces.size();
    if (known && record.pieces.size() == e.sels.size()) {
        pieces = record.pieces;
        whole = record.lines;
    } else if (known && !record.lines.empty() &&
               std::ranges::all_of(record.lines, [](bool b) { return b; })) {
        // The counts differ but the record holds only whole lines, so the joined text goes in as
        // one block of lines per selection.
        pieces = {text};
        whole = {true};
    } else {
        if (distribute && e.sels.size() > 1) {
            if (auto lines = linesFor(t, e.sels.size())) {
                e.replaceEach(EditKind::none, false, [&lines](size_t i) { return (*lines)[i]; });
                return;
            }
        }
        pieces = {text};
        whole = {false};
    }
    const rope::Text& view = e.view.text;
    std::vector<Edit> batch;
    for (size_t i = 0; i < e.sels.size(); i++) {
        const Sel& s = e.sels[i];
        const size_t k = pieces.size() == e.sels.size() ? i : 0;
        // Whole lines go in at the start of the caret's line, so that line is not split. A
        // selection with text is replaced instead.
        if (whole[k] && s.empty()) {
            const int64_t at = view.LineStart(view.LineOf(s.head));
            batch.push_back({at, at, pieces[k]});
        } else {
            batch.push_back({s.start(), s.end(), pieces[k]});
        }
    }
    // The map is applied to the selections as they were before the edit; each becomes a caret at
    // its mapped end and keeps its id.
    const std::vector<Sel> current = e.sels;
    e.applyEnds(std::move(batch), EditKind::none, [&current](const Editor::OffsetMap& map) {
        std::vector<Sel> out;
        for (const Sel& s : current) {
            const int64_t at = map(s.end(), true);
            out.push_back({at, at, -1, s.id});
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    });
}

}  // namespace tolva::editor
