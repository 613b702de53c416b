/*
 * Turns a toggle into one batch of edits and hands it to `applyEnds`, whose answer becomes the
 * result. Both toggles read a copy of the view's text taken at the start, so the offsets in a
 * batch refer to the text before any of its edits. The line toggle chooses between adding and
 * removing markers once per span of lines, the block toggle once per selection. The markers come
 * from the buffer's language, and a language without a line marker sends the line toggle on to the
 * block one.
 */
#include "editor/edit/comments.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "editor/edit/blanks.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

const Language* languageOf(const Editor& e) {
    return e.view.buf ? e.view.buf->Language() : nullptr;
}

}  // namespace

bool toggleComment(Editor& e) {
    const Language* language = languageOf(e);
    if (!language) return false;
    const std::string& marker = language->LineComment;
    if (marker.empty()) return !language->BlockComment[0].empty() && toggleBlockComment(e);

    const rope::Text t = e.view.text;
    std::vector<Edit> batch;
    for (const LineSpan& span : selLines(t, e.sels)) {
        std::vector<std::string> lines;
        for (int64_t line = span.from; line <= span.to; line++)
            lines.push_back(t.Line(line));
        // Stays -1 until a non-blank line is seen. Blank lines neither lower the indentation nor
        // count as uncommented.
        int64_t indent = -1;
        bool commented = true;
        for (const std::string& line : lines) {
            const int64_t lead = leadingBlanks(line);
            if (lead == static_cast<int64_t>(line.size())) continue;
            indent = indent < 0 ? lead : std::min(indent, lead);
            // One line without the marker is enough to comment the whole span, so "a" and "// b"
            // become "// a" and "// // b", and the next toggle takes off just the added layer.
            if (!std::string_view(line).substr(static_cast<size_t>(lead)).starts_with(marker)) {
                commented = false;
            }
        }
        // Only blank lines: nothing to uncomment. The indentation matters just for a single line,
        // where the marker goes after the blanks; a longer blank span adds no edits.
        if (indent < 0) {
            commented = false;
            indent = leadingBlanks(lines.front());
        }
        const bool single = span.from == span.to;
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string& line = lines[i];
            const int64_t start = t.LineStart(span.from + static_cast<int64_t>(i));
            const int64_t lead = leadingBlanks(line);
            const bool isBlank = lead == static_cast<int64_t>(line.size());
            if (commented) {
                if (isBlank) continue;
                // One space after the marker goes with it: "// a" loses 3 bytes, "//b" loses 2.
                // Further blanks belong to the text and stay.
                auto cut = static_cast<int64_t>(marker.size());
                if (static_cast<size_t>(lead + cut) < line.size() &&
                    line[static_cast<size_t>(lead + cut)] == ' ') {
                    cut++;
                }
                batch.push_back({start + lead, start + lead + cut, ""});
            } else if (!isBlank || single) {
                // The span's common indentation, not the line's own, so that the markers line up:
                // at indentation 2, "    b" becomes "  //   b".
                const int64_t at = start + std::min(indent, static_cast<int64_t>(line.size()));
                batch.push_back({at, at, marker + " "});
            }
        }
    }
    const std::vector<Sel> current = e.sels;
    auto place = [current](const Editor::OffsetMap& map) {
        std::vector<Sel> out = current;
        for (Sel& s : out) {
            // True moves an end that sits right at an insertion past it, so a caret on an empty
            // line ends up after "// ", and a selection starting there leaves the marker out.
            s.anchor = map(s.anchor, true);
            s.head = map(s.head, true);
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

bool toggleBlockComment(Editor& e) {
    const Language* language = languageOf(e);
    if (!language || language->BlockComment[0].empty()) return false;
    const std::string& open = language->BlockComment[0];
    const std::string& close = language->BlockComment[1];
    const auto markers = static_cast<int64_t>(open.size() + close.size());

    const rope::Text t = e.view.text;
    std::vector<Edit> batch;
    // A range that overlaps or repeats the previous one is wrapped once.
    std::optional<std::pair<int64_t, int64_t>> previous;
    for (const Sel& s : e.sels) {
        int64_t from = s.start();
        int64_t to = s.end();
        if (s.empty()) {
            const int64_t line = t.LineOf(s.head);
            from = t.LineStart(line) + leadingBlanks(t.Line(line));
            to = t.LineEnd(line);
        }
        // Needs the selections in ascending order, as a range before the previous one would be
        // skipped too. The second test is for empty ranges: two carets on one empty line both give
        // {n, n}, which does not overlap itself.
        if (previous && (from < previous->second || std::pair{from, to} == *previous)) continue;
        previous = {from, to};
        const std::string text = t.Slice(from, to);
        const auto length = static_cast<int64_t>(text.size());
        if (text.starts_with(open) && text.ends_with(close) && length >= markers) {
            int64_t head = static_cast<int64_t>(open.size());
            int64_t tail = static_cast<int64_t>(close.size());
            if (length >= markers + 2 && text[static_cast<size_t>(head)] == ' ' &&
                text[static_cast<size_t>(length - tail - 1)] == ' ') {
                head++;
                tail++;
            }
            batch.push_back({from, from + head, ""});
            batch.push_back({to - tail, to, ""});
        } else {
            batch.push_back({from, from, open + " "});
            batch.push_back({to, to, " " + close});
        }
    }
    return e.applyEnds(std::move(batch), EditKind::none);
}

}  // namespace tolva::editor
