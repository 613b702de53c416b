/*
 * Carries out the commands that work on whole lines or on the case of text: delete, move,
 * duplicate, join, transpose, reorder and convert. Most of them take a snapshot of the text, build
 * a batch of edits in its old offsets and hand it to applyEnds. A callback then places the
 * selections in the new text, through the offset map or by its own arithmetic. Case conversion
 * widens carets to words and goes through replaceEach instead.
 */
#include "editor/edit/line_ops.h"

#include <algorithm>
#include <unordered_set>

#include "base/utf8.h"
#include "editor/edit/blanks.h"
#include "editor/edit/grapheme.h"
#include "editor/edit/words.h"
#include "editor/syntax/languages.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace unicode = platform::unicode;

namespace {

// The text a sorted, non-overlapping batch turns `t` into.
rope::Text afterBatch(rope::Text t, const std::vector<Edit>& batch) {
    // Applied from the last edit to the first, so a change of length does not shift the offsets of
    // the edits still to come.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it)
        t = t.Replace(it->Start, it->End, it->Text);
    return t;
}

// The offset `runes` runes into the line, or its end when the line is shorter.
int64_t atRuneColumn(const rope::Text& t, int64_t line, int64_t runes) {
    int64_t at = t.LineStart(line);
    const int64_t end = t.LineEnd(line);
    // The step is at least one byte, so a rune reported with size 0 cannot stall the loop.
    for (; runes > 0 && at < end; runes--)
        at += std::max(1, t.RuneAt(at).size);
    return std::min(at, end);
}

// Counts runes, not bytes, from the line start, so that a caret keeps its visual place among
// letters of different byte lengths. It is the inverse of atRuneColumn for offsets within a line.
int64_t runeColumn(const rope::Text& t, int64_t offset) {
    const int64_t start = t.LineStart(t.LineOf(offset));
    return utf8::count(t.Slice(start, offset)).runes;
}

const Language* languageOf(const Editor& e) {
    return e.view.buf ? e.view.buf->Language() : nullptr;
}

}  // namespace

// Removes the lines of the selections with one line break per span, and leaves a caret at the old
// rune column of the line that takes their place.
bool deleteLines(Editor& e) {
    const rope::Text t = e.view.text;
    const int64_t last = t.LineCount() - 1;
    std::vector<Edit> batch;
    for (const LineSpan& span : selLines(t, e.sels)) {
        int64_t start = t.LineStart(span.from);
        int64_t end = 0;
        // The last line has no break after it, so the one before it goes instead. In "a\nb\nc",
        // deleting the last line removes bytes 3 to 5 and leaves "a\nb". When the span covers the
        // whole text, start stays at 0.
        if (span.to >= last) {
            end = t.Len();
            if (span.from > 0) start = t.LineEnd(span.from - 1);
        } else {
            end = t.LineStart(span.to + 1);
        }
        batch.push_back({start, end, ""});
    }
    const std::vector<Sel> current = e.sels;
    std::vector<int64_t> columns;
    // Taken from the old text, because the line that held the column is gone once the callback
    // runs.
    for (const Sel& s : current)
        columns.push_back(runeColumn(t, s.head));
    auto place = [t, batch, current, columns](const Editor::OffsetMap& map) {
        const rope::Text after = afterBatch(t, batch);
        std::vector<Sel> out;
        for (size_t i = 0; i < current.size(); i++) {
            // The head maps to where the text was cut. That is the start of the following line, or
            // the end of the previous one when the last line was deleted. The column is then
            // applied to that line and stops at its end.
            const int64_t line = after.LineOf(map(current[i].head, false));
            const int64_t at = atRuneColumn(after, line, columns[i]);
            out.push_back({at, at, -1, current[i].id});
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

namespace {

// One block of moved lines: its bytes before the move and how far they go.
struct Shift {
    int64_t from = 0;
    int64_t to = 0;
    int64_t by = 0;
};

// Collects the ending codes of lines from up to but not including to, where code i belongs to the
// break after line i.
std::string codesOf(const LineEnds& ends, int64_t from, int64_t to) {
    std::string out;
    for (int64_t i = from; i < to; i++)
        out.push_back(ends.at(i));
    return out;
}

}  // namespace

// Moves each span past its neighbour by replacing both with their swapped text. Line endings,
// selections and folds are carried along separately, because the replacement covers all their old
// positions.
bool moveLines(Editor& e, int direction) {
    const rope::Text t = e.view.text;
    const std::vector<LineSpan> spans = selLines(t, e.sels);
    const int64_t last = t.LineCount() - 1;
    if (spans.empty() || direction == 0) return false;
    direction = direction < 0 ? -1 : 1;
    // One span at the edge refuses the whole move, even if others have room. Checking the first
    // and last span relies on the spans being in line order.
    if (direction < 0 && spans.front().from == 0) return false;
    if (direction > 0 && spans.back().to >= last) return false;

    std::vector<Edit> batch;
    std::vector<Shift> shifts;
    for (const LineSpan& span : spans) {
        const int64_t from = t.LineStart(span.from);
        const int64_t to = t.LineEnd(span.to);
        const std::string block = t.Slice(from, to);
        if (direction < 0) {
            const std::string above = t.Line(span.from - 1);
            // The range stops before the break after the block, so the last line needs no special
            // case. In "a\nb", moving b up replaces bytes 0 to 3 with "b\na", and b shifts by -2:
            // the one byte above it and the break.
            batch.push_back({t.LineStart(span.from - 1), to, block + "\n" + above});
            shifts.push_back({from, to, -static_cast<int64_t>(above.size() + 1)});
        } else {
            const std::string below = t.Line(span.to + 1);
            batch.push_back({from, t.LineEnd(span.to + 1), below + "\n" + block});
            shifts.push_back({from, to, static_cast<int64_t>(below.size() + 1)});
        }
    }

    // Every line takes its own ending along; the break after the edited range
    // is restored through the extra trailing code.
    auto ends = [spans, direction, last](const LineEnds& codes) {
        std::vector<std::string> out;
        for (const LineSpan& span : spans) {
            const std::string inner = codesOf(codes, span.from, span.to);
            if (direction < 0) {
                const char above = codes.at(span.from - 1);
                if (span.to < last) {
                    out.push_back(inner + codes.at(span.to) + above);
                } else {
                    // The block held the last line, which has no ending, so that line takes over
                    // the code of the line now below it.
                    out.push_back(inner + above);
                }
            } else {
                const char own = codes.at(span.to);
                if (span.to + 1 < last) {
                    out.push_back(codes.at(span.to + 1) + inner + own);
                } else {
                    // The line below was the last and has no ending, so it takes the code of the
                    // block's last line, which is now the last of the text.
                    out.push_back(own + inner);
                }
            }
        }
        return out;
    };

    const std::vector<Sel> current = e.sels;
    const int64_t length = t.Len();
    auto place = [current, shifts, length](const Editor::OffsetMap&) {
        std::vector<Sel> out = current;
        for (Sel& s : out) {
            for (const Shift& sh : shifts) {
                // The extra byte accepts a selection that ends at the start of the line after the
                // block, as one covering whole lines does.
                if (s.start() < sh.from || s.end() > sh.to + 1) continue;
                // Such a selection can pass the end. In "a\nb", moving the selected "a\n" down
                // shifts its end from 2 to 4, which is held at the length of 3.
                s.anchor = std::clamp<int64_t>(s.anchor + sh.by, 0, length);
                s.head = std::clamp<int64_t>(s.head + sh.by, 0, length);
                break;
            }
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };

    // Copied before the batch and stored after it, so the result depends on the folds as they were
    // and not on what the edit does to them.
    std::vector<FoldedRegion> folds = e.folds;
    if (!e.applyEnds(std::move(batch), ends, EditKind::none, place)) return false;
    for (FoldedRegion& f : folds) {
        for (const LineSpan& span : spans) {
            // A fold moves when it lies wholly within a moved span; others keep their lines.
            if (f.start >= span.from && f.end <= span.to) {
                f.start += direction;
                f.end += direction;
                break;
            }
        }
    }
    e.folds = std::move(folds);
    e.needsBuild = true;
    return true;
}

// Inserts the same copy below each span for both directions. The flag just decides whether the
// selections stay on the upper block or go to the lower one.
bool duplicateLines(Editor& e, bool up) {
    const rope::Text t = e.view.text;
    const std::vector<LineSpan> spans = selLines(t, e.sels);
    std::vector<Edit> batch;
    for (const LineSpan& span : spans) {
        const int64_t from = t.LineStart(span.from);
        const int64_t to = t.LineEnd(span.to);
        // The break comes first in the inserted text, so this also works on a last line without
        // one.
        batch.push_back({to, to, "\n" + t.Slice(from, to)});
    }
    const std::vector<Sel> current = e.sels;
    auto place = [t, spans, current, up](const Editor::OffsetMap& map) {
        std::vector<Sel> out = current;
        for (Sel& s : out) {
            const int64_t line = lineSpanOf(t, s).from;
            auto span = std::find_if(spans.begin(), spans.end(), [line](const LineSpan& sp) {
                return sp.from <= line && line <= sp.to;
            });
            if (span == spans.end()) continue;
            const int64_t from = t.LineStart(span->from);
            // This is the length of the copies inserted above the span. Mapping with false matters
            // for an empty line, where the span's own copy goes in at the same offset and must not
            // be counted.
            int64_t by = map(from, false) - from;
            // In "ab\ncd" with the caret at 1, the block is 2 bytes and a break, so the caret goes
            // to 4, the same place in the copy.
            if (!up) by += t.LineEnd(span->to) - from + 1;
            s.anchor += by;
            s.head += by;
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

// Joins lines by replacing each break, and the blanks around it, with one space or nothing. It
// passes no placing callback, so the selections are left to applyEnds.
bool joinLines(Editor& e) {
    const rope::Text t = e.view.text;
    const int64_t last = t.LineCount() - 1;
    const Language* language = languageOf(e);
    const std::string marker = language ? language->LineComment : std::string();
    std::vector<Edit> batch;
    for (const LineSpan& span : selLines(t, e.sels)) {
        // A single line joins with the one after it, while a longer span loses just the breaks
        // inside it.
        const int64_t lastJoin = span.from == span.to ? span.from : span.to - 1;
        int64_t consumed = -1;  // end of the previous join's edit in this span
        for (int64_t i = span.from; i <= lastJoin && i < last; i++) {
            const std::string line = t.Line(i);
            const std::string next = t.Line(i + 1);
            const std::string_view kept = trimBlanksRight(line);
            // The previous join may already have taken this whole line. In "a\n  \nb" the first
            // edit covers bytes 1 to 4; without the maximum the second would start at 2 and
            // overlap it, instead of at 4.
            const int64_t keptEnd =
                std::max(t.LineStart(i) + static_cast<int64_t>(kept.size()), consumed);
            std::string_view rest = trimBlanksLeft(next);
            // When both lines are line comments, the second marker is dropped, so "// a" and "//
            // b" become "// a b".
            if (!marker.empty() && trimBlanksLeft(line).starts_with(marker) &&
                rest.starts_with(marker)) {
                rest = trimBlanksLeft(rest.substr(marker.size()));
            }
            const int64_t restStart = t.LineEnd(i + 1) - static_cast<int64_t>(rest.size());
            // No space is added before a closing bracket, after an opening one, or when the next
            // line is blank.
            const bool tight = rest.empty() || rest.starts_with(")") || rest.starts_with("]") ||
                               kept.ends_with("(") || kept.ends_with("[");
            batch.push_back({keptEnd, restStart, tight ? "" : " "});
            consumed = restStart;
        }
    }
    return e.applyEnds(std::move(batch), EditKind::none);
}

// Swaps the clusters on either side of each caret, so that a letter keeps its combining marks.
// Non-empty selections are left alone.
bool transpose(Editor& e) {
    const rope::Text t = e.view.text;
    std::vector<Edit> batch;
    std::vector<std::optional<int64_t>> carets(e.sels.size());
    int64_t prevEnd = 0;
    for (size_t i = 0; i < e.sels.size(); i++) {
        const Sel& s = e.sels[i];
        if (!s.empty()) continue;
        int64_t at = s.head;
        const int64_t line = t.LineOf(at);
        const int64_t lineStart = t.LineStart(line);
        // At the end of a line the last two clusters are swapped: in "ab" with the caret at 2, the
        // split moves to 1 and the result is "ba".
        if (at == t.LineEnd(line) && at > lineStart) at = graphemeLeft(t, at);
        const int64_t before = graphemeLeft(t, at);
        const int64_t after = graphemeRight(t, at);
        // Skips a caret with no cluster on one side, one whose left cluster belongs to the
        // previous line, and one whose pair overlaps the last swap. With carets at 1 and 2 in
        // "abc", just the first swaps.
        if (before == at || after == at || before < lineStart || before < prevEnd) continue;
        batch.push_back({before, after, t.Slice(at, after) + t.Slice(before, at)});
        carets[i] = after;
        prevEnd = after;
    }
    const std::vector<Sel> current = e.sels;
    auto place = [current, carets](const Editor::OffsetMap& map) {
        std::vector<Sel> out = current;
        for (size_t i = 0; i < out.size(); i++) {
            if (!carets[i]) continue;
            const int64_t at = map(*carets[i], true);
            out[i] = {at, at, -1, out[i].id};
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    if (batch.empty()) return false;
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

namespace {

// Gives one piece more than there are breaks, so an empty text yields one empty line. The pieces
// are views and need the text to outlive them.
std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t nl = s.find('\n');
        out.push_back(s.substr(0, nl));
        if (nl == std::string_view::npos) return out;
        s.remove_prefix(nl + 1);
    }
}

void reorder(std::vector<std::string_view>& lines, LineOrder order) {
    switch (order) {
        case LineOrder::sort:
            // Plain byte order, in which ASCII capitals come before small letters.
            std::sort(lines.begin(), lines.end());
            return;
        case LineOrder::sortCaseInsensitive: {
            std::vector<std::pair<std::string, std::string_view>> keyed;
            keyed.reserve(lines.size());
            for (std::string_view l : lines)
                keyed.emplace_back(unicode::toLower(l), l);
            // Lines that differ by case alone have equal keys, and the stable sort keeps them in
            // their old order.
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < lines.size(); i++)
                lines[i] = keyed[i].second;
            return;
        }
        case LineOrder::reverse:
            std::reverse(lines.begin(), lines.end());
            return;
        case LineOrder::unique: {
            std::unordered_set<std::string_view> seen;
            // Keeps the first of equal lines, wherever the repeats stand, and compares them
            // exactly.
            std::erase_if(lines, [&seen](std::string_view l) { return !seen.insert(l).second; });
            return;
        }
    }
}

// A reordered span: its old byte range and where its new text lies.
struct Reordered {
    int64_t from = 0;
    int64_t to = 0;
    int64_t newFrom = 0;
    int64_t newLength = 0;
};

}  // namespace

bool manipulateLines(Editor& e, LineOrder order) {
    const rope::Text t = e.view.text;
    std::vector<LineSpan> spans = selLines(t, e.sels);
    // A single line has nothing to reorder, so the command then takes the whole document.
    if (spans.size() == 1 && spans[0].from == spans[0].to) spans = {{0, t.LineCount() - 1}};
    std::vector<Edit> batch;
    std::vector<Reordered> placed;
    int64_t delta = 0;
    for (const LineSpan& span : spans) {
        const int64_t from = t.LineStart(span.from);
        const int64_t to = t.LineEnd(span.to);
        const std::string old = t.Slice(from, to);
        std::vector<std::string_view> lines = splitLines(old);
        reorder(lines, order);
        std::string text;
        for (size_t i = 0; i < lines.size(); i++) {
            if (i > 0) text += '\n';
            text += lines[i];
        }
        const auto length = static_cast<int64_t>(text.size());
        // delta is the length gained or lost by the spans before this one. If one shrinks from
        // "a\na" to "a", delta is -2, and a span at 10 lands at 8.
        placed.push_back({from, to, from + delta, length});
        delta += length - (to - from);
        batch.push_back({from, to, std::move(text)});
    }
    const std::vector<Sel> current = e.sels;
    auto place = [t, batch, placed, current](const Editor::OffsetMap&) {
        const rope::Text after = afterBatch(t, batch);
        const int64_t length = after.Len();
        std::vector<Sel> out = current;
        for (Sel& s : out) {
            if (s.empty()) {
                int64_t at = std::min(s.head, length);
                // The caret keeps its byte offset, but other text may now lie there, so it steps
                // back out of the middle of a rune.
                while (at > 0 && at < length && !utf8::isRuneStart(after.ByteAt(at)))
                    at--;
                s = {at, at, -1, s.id};
                continue;
            }
            for (const Reordered& r : placed) {
                if (s.start() < r.from || s.end() > r.to + 1) continue;
                int64_t end = r.newFrom + r.newLength;
                // A selection that took in the break after the span keeps it, unless the text ends
                // there.
                if (s.end() > r.to) end = std::min(end + 1, length);
                // The selection covers the reordered text from start to end, whichever way it ran
                // before.
                s.anchor = r.newFrom;
                s.head = end;
                break;
            }
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

namespace {

// One rune of a text with its bytes; a byte that is not UTF-8 stands alone
// and converts to itself.
struct Rune {
    char32_t r = 0;
    std::string_view bytes;
    bool valid = true;
};

std::vector<Rune> runesOf(std::string_view s) {
    std::vector<Rune> out;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        const auto size = static_cast<size_t>(std::max(1, d.size));
        // A replacement character really present in the text decodes with more than one byte, so
        // it still counts as valid.
        const bool valid = !(d.rune == utf8::kRuneError && d.size <= 1);
        out.push_back({d.rune, s.substr(0, size), valid});
        s.remove_prefix(size);
    }
    return out;
}

void appendMapped(std::string& out, const Rune& r, char32_t (*map)(char32_t)) {
    if (r.valid) {
        utf8::append(out, map(r.r));
    } else {
        out += r.bytes;
    }
}

bool separates(char32_t r) {
    return r == '_' || r == '-' || unicode::isWhiteSpace(r);
}

// The words of an identifier in any style: separators end a word, and an
// upper-case letter starts one after lower case, or before lower case at the
// end of a run of capitals.
std::vector<std::string> wordsOf(std::string_view text) {
    const std::vector<Rune> runes = runesOf(text);
    std::vector<std::string> words;
    std::string current;
    char32_t lastRune = 0;
    for (size_t i = 0; i < runes.size(); i++) {
        const Rune& r = runes[i];
        if (r.valid && separates(r.r)) {
            if (!current.empty()) words.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before it is used
            // again.
            current.clear();
            continue;
        }
        if (r.valid && unicode::isUpper(r.r) && !current.empty()) {
            const bool nextLower =
                i + 1 < runes.size() && runes[i + 1].valid && unicode::isLower(runes[i + 1].r);
            if (unicode::isLower(lastRune) || (nextLower && unicode::isUpper(lastRune))) {
                words.push_back(std::move(current));
                current.clear();
            }
        }
        current += r.bytes;
        // A byte that is not UTF-8 counts as neither upper nor lower case, so a capital right
        // after it does not start a word.
        lastRune = r.valid ? r.r : 0;
    }
    if (!current.empty()) words.push_back(std::move(current));
    // Lowered last, because the split depends on the original case.
    for (std::string& w : words)
        w = unicode::toLower(w);
    return words;
}

// Changes the first rune alone and copies the rest as bytes; wordsOf has already put it in lower
// case.
std::string capitalised(std::string_view word) {
    const std::vector<Rune> runes = runesOf(word);
    std::string out;
    if (runes.empty()) return out;
    appendMapped(out, runes[0], unicode::toTitle);
    out += word.substr(runes[0].bytes.size());
    return out;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator,
                   bool capitaliseFirst, bool capitaliseRest) {
    std::string out;
    for (size_t i = 0; i < words.size(); i++) {
        if (i > 0) out += separator;
        const bool capitalise = i == 0 ? capitaliseFirst : capitaliseRest;
        out += capitalise ? capitalised(words[i]) : words[i];
    }
    return out;
}

}  // namespace

std::string convertCase(std::string_view text, CaseStyle style) {
    switch (style) {
        case CaseStyle::upper:
        case CaseStyle::lower: {
            // toLower takes strings as well as runes, and the pointer's type selects the version
            // for single runes.
            char32_t (*map)(char32_t) = unicode::toLower;
            if (style == CaseStyle::upper) map = unicode::toUpper;
            std::string out;
            for (const Rune& r : runesOf(text))
                appendMapped(out, r, map);
            return out;
        }
        case CaseStyle::title: {
            std::string out;
            // Starts as a space so that the first letter of the text is treated as the start of a
            // word.
            char32_t previous = ' ';
            char32_t (*lower)(char32_t) = unicode::toLower;
            for (const Rune& r : runesOf(text)) {
                appendMapped(out, r, isWordRune(previous) ? lower : unicode::toTitle);
                previous = r.valid ? r.r : utf8::kRuneError;
            }
            return out;
        }
        case CaseStyle::snake:
            return joined(wordsOf(text), "_", false, false);
        case CaseStyle::kebab:
            return joined(wordsOf(text), "-", false, false);
        case CaseStyle::camel:
            return joined(wordsOf(text), "", false, true);
        case CaseStyle::pascal:
            return joined(wordsOf(text), "", true, true);
    }
    // Reached by a style outside the enumeration, which leaves the text as it was.
    return std::string(text);
}

bool convertCase(Editor& e, CaseStyle style) {
    const std::string extra = e.wordChars();
    std::vector<Sel> widened = e.sels;
    for (Sel& s : widened) {
        if (!s.empty()) continue;
        const auto [from, to] = wordAt(e.view.text, s.head, extra);
        s = {from, to, -1, s.id};
    }
    // Two carets in one word widen to the same range, which would otherwise be converted twice.
    mergeSels(widened);
    e.sels = std::move(widened);
    // Copied after the merge, so that the index given to the callback matches the selections now
    // in the editor.
    const std::vector<Sel> current = e.sels;
    return e.replaceEach(EditKind::none, true, [&e, &current, style](size_t i) {
        return convertCase(e.view.text.Slice(current[i].start(), current[i].end()), style);
    });
}

}  // namespace tolva::editor
