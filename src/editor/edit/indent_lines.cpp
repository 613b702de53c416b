/*
 * Changes the indentation of the selected lines and inserts tab stops at carets. Both commands
 * read a snapshot of the text taken before the edit, so offsets and columns refer to the old text.
 * Line indentation goes through applyEnds with a callback that places the selections, while a tab
 * at carets goes through replaceEach as typing.
 */
#include "editor/edit/indent_lines.h"

#include <algorithm>

#include "base/utf8.h"
#include "editor/edit/blanks.h"

namespace tolva::editor {

bool indentLines(Editor& e, int direction) {
    if (direction == 0) return false;
    const rope::Text t = e.view.text;
    const std::string unit = e.indentUnit();
    const int64_t tabSize = e.tabSize();
    std::vector<Edit> batch;
    for (const LineSpan& span : selLines(t, e.sels)) {
        const bool single = span.from == span.to;
        for (int64_t line = span.from; line <= span.to; line++) {
            const std::string text = t.Line(line);
            const int64_t start = t.LineStart(line);
            if (direction > 0) {
                // A blank line is indented when it is the whole span, so a caret on an empty line
                // still moves.
                if (single || !onlyBlanks(text)) batch.push_back({start, start, unit});
            } else if (text.starts_with('\t')) {
                batch.push_back({start, start + 1, ""});
            } else if (text.starts_with(' ')) {
                const auto spaces =
                    static_cast<int64_t>(std::min(text.find_first_not_of(' '), text.size()));
                // Cuts back to the previous stop. With a tab size of 4, six spaces lose 5 % 4 + 1
                // = 2, eight lose 4 and two lose 2. At least one space is present here, so the
                // remainder is not negative.
                const int64_t cut = std::min(spaces, (spaces - 1) % tabSize + 1);
                batch.push_back({start, start + cut, ""});
            }
        }
    }
    const std::vector<Sel> current = e.sels;
    auto place = [t, current](const Editor::OffsetMap& map) {
        std::vector<Sel> out = current;
        for (Sel& s : out) {
            if (s.empty()) {
                // Passing true puts the caret after an insertion at its own offset, so a caret at
                // a line start moves with the text.
                const int64_t at = map(s.head, true);
                s = {at, at, -1, s.id};
                continue;
            }
            // A selection from a line start keeps starting there and takes
            // in the added indentation.
            auto moved = [&](int64_t end) {
                const bool keepsLineStart = end == s.start() && end == t.LineStart(t.LineOf(end));
                return map(end, !keepsLineStart);
            };
            // Both ends are mapped before either is stored, because moved() reads s.start().
            const int64_t anchor = moved(s.anchor);
            const int64_t head = moved(s.head);
            s.anchor = anchor;
            s.head = head;
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

bool tab(Editor& e) {
    // One non-empty selection is enough to indent the lines of all of them, including those that
    // hold mere carets.
    if (std::any_of(e.sels.begin(), e.sels.end(), [](const Sel& s) { return !s.empty(); })) {
        return indentLines(e, +1);
    }
    if (e.hardTabs()) return e.replaceEach(EditKind::typing, false, [](size_t) { return "\t"; });
    const int64_t tabSize = e.tabSize();
    const rope::Text t = e.view.text;
    const std::vector<Sel> current = e.sels;
    return e.replaceEach(EditKind::typing, false, [&](size_t i) {
        const int64_t head = current[i].head;
        const std::string before = t.Slice(t.LineStart(t.LineOf(head)), head);
        int64_t column = 0;
        for (std::string_view rest = before; !rest.empty();) {
            const utf8::Decoded d = utf8::decode(rest);
            // Each rune counts as one column and a tab jumps to the next stop. At tab size 4,
            // "ab\tc" runs 1, 2, 4, 5.
            column = d.rune == '\t' ? (column / tabSize + 1) * tabSize : column + 1;
            rest.remove_prefix(static_cast<size_t>(std::max(1, d.size)));
        }
        // Column 5 gets 3 spaces at tab size 4; a column already on a stop gets a full 4.
        return std::string(static_cast<size_t>(tabSize - column % tabSize), ' ');
    });
}

}  // namespace tolva::editor
