/*
 * Splits a line into host text and delimited tags and passes each stretch to the matching
 * tokenizer. Tokenize alternates between two steps: outside a tag it looks for the next opener and
 * runs the host up to it, and inside one it looks for the closer and runs the code up to that. The
 * host's state is set aside while a tag is open and picked up after it, so host constructs carry
 * on across tags. At the end of the line both states and the tag are packed into one number for
 * the next line.
 */
#include "editor/syntax/template_lexer.h"

namespace tolva::editor {

namespace {

constexpr uint64_t kCodeMask = (uint64_t{1} << 40) - 1;
// No tag index can reach this value, as a state has room for three tags.
constexpr uint64_t kNoTag = ~uint64_t{0};

size_t emit(std::vector<Token>& toks, size_t end, TokenKind kind) {
    appendTok(toks, static_cast<int64_t>(end), kind);
    return end;
}

}  // namespace

uint64_t runSegment(const Tokenizer* t, std::string_view line, size_t from, size_t to,
                    uint64_t state, std::vector<Token>& toks) {
    if (from >= to) return state;
    if (t == nullptr) {
        emit(toks, to, TokenKind::Text);
        return state;
    }
    // The tokenizer sees just its own piece and counts from 0, so its ends are shifted back: with
    // `from` 4, an end of 2 becomes 6.
    std::vector<Token> inner;
    uint64_t end = t->Tokenize(line.substr(from, to - from), state, inner);
    for (const Token& tok : inner) {
        appendTok(toks, tok.End + static_cast<int64_t>(from), tok.Kind);
    }
    return end;
}

TemplateLexer::Opener TemplateLexer::opener(std::string_view line, size_t from) const {
    if (tags.empty()) return {line.size(), 0};
    char first = tags[0].open[0];
    size_t q = from;
    while (true) {
        q = line.find(first, q);
        if (q == std::string_view::npos) return {line.size(), 0};
        // The escape is tested before the tags because it may begin with an opener, as `<%%` does
        // with `<%`.
        if (!escape.empty() && line.substr(q).starts_with(escape)) {
            q += escape.size();
            continue;
        }
        for (size_t i = 0; i < tags.size(); ++i) {
            if (line.substr(q).starts_with(tags[i].open)) return {q, i};
        }
        ++q;
    }
}

uint64_t TemplateLexer::Tokenize(std::string_view line, uint64_t state,
                                 std::vector<Token>& toks) const {
    uint64_t tag = kNoTag;
    uint64_t host = state;
    uint64_t code = 0;
    // The top two bits hold the tag index plus one, so 0 is left to mean outside a tag.
    if (uint64_t t = state >> 62; t != 0) {
        if (t - 1 < tags.size()) {
            tag = t - 1;
            host = (state >> 40) & 0xFFFF;
            code = state & kCodeMask;
        } else {
            host = 0;  // names a tag this template does not have
        }
    }
    size_t n = line.size();
    size_t p = 0;
    while (p < n) {
        if (tag == kNoTag) {
            Opener o = opener(line, p);
            host = runSegment(this->host, line, p, o.at, host, toks);
            if (o.at == n) break;
            const TemplateTag& t = tags[o.tag];
            p = o.at + t.open.size();
            if (t.comment) {
                emit(toks, p, TokenKind::Comment);
            } else {
                // At most one mark byte joins the opener, such as the `=` of `<%=`.
                if (p < n && marks.find(line[p]) != std::string::npos) ++p;
                emit(toks, p, TokenKind::Meta);
            }
            tag = o.tag;
            code = 0;
            continue;
        }
        const TemplateTag& t = tags[tag];
        // The closer is searched for in the raw line before the code is tokenized, so one inside a
        // string of the code ends the tag too.
        size_t close = line.find(t.close, p);
        bool found = close != std::string_view::npos;
        size_t f = found ? close : n;
        size_t after = found ? f + t.close.size() : n;
        if (t.comment) {
            emit(toks, after, TokenKind::Comment);
        } else {
            size_t g = f;
            // The check against `p` keeps a byte already taken as a mark from being taken again as
            // a trim: in `{{-}}` both `p` and `f` are 3.
            if (found && f > p && trims.find(line[f - 1]) != std::string::npos) --g;
            code = runSegment(this->code, line, p, g, code, toks);
            if (found) emit(toks, after, TokenKind::Meta);
        }
        // The tag stays set, so the packed state below carries it to the next line.
        if (!found) break;
        tag = kNoTag;
        p = after;
        code = 0;
    }
    if (tag == kNoTag) return host;
    return (host & 0xFFFF) << 40 | (tag + 1) << 62 | (code & kCodeMask);
}

}  // namespace tolva::editor
