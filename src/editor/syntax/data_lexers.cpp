/*
 * Refines the tokens of the generic lexer for three data languages. Each Tokenize first lets base_
 * append its tokens for the line, then looks at the raw text to decide which need another kind,
 * and rebuilds the part of toks it added itself. Tokens that were there before the call stay
 * untouched. The returned state is the generic one, except that an HCL heredoc replaces it until
 * the line with its end marker.
 */
#include "editor/syntax/data_lexers.h"

#include <utility>

#include "editor/syntax/lex_chars.h"
#include "platform/unicode/trim.h"

namespace tolva::editor {

namespace {

constexpr uint64_t kHeredoc = 254;

// Replaces the tokens past `start` with `fresh`, merging by the append rule.
void replaceTail(std::vector<Token>& toks, size_t start, std::span<const Token> fresh) {
    // Cuts toks first, so `fresh` must not view toks itself: the appends would overwrite what is
    // still to be read.
    toks.resize(start);
    for (const Token& t : fresh)
        appendTok(toks, t.End, t.Kind);
}

}  // namespace

uint64_t JsonLexer::Tokenize(std::string_view line, uint64_t state,
                             std::vector<Token>& toks) const {
    size_t start = toks.size();
    uint64_t end = base_.Tokenize(line, state, toks);
    std::vector<Token> fresh(toks.begin() + static_cast<ptrdiff_t>(start), toks.end());
    toks.resize(start);
    size_t i = 0;
    while (i < fresh.size()) {
        if (fresh[i].Kind != TokenKind::String) {
            appendTok(toks, fresh[i].End, fresh[i].Kind);
            ++i;
            continue;
        }
        // An escape splits a string into several tokens, so the whole run of String and Escape
        // tokens is judged as one.
        size_t j = i + 1;
        while (j < fresh.size() &&
               (fresh[j].Kind == TokenKind::String || fresh[j].Kind == TokenKind::Escape)) {
            ++j;
        }
        auto q = static_cast<size_t>(fresh[j - 1].End);
        // Blanks may stand between a key and its colon. In {"a": 1} the run ends at 4, where the
        // ":" is. A colon on the next line is not seen, and the key stays a string.
        while (q < line.size() && isSpaceOrTab(line[q]))
            ++q;
        if (q < line.size() && line[q] == ':') {
            // One token for the whole run, so a key's escapes are no longer shown apart.
            appendTok(toks, fresh[j - 1].End, TokenKind::Property);
        } else {
            for (size_t k = i; k < j; ++k)
                appendTok(toks, fresh[k].End, fresh[k].Kind);
        }
        i = j;
    }
    return end;
}

uint64_t TomlLexer::Tokenize(std::string_view line, uint64_t state,
                             std::vector<Token>& toks) const {
    size_t start = toks.size();
    uint64_t end = base_.Tokenize(line, state, toks);
    // The line began inside something opened earlier, such as a multi-line string, where "[" and
    // "=" mean nothing special.
    if (state != 0) return end;
    size_t indent = 0;
    while (indent < line.size() && isSpaceOrTab(line[indent]))
        ++indent;
    if (indent >= line.size()) return end;
    std::span<const Token> fresh(toks.data() + start, toks.size() - start);
    if (line[indent] == '[') {
        // Searched from the right so that both brackets of "[[bin]]" are included: close is 6 and
        // the range is 0 to 7.
        size_t close = line.rfind(']');
        if (close != std::string_view::npos && close > indent) {
            auto relabelled = relabel(fresh, static_cast<int64_t>(indent),
                                      static_cast<int64_t>(close + 1), TokenKind::Type);
            replaceTail(toks, start, relabelled);
        }
        return end;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq <= indent) return end;
    std::string_view key = line.substr(indent, eq - indent);
    // A quoted key keeps its string tokens, and a "#" means the "=" may belong to a comment.
    if (key.find_first_of("\"'#") != std::string_view::npos) return end;
    // For "name = 1" the text before "=" is "name ", and only 0 to 4 becomes a property.
    while (!key.empty() && isSpaceOrTab(key.back()))
        key.remove_suffix(1);
    auto relabelled = relabel(fresh, static_cast<int64_t>(indent),
                              static_cast<int64_t>(indent + key.size()), TokenKind::Property);
    replaceTail(toks, start, relabelled);
    return end;
}

uint64_t HclLexer::Tokenize(std::string_view line, uint64_t state, std::vector<Token>& toks) const {
    if ((state & 0xFF) == kHeredoc) {
        appendTok(toks, static_cast<int64_t>(line.size()), TokenKind::String);
        // The state holds just the marker's hash, so the trimmed line is hashed and compared.
        // Trimming lets an indented marker close the heredoc; other lines keep the state as it is.
        return hclHash(platform::unicode::trimSpace(line)) == state >> 8 ? 0 : state;
    }
    size_t start = toks.size();
    uint64_t end = base_.Tokenize(line, state, toks);
    std::vector<Token> fresh(toks.begin() + static_cast<ptrdiff_t>(start), toks.end());
    for (Token& t : fresh) {
        auto e = static_cast<size_t>(t.End);
        // A keyword directly followed by "." is the first part of a reference.
        if (t.Kind == TokenKind::Keyword && e < line.size() && line[e] == '.') {
            t.Kind = TokenKind::Variable;
        }
    }
    replaceTail(toks, start, fresh);
    // The line ended inside an open construct, so a marker at its end cannot start a heredoc.
    if (end != 0) return end;

    size_t stop = line.size();
    while (stop > 0 && (isSpaceOrTab(line[stop - 1]) || line[stop - 1] == '\r'))
        --stop;
    size_t mark = stop;
    while (mark > 0 && isIdentByte(static_cast<unsigned char>(line[mark - 1])))
        --mark;
    if (mark == stop) return 0;
    // A marker starts with a letter or "_", which rules out a shift such as "1<<2".
    auto first = static_cast<unsigned char>(line[mark]);
    if (!isAsciiLetter(first) && first != '_') return 0;
    size_t lt;
    if (mark >= 3 && line.substr(mark - 3, 3) == "<<-") {
        lt = mark - 3;
    } else if (mark >= 2 && line.substr(mark - 2, 2) == "<<") {
        lt = mark - 2;
    } else {
        return 0;
    }
    std::span<const Token> current(toks.data() + start, toks.size() - start);
    // Inside a comment or a string the same characters have another kind and open nothing.
    if (kindAt(current, static_cast<int64_t>(lt)) != TokenKind::Operator) return 0;
    auto relabelled =
        relabel(current, static_cast<int64_t>(lt), static_cast<int64_t>(stop), TokenKind::String);
    replaceTail(toks, start, relabelled);
    // For "x = <<EOF" stop is 9, mark 6 and lt 4, so 4 to 9 becomes a string and "EOF" is hashed.
    // The hash is widened before the shift, or its top eight bits would be lost.
    return static_cast<uint64_t>(hclHash(line.substr(mark, stop - mark))) << 8 | kHeredoc;
}

uint32_t hclHash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        // The cast keeps bytes of 0x80 and above from being sign-extended into the upper bits; the
        // multiplication wraps at 32 bits as the hash requires.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace tolva::editor
