/*
 * Turns the selections of an editor state into byte ranges and deletes blank lines or changes
 * letter case there. `deleteBlankLines` and `swapCase` collect their edits in offsets of the
 * unedited text and hand them over in a single call. `caseSpans` edits nothing itself: it arranges
 * the selections around a conversion the caller supplies, which may be `swapCase`.
 */
#include "app/services/commands/text_commands.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/services/commands/white_space.h"
#include "base/utf8.h"
#include "editor/edit/words.h"
#include "editor/syntax/languages.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::app {
namespace {

namespace uni = platform::unicode;
using editor::Selection;

// Line numbers with both ends included, so `first == last` is one line.
struct LineSpan {
    int64_t first = 0;
    int64_t last = 0;
};

// Merging compares a span only with the one before it, so it relies on the selections coming in
// text order.
std::vector<LineSpan> blankLineSpans(const editor::Snapshot& snap,
                                     const std::vector<Selection>& sels) {
    if (sels.size() == 1 && sels.front().Empty()) return {{0, snap.LineCount() - 1}};
    std::vector<LineSpan> spans;
    for (const Selection& s : sels) {
        LineSpan span{snap.LineOf(s.Start()), snap.LineOf(s.End())};
        if (span.last > span.first && s.End() == snap.LineStart(span.last)) --span.last;
        if (!spans.empty() && span.first <= spans.back().last)
            spans.back().last = std::max(spans.back().last, span.last);
        else
            spans.push_back(span);
    }
    return spans;
}

// Adds the deletion of [start, end), joined to the previous one it touches.
void addDeletion(std::vector<editor::Edit>& edits, int64_t start, int64_t end) {
    // Deleting [4, 5) and then [5, 6) leaves the single edit [4, 6).
    if (!edits.empty() && edits.back().End == start)
        edits.back().End = end;
    else
        edits.push_back({start, end, {}});
}

std::string swappedCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        // Size 1 marks a byte that does not decode, copied raw; an error rune that is really
        // encoded in the text is longer and takes the other branch.
        if (d.rune == utf8::kRuneError && d.size == 1)
            out += s.front();
        else
            utf8::append(out, uni::isUpper(d.rune) ? uni::toLower(d.rune) : uni::toUpper(d.rune));
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return out;
}

int64_t length(const Selection& s) {
    return s.End() - s.Start();
}

}  // namespace

void deleteBlankLines(editor::State& st, bool surplus) {
    st.ensure();
    const editor::Snapshot snap = st.Document->Snapshot();
    const int64_t lastLine = snap.LineCount() - 1;
    std::vector<editor::Edit> edits;
    for (const LineSpan& span : blankLineSpans(snap, st.Selections())) {
        // Reset for each span, so a blank line just above a span does not make the span's first
        // blank line surplus.
        bool previousBlank = false;
        for (int64_t n = span.first; n <= span.last; ++n) {
            const bool blank = isBlank(snap.Line(n));
            if (blank && (!surplus || previousBlank)) {
                const int64_t start = snap.LineStart(n);
                // The last line has no next line start to end at: in "a\n  " the range is [2, 4),
                // which leaves "a\n".
                addDeletion(edits, start, n < lastLine ? snap.LineStart(n + 1) : snap.Len());
            }
            previousBlank = blank;
        }
    }
    // A last line that is already empty gives an empty range, [2, 2) in "a\n", and must not cause
    // an edit.
    std::erase_if(edits, [](const editor::Edit& e) { return e.Start == e.End; });
    if (!edits.empty()) st.Document->Edit(edits);
}

void caseSpans(editor::State& st, bool trim, FunctionRef<void()> conversion) {
    st.ensure();
    const editor::Snapshot snap = st.Document->Snapshot();
    const editor::Language* language = st.Document->Language();
    const std::string extra = language ? language->WordChars : std::string();
    std::vector<Selection> spans, kept;
    for (const Selection& s : st.Selections()) {
        int64_t lo = s.Start(), hi = s.End();
        if (s.Empty()) {
            const int64_t line = snap.LineOf(lo);
            const int64_t lineStart = snap.LineStart(line);
            const std::string text = snap.Line(line);
            // `hi` is computed first because both calls need the caret's offset, which the next
            // line overwrites in `lo`.
            hi = lineStart + editor::wordEnd(text, lo - lineStart, extra);
            lo = lineStart + editor::wordStart(text, lo - lineStart, extra);
        } else if (trim) {
            const std::string text = snap.Slice(lo, hi);
            const auto [from, to] = trimmedBounds(text);
            // The bounds are relative to the slice, so `hi` is set before `lo` moves: "  ab " at
            // 10 gives 2 and 4, hence [12, 14).
            hi = lo + to;
            lo += from;
        }
        if (lo < hi)
            spans.push_back({lo, hi});
        else
            kept.push_back(s);
    }
    if (spans.empty()) return;

    st.SetSelections(spans);
    const std::vector<Selection> before = st.Selections();
    conversion();
    const std::vector<Selection> after = st.Selections();
    // Spans are matched by index; if the conversion changed their number, its own selections stand
    // and the kept ones are not put back.
    if (kept.empty() || before.size() != after.size()) return;

    size_t k = 0;
    int64_t shift = 0;
    for (Selection& s : kept) {
        // If [0, 6) grew to [0, 7), a kept caret at 8 moves to 9. `k` and `shift` carry on from
        // one kept selection to the next, which needs them in text order.
        while (k < before.size() && before[k].End() <= s.Start()) {
            shift += length(after[k]) - length(before[k]);
            ++k;
        }
        s.Anchor += shift;
        s.Head += shift;
    }
    kept.insert(kept.end(), after.begin(), after.end());
    st.SetSelections(kept);
}

void swapCase(editor::State& st) {
    st.ensure();
    const editor::Snapshot snap = st.Document->Snapshot();
    std::vector<editor::Edit> edits;
    std::vector<Selection> sels;
    int64_t delta = 0;
    for (const Selection& s : st.Selections()) {
        const std::string text = snap.Slice(s.Start(), s.End());
        std::string mapped = swappedCase(text);
        const auto size = static_cast<int64_t>(mapped.size());
        // Selections use offsets of the edited text, edits those of the old one: after a rune
        // grows from 2 to 3 bytes, a selection at [3, 5) becomes [4, 6).
        sels.push_back({s.Start() + delta, s.Start() + delta + size});
        delta += size - length(s);
        if (mapped != text) edits.push_back({s.Start(), s.End(), std::move(mapped)});
    }
    if (!edits.empty()) st.Document->Edit(edits);
    // Set after the edit, since the offsets fit only the new text, and even when nothing changed,
    // so that backward selections turn forward.
    st.SetSelections(sels);
}

std::string indentUnit(editor::State& st) {
    return st.IndentUnit();
}

}  // namespace tolva::app
