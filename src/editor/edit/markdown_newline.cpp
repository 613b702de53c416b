/*
 * Continues Markdown lists and quotes when a line is broken. markdownNewline parses the line of
 * each caret into its prefix parts and the offset where the content starts, then checks that the
 * line really acts as a list or quote and is not in a fenced code block. From that it builds one
 * batch, which repeats the prefix on a new line or, for an item without content, removes it. If
 * one selection does not qualify, it answers false and the text stays untouched.
 */
#include "editor/edit/markdown_newline.h"

#include <vector>

#include "editor/edit/blanks.h"
#include "editor/editor.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

// Inside a fenced code block, in the Markdown tokenizer's line state.
constexpr uint64_t kFencedBit = uint64_t{1} << 40;
// Items indented this far may be indented code.
constexpr int64_t kCodeIndent = 4;
// A tenth digit stands where '.' or ')' is required, so longer numbers are not taken as list
// markers and the value cannot overflow.
constexpr int kMaxOrdinalDigits = 9;

bool blank(char b) {
    return b == ' ' || b == '\t';
}

size_t skipBlanks(std::string_view s, size_t at) {
    while (at < s.size() && blank(s[at]))
        at++;
    return at;
}

// Inside a quote the item's depth is the space after the quote marks; outside it is the line's own
// indent.
int64_t itemWidth(const MarkdownLine& m, int64_t tabSize) {
    return indentColumns(m.quote.empty() ? m.indent : m.gap, tabSize);
}

}  // namespace

// Blanks may stand between the marks, so "- - -" is a break, while "--" has too few. Leading
// blanks are not accepted, so the caller has to strip the indent first.
bool markdownBreak(std::string_view text) {
    if (text.empty() || (text[0] != '*' && text[0] != '-' && text[0] != '_')) return false;
    int count = 0;
    for (char b : text) {
        if (b == text[0]) {
            count++;
        } else if (!blank(b)) {
            return false;
        }
    }
    return count >= 3;
}

// Gives nothing for a line that is neither quoted nor a list item. For ">   - a" the quote is ">
// ", the gap two blanks and the content offset 6.
std::optional<MarkdownLine> parseMarkdownLine(std::string_view line) {
    MarkdownLine m;
    size_t at = skipBlanks(line, 0);
    m.indent = line.substr(0, at);
    const size_t quoteStart = at;
    while (at < line.size() && line[at] == '>') {
        at++;
        if (at < line.size() && blank(line[at])) at++;
    }
    m.quote = line.substr(quoteStart, at - quoteStart);
    const size_t gapStart = at;
    at = skipBlanks(line, at);
    m.gap = line.substr(gapStart, at - gapStart);
    m.content = static_cast<int64_t>(at);
    const std::string_view rest = line.substr(at);
    auto plain = [&]() -> std::optional<MarkdownLine> {
        if (m.quote.empty()) return std::nullopt;
        return m;
    };
    // This has to come before the list check, or "* * *" would pass as an item with the marker
    // "*".
    if (rest.empty() || markdownBreak(rest)) return plain();

    const char first = rest[0];
    if ((first == '*' || first == '+' || first == '-') && rest.size() > 1 && blank(rest[1])) {
        const size_t afterRun = skipBlanks(line, at + 1);
        size_t contentFrom = afterRun;
        // The box counts only with a blank after it: "- [x]" at the end of a line is an ordinary
        // item whose content is "[x]".
        if (afterRun + 3 < line.size() && line[afterRun] == '[' &&
            (line[afterRun + 1] == ' ' || line[afterRun + 1] == 'x' || line[afterRun + 1] == 'X') &&
            line[afterRun + 2] == ']' && blank(line[afterRun + 3])) {
            m.task = true;
            contentFrom = afterRun + 3;
        }
        m.marker = line.substr(at, contentFrom - at);
        m.list = true;
        m.content = static_cast<int64_t>(skipBlanks(line, contentFrom));
        return m;
    }
    if (first >= '0' && first <= '9') {
        size_t end = at;
        int64_t value = 0;
        while (end < line.size() && end - at < kMaxOrdinalDigits && line[end] >= '0' &&
               line[end] <= '9') {
            value = value * 10 + (line[end] - '0');
            end++;
        }
        if (end + 1 < line.size() && (line[end] == '.' || line[end] == ')') &&
            blank(line[end + 1])) {
            m.ordinal = value;
            m.delim = line[end];
            m.marker = line.substr(at, end + 1 - at);
            m.ordered = true;
            m.list = true;
            m.content = static_cast<int64_t>(skipBlanks(line, end + 1));
            return m;
        }
    }
    return plain();
}

std::string MarkdownLine::continuation() const {
    if (!list) return std::string(trimBlanksRight(indent + quote)) + " ";
    std::string next(trimBlanksRight(marker));
    if (task) {
        // The marker ends in "x]", "X]" or " ]" here, so replacing the last two characters leaves
        // the new task unticked.
        next.replace(next.size() - 2, 2, " ]");
    } else if (ordered) {
        next = std::to_string(ordinal + 1) + delim;
    }
    return indent + quote + gap + next + " ";
}

bool MarkdownLine::active(Editor& e, int64_t line) const {
    if (!list) return !quote.empty();
    const int64_t tabSize = e.tabSize();
    const int64_t width = itemWidth(*this, tabSize);
    if (width < kCodeIndent) return true;
    const rope::Text& text = e.view.text;
    // A deeply indented item counts as a list if some item above, in the same quote, is no deeper.
    // Lines that don't match are skipped and do not end the search, which may run to the top of
    // the text.
    for (int64_t above = line - 1; above >= 0; above--) {
        auto m = parseMarkdownLine(text.Line(above));
        if (!m || !m->list || m->quote != quote) continue;
        if (!quote.empty() && m->indent != indent) continue;
        if (itemWidth(*m, tabSize) <= width) return true;
    }
    return false;
}

bool markdownFenced(Editor& e, int64_t line) {
    if (auto* th = dynamic_cast<TokenHighlighter*>(takeHighlighter(e))) {
        const auto& states = th->states();
        // The highlighter's states serve only below its frontier. Beyond that, or with another
        // kind of highlighter, the lines are tokenized from the top, each starting from the state
        // the last one left.
        if (line >= 0 && line < th->frontier() && line < static_cast<int64_t>(states.size())) {
            return (states[static_cast<size_t>(line)] & kFencedBit) != 0;
        }
    }
    const Language* lang = e.view.buf ? e.view.buf->Language() : nullptr;
    if (!lang || !lang->Tokenizer) return false;
    uint64_t state = 0;
    std::vector<Token> toks;
    e.view.text.EachLine(0, line, [&](int64_t, int64_t, std::string_view body) {
        toks.clear();
        state = lang->Tokenizer->Tokenize(body, state, toks);
        return true;
    });
    return (state & kFencedBit) != 0;
}

bool markdownNewline(Editor& e) {
    const Language* lang = e.view.buf ? e.view.buf->Language() : nullptr;
    if (!lang || lang->Name != "Markdown") return false;
    const rope::Text& text = e.view.text;
    std::vector<Edit> batch;
    for (const Sel& s : e.sels) {
        if (!s.empty()) return false;
        const int64_t line = text.LineOf(s.head);
        const int64_t lineStart = text.LineStart(line);
        const std::string body = text.Line(line);
        auto m = parseMarkdownLine(body);
        const int64_t col = s.head - lineStart;
        // A caret inside the prefix, such as before the blank in "- abc", is not handled here.
        // Returning in mid-loop is harmless because the batch is applied only after the loop.
        if (!m || col < m->content || !m->active(e, line) || markdownFenced(e, line)) return false;
        const auto length = static_cast<int64_t>(body.size());
        if (col == length && m->content == length) {
            int64_t from = lineStart;
            // An empty item in a quote loses its marker but keeps the quote: "> - " becomes "> ",
            // and a second newline there clears the line.
            if (!m->quote.empty() && m->list) {
                from += static_cast<int64_t>(m->indent.size() + m->quote.size());
            }
            batch.push_back({from, s.head, ""});
        } else {
            batch.push_back({s.head, s.head, "\n" + m->continuation()});
        }
    }
    // All selections are empty by now, so mapping the heads through the batch is enough; each
    // caret keeps its id.
    const std::vector<Sel> current = e.sels;
    return e.applyEnds(std::move(batch), EditKind::none, [&current](const Editor::OffsetMap& map) {
        std::vector<Sel> out;
        for (const Sel& s : current) {
            const int64_t at = map(s.head, true);
            out.push_back({at, at, -1, s.id});
        }
        return std::optional<std::vector<Sel>>(std::move(out));
    });
}

}  // namespace tolva::editor
