/*
 * Collects a text's symbols in one pass over its lines. Each line goes through the language's
 * tokenizer, whose state is handed on to the next line, and the tokens then show where to look for
 * headings, definition keywords and C-style function names. A Go group can span lines, so it is
 * read from the whole text instead, and the tokens it covers are passed over through skip_.
 * Offsets found within a line become text offsets by adding the line's start.
 */
#include "app/services/symbols/scanner.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "app/services/symbols/go_groups.h"
#include "app/services/symbols/go_scanner.h"
#include "editor/edit/words.h"

namespace tolva::app::symbols {
namespace {

using editor::Token;
using editor::TokenKind;

// One list for all languages. A word counts only where the tokenizer marks it as a keyword, so
// "def" in C source defines nothing.
constexpr std::array<std::string_view, 26> kDefinitionKeywords = {
    "actor",  "class",    "const",    "def",       "enum",    "fn",     "fun",
    "func",   "function", "input",    "interface", "message", "mixin",  "mod",
    "module", "object",   "protocol", "record",    "rpc",     "scalar", "service",
    "struct", "trait",    "type",     "typealias", "union"};

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view s, std::size_t at) {
    while (at < s.size() && blank(s[at]))
        ++at;
    return at;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One scan's running state.
class Scan {
public:
    // Keeps references, so the language and the text must outlive the scan.
    Scan(const editor::Language& lang, const rope::Text& text)
        : lang_(lang), text_(text), go_(lang.Name == "Go") {}

    // Moves the symbols out at the end, so a Scan is good for one run.
    std::vector<Symbol> run() {
        uint64_t state = 0;
        text_.EachLine(0, text_.LineCount(), [&](int64_t, int64_t start, std::string_view line) {
            toks_.clear();
            // Every line is tokenized, in order and inside a skipped group too, because a comment
            // or string opened on one line decides how the next one reads.
            state = lang_.Tokenizer->Tokenize(line, state, toks_);
            this->line(start, line);
            return true;
        });
        return std::move(syms_);
    }

private:
    void line(int64_t lineStart, std::string_view line) {
        if (const auto h = heading(line, toks_))
            syms_.push_back({std::string(h->text), lineStart + h->at, h->level});
        // The last kind on this line other than plain text, so the space in "int count" doesn't
        // part the type from the function name. It starts afresh on each line.
        std::optional<TokenKind> last;
        int64_t from = 0;
        for (const Token& t : toks_) {
            const int64_t start = from;
            // A token stores only its end and begins where the one before it ended. The clamp
            // keeps ends from running backwards or past the line, so the substr below stays in
            // range.
            const int64_t end = std::clamp<int64_t>(t.End, start, int64_t(line.size()));
            // Has to move on before the `continue`, or the token after a skipped one would begin
            // too early.
            from = end;
            // Compares text offsets, not lines, so what follows a group's ")" on the same line is
            // still read.
            if (lineStart + start < skip_) continue;
            const std::string_view word = line.substr(std::size_t(start), std::size_t(end - start));
            if (t.Kind == TokenKind::Keyword && isDefinitionKeyword(word)) {
                keyword(lineStart, line, word, end);
            } else if (t.Kind == TokenKind::Function &&
                       (last == TokenKind::Type || last == TokenKind::Variable)) {
                syms_.push_back({std::string(word), lineStart + start, 0});
            }
            if (t.Kind != TokenKind::Text) last = t.Kind;
        }
    }

    void keyword(int64_t lineStart, std::string_view line, std::string_view word, int64_t end) {
        if (go_ && (word == "type" || word == "const")) {
            const std::size_t paren = skipBlanks(line, std::size_t(end));
            if (paren < line.size() && line[paren] == '(') {
                // Both where the view starts and the base given with it; the two must agree for
                // the offsets to come out right.
                const int64_t at = lineStart + int64_t(paren);
                if (!bytes_) bytes_ = text_.String();
                GoGroup g = goGroupSymbols(std::string_view(*bytes_).substr(std::size_t(at)), at,
                                           word == "const");
                for (Symbol& s : g.syms)
                    syms_.push_back(std::move(s));
                // Keeps keywords inside the group from being read a second time. For a group left
                // open this is the end of the text, so no later token counts.
                skip_ = g.end;
                return;
            }
        }
        const Defined d = definedAfter(line, end, lang_.WordChars);
        // No name is normal here, as with a function expression such as "function (x) {".
        if (!d.name.empty()) syms_.push_back({std::string(d.name), lineStart + d.at, 0});
    }

    const editor::Language& lang_;
    const rope::Text& text_;
    const bool go_;
    std::vector<Token> toks_;
    std::vector<Symbol> syms_;
    // The text offset below which tokens are ignored.
    int64_t skip_ = 0;
    // The whole text as bytes, made when the first Go group is met.
    std::optional<std::string> bytes_;
};

}  // namespace

bool isDefinitionKeyword(std::string_view word) {
    return std::ranges::any_of(kDefinitionKeywords,
                               [&](std::string_view k) { return sameWord(k, word); });
}

std::vector<Symbol> symbols(const editor::Language* lang, const rope::Text& text) {
    if (!lang || !lang->Tokenizer) return {};
    return Scan(*lang, text).run();
}

std::optional<Heading> heading(std::string_view line, std::span<const editor::Token> toks) {
    // Only spaces may come before the "#"; a line that starts with a tab fails the test below.
    const std::size_t lead = line.find_first_not_of(' ');
    if (toks.empty() || toks.front().Kind != TokenKind::Heading || lead == std::string_view::npos ||
        line[lead] != '#')
        return std::nullopt;
    std::size_t at = lead;
    while (at < line.size() && line[at] == '#')
        ++at;
    const int level = int(at - lead);
    at = skipBlanks(line, at);
    std::string_view text = trimBlanks(line.substr(at));
    const std::size_t kept = text.find_last_not_of('#');
    // What remains without the closing "#" run. "Closed ##" leaves "Closed ", which ends in a
    // space, so the run is dropped. "C#" leaves "C", so the "#" belongs to the text. "###" leaves
    // nothing and makes no heading.
    const std::string_view open = kept == std::string_view::npos ? "" : text.substr(0, kept + 1);
    if (open.size() < text.size() && (open.empty() || blank(open.back()))) text = trimBlanks(open);
    if (text.empty()) return std::nullopt;
    return Heading{text, int64_t(at), level};
}

Defined definedAfter(std::string_view line, int64_t at, std::string_view extra) {
    std::size_t i = skipBlanks(line, std::size_t(std::clamp<int64_t>(at, 0, int64_t(line.size()))));
    if (i < line.size() && line[i] == '(') {
        const std::size_t close = line.find(')', i + 1);
        // The list in parentheses goes on past this line, so no name is read.
        if (close == std::string_view::npos) return {};
        i = skipBlanks(line, close + 1);
    }
    // Holds the last whole part read, so that a separator with no word after it, as in "def a.",
    // still gives "a".
    Defined candidate;
    for (;;) {
        const auto end = std::size_t(editor::wordEnd(line, int64_t(i), extra));
        if (end == i) return candidate;
        candidate = {line.substr(i, end - i), int64_t(i)};
        if (end >= line.size() || (line[end] != '.' && line[end] != ':')) return candidate;
        // Steps over one byte only. In "A::B" the second ":" then starts no word, and the loop
        // gives back "A"; in "a.b.c" it goes on to "c".
        i = end + 1;
    }
}

}  // namespace tolva::app::symbols
