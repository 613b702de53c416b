/*
 * Tells whether a position is in a comment by tokenizing its line from a cached start state.
 * `inCommentAt` asks `stateAt`, which starts the cache over when the language differs, repairs it
 * when the snapshot's version differs, and then lets `propagateLineStates` append entries up to
 * the asked line. The list may therefore end before the document does, and its last entry is where
 * the next walk goes on.
 */
#include "app/services/completion/lex_cache.h"

#include <algorithm>
#include <string>

#include "app/services/completion/text_compare.h"

namespace tolva::app::completion {
namespace {

// A line at most this far below the change is reached by tokenizing from there; beyond it the old
// tail is looked for.
constexpr int64_t kShiftDistance = 64;
constexpr int64_t kBatch = 256;

int64_t breaks(const rope::Text& t) {
    return t.LineCount() - 1;
}

uint64_t tokenizeLine(const editor::Tokenizer& tok, std::string_view line, uint64_t state,
                      std::vector<editor::Token>& toks) {
    if (int64_t(line.size()) > kMaxLexLine) return state;
    toks.clear();
    return tok.Tokenize(line, state, toks);
}

// Keeps the head before the first change and shifts the unchanged tail;
// returns whether entry `line` is valid afterwards. The cache holds the new
// snapshot on return.
bool repair(LexCache& c, const editor::Snapshot& snap, const editor::Tokenizer& tok, int64_t line) {
    const rope::Text old = c.snap.Text();
    const rope::Text& now = snap.Text();
    const auto n = int64_t(c.states.size());
    const int64_t limit = now.LineStart(std::min(n - 1, line));
    const int64_t p = commonPrefix(old, now, limit);
    int64_t i = now.LineOf(p);
    c.snap = snap;
    // The change lies at or below the last entry's line, so the entries still hold; false makes
    // the caller append from there.
    if (i + 1 >= n) return false;
    if (line - i > kShiftDistance) {
        const int64_t s = commonSuffix(old, now, p);
        const int64_t e = now.LineOf(now.Len() - s);
        const int64_t h = e + 1;
        int64_t l = h + (breaks(old) - breaks(now));
        if (line >= h && l < n) {
            l = std::max<int64_t>(l, 0);
            std::vector<uint64_t> tail(c.states.begin() + l, c.states.end());
            // The zeros are placeholders: the walk below overwrites the entries up to `h` − 1
            // before agreement may stop it.
            c.states.resize(std::size_t(h), 0);
            c.states.insert(c.states.end(), tail.begin(), tail.end());
            uint64_t state = c.states[std::size_t(i)];
            std::vector<editor::Token> toks;
            bool agreed = false;
            while (i < line && !agreed) {
                const int64_t batch =
                    i < e + 5 ? std::clamp<int64_t>(e - i + 3, 2, kBatch) : kBatch;
                const int64_t stop = std::min(i + batch, line);
                now.EachLine(i, stop, [&](int64_t at, int64_t, std::string_view text) {
                    state = tokenizeLine(tok, text, state, toks);
                    const auto next = std::size_t(at + 1);
                    // From `h` on the text is the old one, so an equal state here makes the
                    // shifted entries after it right too.
                    if (at + 1 >= h && next < c.states.size() && c.states[next] == state) {
                        agreed = true;
                        return false;
                    }
                    if (next < c.states.size())
                        c.states[next] = state;
                    else
                        c.states.push_back(state);
                    return true;
                });
                i = stop;
            }
            // Without agreement by `line`, the shifted entries below it are unproven and go.
            if (!agreed) c.states.resize(std::size_t(line) + 1);
            return line < int64_t(c.states.size());
        }
    }
    c.states.resize(std::size_t(i) + 1);
    return false;
}

}  // namespace

uint64_t propagateLineStates(std::vector<uint64_t>& states, const editor::Tokenizer& tok,
                             int64_t from, int64_t to, bool store, const editor::Snapshot& snap) {
    uint64_t state = from >= 0 && from < int64_t(states.size()) ? states[std::size_t(from)] : 0;
    std::vector<editor::Token> toks;
    snap.Text().EachLine(from, to, [&](int64_t, int64_t, std::string_view text) {
        state = tokenizeLine(tok, text, state, toks);
        if (store) states.push_back(state);
        return true;
    });
    return state;
}

uint64_t stateAt(LexCache* cache, const editor::Snapshot& snap, const editor::Language& lang,
                 int64_t line) {
    if (line < 1) return 0;
    const editor::Tokenizer& tok = *lang.Tokenizer;
    line = std::min(line, snap.LineCount() - 1);
    if (!cache) {
        std::vector<uint64_t> none;
        return propagateLineStates(none, tok, 0, line, false, snap);
    }
    LexCache& c = *cache;
    if (c.lang != &lang || c.states.empty()) {
        c.lang = &lang;
        c.snap = snap;
        c.states.assign(1, 0);
    } else if (c.snap.Version() != snap.Version()) {
        // False is no failure: the entries left are valid, and the walk below adds those missing
        // up to `line`.
        if (repair(c, snap, tok, line)) return c.states[std::size_t(line)];
    }
    if (int64_t(c.states.size()) <= line) {
        const auto last = int64_t(c.states.size()) - 1;
        propagateLineStates(c.states, tok, last, line, true, snap);
    }
    return c.states[std::size_t(line)];
}

bool inCommentAt(editor::Buffer& buf, editor::Pos p, LexCache& cache) {
    const editor::Language* lang = buf.Language();
    if (!lang || !lang->Tokenizer) return false;
    const editor::Snapshot snap = buf.Snapshot();
    if (p.Line < 0 || p.Line > snap.LineCount() - 1) return false;
    const uint64_t s = stateAt(&cache, snap, *lang, p.Line);
    if (p.Col == 0 && s == 0) return false;
    std::string text = snap.Line(p.Line);
    const int64_t n = std::clamp<int64_t>(p.Col, 0, int64_t(text.size()));
    if (n > kMaxLexLine) return false;
    text.resize(std::size_t(n));
    // The text after the caret is cut off and a space put in its place, so a caret at the very end
    // of a comment counts: "// note" at column 2 gives "// ", whose comment token ends at 3 = n +
    // 1.
    text.push_back(' ');
    std::vector<editor::Token> toks;
    lang->Tokenizer->Tokenize(text, s, toks);
    return !toks.empty() && toks.back().End >= n + 1 &&
           toks.back().Kind == editor::TokenKind::Comment;
}

}  // namespace tolva::app::completion
