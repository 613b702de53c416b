/*
 * Turns typed characters, line breaks and deletions into edits at all selections together. The
 * newline and delete functions collect a batch in offsets of the unchanged text and apply it in
 * one call, with a placer where the carets need a place of their own. `autoPair` tries stepping
 * over a closer, then wrapping, then inserting a pair, and records the closers it inserts;
 * `backspace` reads those records to delete a pair together. Indentation follows the highlighter
 * or the language's patterns where they exist, and brackets otherwise.
 */
#include "editor/edit/typing.h"

#include <algorithm>
#include <ranges>

#include "base/utf8.h"
#include "editor/edit/blanks.h"
#include "editor/edit/brackets.h"
#include "editor/edit/grapheme.h"
#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/syntax/languages.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace uni = platform::unicode;

namespace {

const Language* languageOf(const Editor& e) {
    return e.view.buf ? e.view.buf->Language() : nullptr;
}

// The spaces and tabs a line starts with.
std::string_view indentationOf(std::string_view s) {
    return s.substr(0, static_cast<size_t>(leadingBlanks(s)));
}

// An empty line counts as blank. It is decoded rune by rune because white space outside ASCII
// counts here, whereas `indentationOf` takes spaces and tabs only.
bool blankLine(std::string_view s) {
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        if (!uni::isWhiteSpace(d.rune)) return false;
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return true;
}

// Places each selection as a caret at its edit's start, shifted by what the
// earlier edits added, plus `offsets[i]`. The batch is in selection order.
Editor::SelPlacer caretsAfter(const std::vector<Sel>& current, const std::vector<Edit>& batch,
                              std::vector<int64_t> offsets) {
    // Captures copies, because the callers move their batch into `applyEnds` right after making
    // the placer. The placer therefore has to be made before that move.
    return [current, batch, offsets = std::move(offsets)](const Editor::OffsetMap&) {
        std::vector<Sel> out;
        int64_t delta = 0;
        for (size_t i = 0; i < batch.size(); i++) {
            const Edit& ed = batch[i];
            // Carets at 2 and 5 that each insert three bytes with offset 3 land on 5 and 11, as
            // the second is also shifted by the first edit's three bytes.
            const int64_t at = ed.Start + delta + offsets[i];
            out.push_back({at, at, -1, current[i].id});
            delta += static_cast<int64_t>(ed.Text.size()) - (ed.End - ed.Start);
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    };
}

// Moves the carets past a closer instead of inserting it again. It is all or nothing: each
// selection must be a caret right before a closer recorded by `autoPair`, and a single misfit
// leaves the typing to the caller.
bool stepOver(Editor& e, std::string_view typed) {
    std::vector<int64_t> ats;
    for (const Autoclose& a : e.autoclosed) {
        if (a.close == typed) ats.push_back(a.at);
    }
    if (ats.empty()) return false;
    const auto n = static_cast<int64_t>(typed.size());
    for (const Sel& s : e.sels) {
        if (!s.empty() || std::ranges::find(ats, s.head) == ats.end()) return false;
        // A record gives only a position, so the text behind the caret is compared as well.
        if (e.view.text.Slice(s.head, s.head + n) != typed) return false;
    }
    for (Sel& s : e.sels) {
        s.head += n;
        s.anchor = s.head;
        s.goal = -1;
    }
    std::erase_if(e.autoclosed, [typed](const Autoclose& a) { return a.close == typed; });
    if (e.reveal.level == Reveal::none) e.reveal.level = Reveal::keep;
    return true;
}

bool wrapSelections(Editor& e, const BracketPair& pair) {
    // A single caret among the selections prevents wrapping, as it has no text to enclose.
    if (std::ranges::any_of(e.sels, [](const Sel& s) { return s.empty(); })) return false;
    std::vector<Edit> batch;
    for (const Sel& s : e.sels) {
        batch.push_back({s.start(), s.start(), pair.Open});
        batch.push_back({s.end(), s.end(), pair.Close});
    }
    const std::vector<Sel> current = e.sels;
    return e.applyEnds(std::move(batch), EditKind::none, [current](const Editor::OffsetMap& map) {
        std::vector<Sel> out;
        for (const Sel& s : current) {
            // The start goes after the opener inserted there and the end stays before the closer,
            // so the same text remains selected: 2 to 5 wrapped in round brackets becomes 3 to 6.
            const int64_t start = map(s.start(), true);
            const int64_t end = map(s.end(), false);
            const bool backward = s.head < s.anchor;
            out.push_back({backward ? end : start, backward ? start : end, -1, s.id});
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    });
}

bool closesHere(Editor& e, const BracketPair& pair, int64_t at) {
    const rope::Text& text = e.view.text;
    if (at < text.Len()) {
        // Before a letter or a digit a closer would end up in front of existing text, so only a
        // blank, a closing mark or the end of the text allows it.
        const char32_t next = text.RuneAt(at).rune;
        const bool fits = next == '\n' || uni::isWhiteSpace(next) ||
                          std::u32string_view(U")]}>,;:").find(next) != std::u32string_view::npos ||
                          isCJKAfterPunct(next);
        if (!fits) return false;
    }
    // Where opener and closer are the same, as with quotes, one typed after a word character gets
    // no partner, like the apostrophe in don't. Han, kana and Hangul are exempt, since these
    // scripts put quotes directly after a word.
    if (pair.Open == pair.Close && at > 0) {
        const char32_t before = text.RuneBefore(at).rune;
        if (isWordRune(before) && !isCJKQuoteRune(before)) return false;
    }
    if (!pair.NotIn.empty()) {
        if (std::ranges::find(pair.NotIn, tokenAt(e, at)) != pair.NotIn.end()) return false;
    }
    return true;
}

bool oneRune(std::string_view s) {
    return !s.empty() && static_cast<size_t>(utf8::decode(s).size) == s.size();
}

}  // namespace

bool isCJKQuoteRune(char32_t r) {
    return uni::isHan(r) || uni::isHiragana(r) || uni::isKatakana(r) || uni::isHangul(r);
}

bool isCJKAfterPunct(char32_t r) {
    static constexpr std::u32string_view kPunct =
        U"\uFF0C\u3002\u3001\uFF1B\uFF1A\uFF1F\uFF01\u2026\u2025\u2014\u2013\u2015\u00B7\u2027"
        U"\uFF5E\u301C\u3030\uFF0E\uFE30\uFF61\uFF64\uFF65\u203C\u2047\u2048\u2049";
    // ASCII is turned away because `closesHere` lists the ASCII marks it accepts itself.
    if (r < 128) return false;
    return uni::isClosingPunct(r) || kPunct.find(r) != std::u32string_view::npos ||
           (r >= 0xFE10 && r <= 0xFE16) || r == 0xFE19 || (r >= 0xFE50 && r <= 0xFE58);
}

bool autoPair(Editor& e, std::string_view typed) {
    // Text of several runes, or none, does not pair.
    if (!e.options.autoClose || !oneRune(typed)) return false;
    const Language* lang = languageOf(e);
    if (!lang) return false;
    // Has to come before pairing: a quote is its own closer, and typing it in front of an inserted
    // one must pass that one rather than open a new pair.
    if (stepOver(e, typed)) return true;
    auto pair = std::ranges::find(lang->AutoClose, typed, &BracketPair::Open);
    if (pair == lang->AutoClose.end()) return false;
    if (std::ranges::any_of(e.sels, [](const Sel& s) { return !s.empty(); })) {
        return wrapSelections(e, *pair);
    }
    // One caret where a closer does not fit stops pairing for all of them.
    for (const Sel& s : e.sels) {
        if (!closesHere(e, *pair, s.head)) return false;
    }
    const std::string both = pair->Open + pair->Close;
    // Both halves go in as one edit. With a caret at 4, `()` leaves it at 6, and the loop below
    // takes it back by the closer's size to 5, where the closer is also recorded.
    if (!e.replaceEach(EditKind::typing, false, [&both](size_t) { return both; })) return false;
    const auto back = static_cast<int64_t>(pair->Close.size());
    for (Sel& s : e.sels) {
        s.head -= back;
        s.anchor = s.head;
        s.goal = -1;
        e.autoclosed.push_back({s.id, s.head, pair->Close});
    }
    e.afterTyping(typed);
    return true;
}

std::string outdentOnce(std::string_view indentation, int64_t tabSize) {
    std::string out(indentation);
    if (!out.empty() && out.back() == '\t') {
        out.pop_back();
        return out;
    }
    int64_t spaces = 0;
    while (spaces < static_cast<int64_t>(out.size()) && out[out.size() - 1 - spaces] == ' ')
        spaces++;
    if (spaces == 0) return out;
    // Removes the spaces back to the previous multiple of the tab size: with 4, six spaces lose 5
    // % 4 + 1 = 2 and eight lose 7 % 4 + 1 = 4. Only the spaces at the end count, so a tab
    // followed by two spaces loses the two. The `max` keeps the divisor above zero.
    out.resize(out.size() - static_cast<size_t>((spaces - 1) % std::max<int64_t>(tabSize, 1) + 1));
    return out;
}

// Finds the indentation for a line on which `typed` has just closed a block, or nothing if the
// line should stay as it is. A closing bracket takes the indentation of the line with its opener;
// otherwise the language's pattern decides.
std::optional<std::string> closedIndent(Editor& e, int64_t line, int64_t indentEnd,
                                        std::string_view lineText, int64_t caretCol,
                                        std::string_view typed) {
    const Language* lang = languageOf(e);
    if (!lang) return std::nullopt;
    const rope::Text& text = e.view.text;
    const int64_t indentLen = indentEnd - text.LineStart(line);
    if (indentLen < 0 || caretCol < indentLen || caretCol > static_cast<int64_t>(lineText.size())) {
        return std::nullopt;
    }
    const std::string_view typedPart =
        lineText.substr(static_cast<size_t>(indentLen), static_cast<size_t>(caretCol - indentLen));
    for (const BracketPair& p : lang->Brackets) {
        // The bracket must be all there is between the indentation and the caret, so a closer
        // typed after other text moves nothing.
        if (p.Open == "<" || typedPart != p.Close || typed != p.Close) continue;
        auto around = bracketsAround(e, indentEnd, indentEnd + static_cast<int64_t>(typed.size()));
        // The pair found has to close at this very bracket. An enclosing pair would give the
        // indentation of another block.
        if (!around || around->Close.Start != indentEnd) return std::nullopt;
        return std::string(indentationOf(text.Line(text.LineOf(around->Open.Start))));
    }
    if (lang->DecreaseIndent && lang->DecreaseIndent->search(lineText)) {
        const auto n = static_cast<int64_t>(typed.size());
        std::string without;
        if (caretCol >= n) {
            without = std::string(lineText.substr(0, static_cast<size_t>(caretCol - n)));
            without += lineText.substr(static_cast<size_t>(caretCol));
        }
        // If the line matched without the typed text too, this keystroke did not make it a closing
        // line. Going on would outdent it again with each further character.
        if (lang->DecreaseIndent->search(without)) return std::nullopt;
        for (int64_t above = line - 1; above >= 0; above--) {
            const std::string prev = text.Line(above);
            if (blankLine(prev)) continue;
            const std::string indent(indentationOf(prev));
            // Directly below a line that opens a block the closing line belongs level with it.
            // Otherwise the line above is taken as the inside of the block, and one level is
            // removed.
            if (increasesIndent(e, prev)) return indent;
            return outdentOnce(indent, e.tabSize());
        }
    }
    return std::nullopt;
}

// Runs after the text has been inserted, which is why it looks for `typed` to the left of each
// caret.
void outdentTyped(Editor& e, std::string_view typed) {
    if (!languageOf(e) || typed.find('\n') != std::string_view::npos) return;
    const rope::Text& text = e.view.text;
    const auto n = static_cast<int64_t>(typed.size());
    std::vector<Edit> batch;
    int64_t lastLine = -1;
    for (const Sel& s : e.sels) {
        if (!s.empty()) continue;
        const int64_t line = text.LineOf(s.head);
        // Selections come in text order, so comparing with the previous line is enough to keep one
        // indentation from being replaced twice.
        if (line == lastLine) continue;
        lastLine = line;
        const int64_t start = text.LineStart(line);
        const std::string body = text.Line(line);
        const std::string_view indent = indentationOf(body);
        const int64_t col = s.head - start;
        const auto indentLen = static_cast<int64_t>(indent.size());
        if (col < indentLen + n ||
            body.compare(static_cast<size_t>(col - n), typed.size(), typed)) {
            continue;
        }
        auto closed = closedIndent(e, line, start + indentLen, body, col, typed);
        // Compared in columns, because tabs and spaces of equal width differ in length. The line
        // only ever moves left; one that is already there gets no edit.
        if (closed && indentColumns(*closed, e.tabSize()) < indentColumns(indent, e.tabSize())) {
            batch.push_back({start, start + indentLen, *closed});
        }
    }
    if (!batch.empty()) e.applyEnds(std::move(batch), EditKind::typing);
}

bool increasesIndent(const Editor& e, std::string_view lineText) {
    const Language* lang = languageOf(e);
    if (!lang) return false;
    // A language with its own pattern is judged by that alone; the brackets below serve the
    // others.
    if (lang->IncreaseIndent) return lang->IncreaseIndent->search(lineText);
    std::string_view t = trimBlanksRight(lineText);
    if (const std::string& marker = lang->LineComment; !marker.empty()) {
        // With the marker `//`, the line `if (a) { // why` is read as `if (a) {` and increases the
        // indentation. If a quote stands before the marker, it may be part of a string, and
        // nothing is cut off.
        const size_t at = t.find(marker);
        if (at != std::string_view::npos &&
            t.substr(0, at).find_first_of("\"'`") == std::string_view::npos) {
            t = trimBlanksRight(t.substr(0, at));
        }
    }
    return std::ranges::any_of(lang->Brackets, [t](const BracketPair& p) {
        // `<` is passed over because it is also the less-than sign, and an empty opener because
        // every line ends with it.
        return p.Open != "<" && !p.Open.empty() && t.ends_with(p.Open);
    });
}

bool closesBefore(const Editor& e, std::string_view before, std::string_view after) {
    const Language* lang = languageOf(e);
    if (!lang) return false;
    before = trimBlanksRight(before);
    after = trimBlanksLeft(after);
    return std::ranges::any_of(lang->Brackets, [&](const BracketPair& p) {
        return p.Open != "<" && !p.Open.empty() && before.ends_with(p.Open) &&
               after.starts_with(p.Close);
    });
}

int indentAfter(Editor& e, int64_t offset, std::string_view before) {
    // A cast of a null highlighter gives null as well. An indenter may answer with a negative
    // number, meaning levels to remove; without an answer the line's own rule gives 0 or 1.
    if (auto* indenter = dynamic_cast<Indenter*>(takeHighlighter(e))) {
        if (auto levels = indenter->IndentAfter(offset)) return *levels;
    }
    return increasesIndent(e, before) ? 1 : 0;
}

bool newline(Editor& e) {
    const rope::Text& text = e.view.text;
    const Language* lang = languageOf(e);
    std::vector<Edit> batch;
    std::vector<int64_t> carets;
    for (const Sel& s : e.sels) {
        const int64_t line = text.LineOf(s.start());
        const int64_t lineStart = text.LineStart(line);
        const std::string body = text.Line(line);
        const std::string before = text.Slice(lineStart, s.start());
        const std::string after = text.Slice(s.end(), text.LineEnd(text.LineOf(s.end())));
        const std::string_view lead = indentationOf(body);
        const int levels = indentAfter(e, s.start(), before);
        // With the caret inside the leading blanks only those to its left are repeated. In a line
        // indented by four, a break after two spaces adds two, and the other two move down with
        // the text, which makes four again.
        const std::string base(before.size() < lead.size() ? std::string_view(before) : lead);
        std::string indent = base;
        if (levels >= 0) {
            for (int i = 0; i < levels; i++)
                indent += e.indentUnit();
        } else {
            for (int i = 0; i < -levels && !indent.empty(); i++)
                indent = outdentOnce(indent, e.tabSize());
        }
        // A line comment is continued at `base`, whatever levels were computed above. The marker
        // is looked for before the caret, so a break in front of it does not add a second one.
        if (lang && !lang->LineComment.empty() &&
            trimBlanksLeft(before).starts_with(lang->LineComment)) {
            indent = base + lang->LineComment + " ";
        }
        std::string inserted = "\n" + indent;
        // Measured before the closer's line is added, so that the caret stays on the middle line:
        // between `{` and `}` with a unit of four spaces the insert is a break, four spaces and a
        // break, and the caret goes 5 bytes in.
        carets.push_back(static_cast<int64_t>(inserted.size()));
        if (closesBefore(e, before, after)) inserted += "\n" + base;
        int64_t from = s.start();
        // At the end of a line made of blanks only, the blanks are replaced too, so the line left
        // behind is empty. The caret stays right because its offset counts from the edit's start.
        if (!lead.empty() && lead.size() == body.size() &&
            s.start() == lineStart + std::ssize(body)) {
            from = lineStart;
        }
        batch.push_back({from, s.end(), std::move(inserted)});
    }
    auto place = caretsAfter(e.sels, batch, carets);
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

bool newlineAround(Editor& e, bool above) {
    const rope::Text& text = e.view.text;
    std::vector<Edit> batch;
    std::vector<int64_t> carets;
    for (const Sel& s : e.sels) {
        // A selection that ends at column 0 of a later line does not take that line, so the new
        // line goes next to the last line really selected.
        const LineSpan span = lineSpanOf(text, s);
        if (above) {
            const std::string indent(indentationOf(text.Line(span.from)));
            const int64_t at = text.LineStart(span.from);
            // Above, the break follows the indentation and is not counted; below, it comes first
            // and is part of the offset.
            carets.push_back(static_cast<int64_t>(indent.size()));
            batch.push_back({at, at, indent + "\n"});
        } else {
            const std::string body = text.Line(span.to);
            std::string inserted = "\n" + std::string(indentationOf(body));
            if (increasesIndent(e, body)) inserted += e.indentUnit();
            const int64_t at = text.LineEnd(span.to);
            carets.push_back(static_cast<int64_t>(inserted.size()));
            batch.push_back({at, at, std::move(inserted)});
        }
    }
    auto place = caretsAfter(e.sels, batch, carets);
    return e.applyEnds(std::move(batch), EditKind::none, place);
}

bool backspace(Editor& e) {
    const rope::Text& text = e.view.text;
    const Language* lang = languageOf(e);
    std::vector<Edit> batch;
    for (const Sel& s : e.sels) {
        if (!s.empty()) {
            batch.push_back({s.start(), s.end(), ""});
            continue;
        }
        const int64_t p = s.head;
        // `passHidden` may put the end of the deletion away from the caret. A closer is considered
        // only while `q == p`, because only then does it stand right behind the caret.
        const int64_t q = passHidden(e.view, p, false).offset;
        const int64_t lineStart = text.LineStart(text.LineOf(q));
        const std::string before = text.Slice(lineStart, q);
        int64_t from = 0;
        int64_t to = q;
        if (!before.empty() && before.find_first_not_of(' ') == std::string::npos &&
            !e.hardTabs()) {
            const int64_t n = e.tabSize();
            // Within leading spaces the deletion goes back to the previous tab stop: with size 4,
            // six spaces leave 4 * (5 / 4) = 4 and four leave 4 * (3 / 4) = 0. Without the - 1,
            // four spaces would stay four.
            from = overReplacements(e, q, lineStart + n * ((std::ssize(before) - 1) / n));
        } else {
            const utf8::Decoded last = text.RuneBefore(q);
            // A combining mark is deleted alone and leaves its base letter; anything else goes as
            // a full grapheme. The size is 0 at the start of the text, where there is no rune to
            // test.
            from = last.size > 0 && uni::isMark(last.rune) ? q - last.size : graphemeLeft(text, q);
            from = overReplacements(e, q, from);
            if (lang && e.options.autoClose && q == p) {
                const std::string deleted = text.Slice(from, q);
                for (const BracketPair& pair : lang->AutoClose) {
                    const auto closeLen = static_cast<int64_t>(pair.Close.size());
                    if (pair.Open != deleted || text.Slice(q, q + closeLen) != pair.Close) continue;
                    // The closer goes along with its opener only if it was recorded at this
                    // offset. One typed by hand stays.
                    const bool inserted = std::ranges::any_of(
                        e.autoclosed,
                        [&](const Autoclose& a) { return a.at == q && a.close == pair.Close; });
                    if (!inserted) continue;
                    to = q + closeLen;
                    break;
                }
            }
        }
        // At the start of the text the range is empty and is left out. If no selection has
        // anything to delete, the function returns false without an edit.
        if (from < to) batch.push_back({from, to, ""});
    }
    if (batch.empty()) return false;
    // Ranges of nearby carets can overlap: at columns 3 and 4 of the same leading spaces, with tab
    // size 4, both reach back to column 0.
    return e.applyEnds(mergeDeletes(e, std::move(batch)), EditKind::deleting);
}

bool deleteMove(Editor& e, MotionRule m) {
    std::vector<Edit> batch;
    for (const Sel& s : e.sels) {
        // Selected text is deleted as it stands; the motion applies to carets only.
        if (!s.empty()) {
            batch.push_back({s.start(), s.end(), ""});
            continue;
        }
        auto [from, to] = deletion(e, s.head, s.head, s.id, m, s.goal);
        if (from < to) batch.push_back({from, to, ""});
    }
    if (batch.empty()) return false;
    return e.applyEnds(mergeDeletes(e, std::move(batch)), EditKind::deleting);
}

}  // namespace tolva::editor
