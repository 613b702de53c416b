/*
 * Checks matching, enclosing pairs, token lookups, scan limits and the cache on short texts whose
 * offsets are worked out by hand, and then compares the scans with plain stack walks over random
 * texts. editorWith builds the editor from a string; a language is named where strings and
 * comments matter. The helpers `matched` and `enclosing` turn results into offset pairs, so that
 * an expectation is two numbers or nullopt.
 */
#include "editor/edit/brackets.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/assist_testing.h"
#include "editor/syntax/highlighter_testing.h"

namespace tolva::editor {
namespace {

using testing::editorWith;

// The pair always reads opener first, whichever of the two brackets `at` points to.
std::optional<std::pair<int64_t, int64_t>> matched(Editor& e, int64_t at) {
    auto m = matchBracket(e, at);
    if (!m) return std::nullopt;
    return std::pair{m->open, m->close};
}

// Asks bracketsAround, not the cached enclosingBrackets, so each question is worked out anew. The
// width checks hold for the editor's own rule; a highlighter that answers with wider ranges would
// fail them.
std::optional<std::pair<int64_t, int64_t>> enclosing(Editor& e, int64_t start, int64_t end) {
    auto m = bracketsAround(e, start, end);
    if (!m) return std::nullopt;
    EXPECT_EQ(m->Open.End, m->Open.Start + 1);
    EXPECT_EQ(m->Close.End, m->Close.Start + 1);
    return std::pair{m->Open.Start, m->Close.Start};
}

using Pair = std::optional<std::pair<int64_t, int64_t>>;

TEST(Brackets, PlainTextMatchesAndEncloses) {
    Editor e = editorWith("(a[b]c)");
    EXPECT_EQ(matched(e, 0), Pair({0, 6}));
    EXPECT_EQ(matched(e, 6), Pair({0, 6}));
    EXPECT_EQ(matched(e, 4), Pair({2, 4}));
    // Offset 1 is a letter, 7 is the text's length and -1 lies before the text; none of them has a
    // bracket to match.
    EXPECT_EQ(matched(e, 1), std::nullopt);
    EXPECT_EQ(matched(e, 7), std::nullopt);
    EXPECT_EQ(matched(e, -1), std::nullopt);
    auto around = enclosingBrackets(e, 3);
    ASSERT_TRUE(around);
    EXPECT_EQ(*around, (BracketRanges{{2, 3}, {4, 5}}));
}

// A caret touches the byte before it and the byte after it. In "(ab)(c)" at 4, the closer's pair 0
// to 3 spans three and the opener's pair 4 to 6 spans two, so the opener's wins. In the last case
// the caret touches no bracket: going left, the ")" at 3 is balanced by the "(" at 1, which leaves
// the "(" at 0.
TEST(Brackets, CaretNextToBracketsPicksTheShorterPair) {
    struct Case {
        const char* text;
        int64_t at;
        Pair want;
    };
    const Case cases[] = {
        {"(ab)(c)", 4, Pair({4, 6})},  // the opener's pair is shorter
        {"(a)(bc)", 3, Pair({0, 2})},  // the closer's pair is shorter
        {"(a)(b)", 3, Pair({0, 2})},   // equal: the closer's pair
        {"x(a)", 4, Pair({1, 3})},     // right after a closer at the end
        {"(x)", 0, Pair({0, 2})},      // on an opener at the start
        {"([x)", 2, Pair({0, 3})},     // an unclosed "[" is passed by
        {"(a) b", 5, std::nullopt},    // outside every pair
        {"((a) b (c))", 5, Pair({0, 10})},
    };
    for (const Case& c : cases) {
        Editor e = editorWith(c.text);
        EXPECT_EQ(enclosing(e, c.at, c.at), c.want) << c.text << " at " << c.at;
    }
}

TEST(Brackets, SelectionInsideAPair) {
    Editor e = editorWith("f(a, [b, c], d)");
    EXPECT_EQ(enclosing(e, 6, 10), Pair({5, 10}));  // "b, c" inside the square brackets
    EXPECT_EQ(enclosing(e, 5, 11), Pair({5, 10}));  // the square pair itself, by its opener
    // The search starts left of the selection, so the "[" at 5 is never considered, and the
    // forward scan for ")" passes over the square pair.
    EXPECT_EQ(enclosing(e, 3, 12), Pair({1, 14}));  // across the square pair
}

TEST(Brackets, StringsAndCommentsAreSkipped) {
    Editor e = editorWith("f(\"(\", g(')'), x) // (\n", "Go");
    EXPECT_EQ(matched(e, 1), Pair({1, 16}));
    EXPECT_EQ(matched(e, 16), Pair({1, 16}));
    // The ")" at 10 is quoted. Were it counted, this pair would end there and not at 12.
    EXPECT_EQ(matched(e, 8), Pair({8, 12}));
    EXPECT_EQ(enclosing(e, 15, 15), Pair({1, 16}));
    // An opener inside a comment is no bracket to the caret after it.
    EXPECT_EQ(enclosing(e, 22, 22), std::nullopt);
    // tokenAt looks one character back: 4 asks about the quoted "(" at 3, and 2 below about the
    // real one at 1.
    EXPECT_EQ(tokenAt(e, 4), TokenKind::String);
    EXPECT_FALSE(notCode(tokenAt(e, 2)));
}

TEST(Brackets, BlockCommentsAcrossLinesCountOnceHighlighted) {
    Editor e = editorWith("f(\n/*\n)\n*/\n)", "Go");
    // Before highlighting, the comment's inner line looks like code.
    EXPECT_EQ(matched(e, 1), Pair({1, 6}));
    Highlighter* hl = takeHighlighter(e);
    ASSERT_NE(hl, nullptr);
    hl->Highlight(10, testing::kForever);
    EXPECT_EQ(matched(e, 1), Pair({1, 11}));
    EXPECT_EQ(matched(e, 11), Pair({1, 11}));
}

TEST(Brackets, LineTokensSkipPlainLines) {
    Editor e = editorWith("a(b)\nx = \"s\"\n", "Go");
    takeHighlighter(e);
    // The line has brackets but none of the bytes that could start a string or comment, so it is
    // not tokenized.
    EXPECT_TRUE(lineTokens(e, 0, "a(b)").empty());
    EXPECT_FALSE(lineTokens(e, 1, "x = \"s\"").empty());
    // Quotes would call for tokens, but the line is over the highlighter's byte limit.
    EXPECT_TRUE(lineTokens(e, 0, std::string(10001, '"')).empty());
    Editor plain = editorWith("x = \"s\"");
    // Without a language there is no highlighter to ask, so even a quoted string gives no tokens.
    EXPECT_TRUE(lineTokens(plain, 0, "x = \"s\"").empty());
}

TEST(Brackets, MismatchedClosersDoNotStopTheBackwardSearch) {
    Editor e = editorWith("{[(]x}");
    auto o = unmatchedOpener(e, 4, "([{", ")]}");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->offset, 0);
    // The index of "{" in the openers passed in.
    EXPECT_EQ(o->pair, 2u);
    Editor wider = editorWith("{[(]x y}");
    EXPECT_EQ(enclosing(wider, 5, 5), Pair({0, 7}));
    EXPECT_EQ(unmatchedOpener(e, -1, "(", ")"), std::nullopt);
    // Sets of unequal length: an opener without a closer is no opener.
    auto short_ = unmatchedOpener(e, 4, "([{", ")]");
    // Index 2 has no closer here, so "{" is ignored. The "]" at 3 is still balanced by "[", and
    // nothing is left to find.
    EXPECT_EQ(short_, std::nullopt);
}

// Put after a one-line text, this makes the text that follows start on line n, counting from 0.
std::string lines(int64_t n) {
    return std::string(static_cast<size_t>(n), '\n');
}

TEST(Brackets, ScanWindowInLines) {
    {
        Editor e = editorWith("(" + lines(999) + ")");  // closer on line 999
        EXPECT_TRUE(matched(e, 0));
    }
    {
        Editor e = editorWith("(" + lines(1000) + ")");  // closer on line 1000
        EXPECT_FALSE(matched(e, 0));
    }
    {
        // Backward from line 1000 down to line 0: 1001 lines.
        Editor e = editorWith("(" + lines(1000) + "x)");
        EXPECT_EQ(matched(e, 1002), Pair({0, 1002}));
    }
    {
        Editor e = editorWith("(" + lines(1001) + "x)");
        EXPECT_FALSE(matched(e, 1003));
    }
}

TEST(Brackets, ScanWindowInBytes) {
    const std::string longLine(70000, 'x');
    {
        // The line holding the byte 65,536 ahead is still scanned.
        Editor e = editorWith("(\n" + longLine + ")");
        EXPECT_TRUE(matched(e, 0));
    }
    {
        Editor e = editorWith("(\n" + longLine + "\n)");
        EXPECT_FALSE(matched(e, 0));
    }
    {
        Editor e = editorWith("(" + longLine + "\nx)");
        EXPECT_EQ(matched(e, 70003), Pair({0, 70003}));
    }
    {
        Editor e = editorWith("(\n" + longLine + "\nx)");
        EXPECT_FALSE(matched(e, 70004));
        EXPECT_FALSE(unmatchedOpener(e, 70003, "(", ")"));
    }
}

TEST(Brackets, LanguagePairsDecide) {
    Language angles;
    angles.Name = "Angles";
    angles.Brackets = {{"<", ">", {}}, {"begin", "end", {}}};
    Editor e = editorWith("(<a>)");
    e.view.buf->SetLanguage(&angles);
    EXPECT_EQ(bracketPairs(e).openers, "");
    // Both pairs of the language are left out, "<" by rule and "begin" by length. The defaults
    // apply only without a language, so not even "(" matches.
    EXPECT_FALSE(matched(e, 0));
    EXPECT_FALSE(matched(e, 1));

    Language squares;
    squares.Name = "Squares";
    squares.Brackets = {{"<", ">", {}}, {"[", "]", {}}, {"((", "))", {}}};
    e.view.buf->SetLanguage(&squares);
    EXPECT_EQ(bracketPairs(e).openers, "[");
    EXPECT_EQ(bracketPairs(e).closers, "]");
}

TEST(Brackets, EnclosingAnswersAreCachedPerVersionAndOffset) {
    Editor e = editorWith("(a)(b)");
    ASSERT_TRUE(enclosingBrackets(e, 1));
    EXPECT_TRUE(e.brackets.valid);
    EXPECT_EQ(e.brackets.at, 1);
    // A cached answer is returned as it stands.
    e.brackets.open = {4, 5};
    // The altered range comes back, which shows that no new search ran. Asking at 4 next misses
    // the cache because the offset differs.
    EXPECT_EQ(enclosingBrackets(e, 1)->Open, (Range{4, 5}));
    EXPECT_EQ(enclosingBrackets(e, 4)->Open, (Range{3, 4}));
    e.sels = {testing::caret(0)};
    // The insertion changes the text version. The next question uses offset 4 again, so it is the
    // version that makes the cached answer stale.
    e.insert("x");
    // "x(a)(b)": right after a closer and on an opener, the closer's pair.
    EXPECT_EQ(enclosingBrackets(e, 4)->Open, (Range{1, 2}));
    EXPECT_EQ(e.brackets.version, e.view.version);
    e.resetForBuffer();
    EXPECT_FALSE(e.brackets.valid);
}

// A highlighter that also matches brackets. Its two-byte ranges at fixed distances from the start
// cannot come from the editor's rule, so a test can tell which of the two answered.
class FixedMatcher final : public Highlighter, public BracketMatcher {
public:
    void Edit(const Snapshot&, const Snapshot&, std::span<const Change>) override {}
    bool Highlight(int64_t, Clock::Duration) override { return true; }
    bool Tokens(int64_t, std::string_view, std::vector<Token>&) override { return true; }
    std::optional<BracketRanges> EnclosingBrackets(int64_t start, int64_t) override {
        return BracketRanges{{start, start + 2}, {start + 3, start + 5}};
    }
};

TEST(Brackets, HighlighterMatcherAnswersFirst) {
    Language own;
    own.Name = "Own";
    own.Brackets = {{"(", ")", {}}};
    own.Highlighter = [](const Snapshot&, std::function<void()>) {
        return std::make_unique<FixedMatcher>();
    };
    Editor e = editorWith("(a)");
    const int gen = e.view.highlighterGen;
    e.view.buf->SetLanguage(&own);
    // The view picks up the new language's highlighter during this call, through takeHighlighter,
    // which is why the generation is compared only afterwards.
    EXPECT_EQ(bracketsAround(e, 1, 1), (BracketRanges{{1, 3}, {4, 6}}));
    EXPECT_GT(e.view.highlighterGen, gen);
    // The editor's own rule still answers for the pair itself.
    EXPECT_EQ(enclosingBracketsOf(e, 1, 1)->open, 0);
}

// Plain stack walks over the bytes, for random texts far inside the scan
// windows.
std::optional<int64_t> modelPartner(const std::string& s, int64_t at) {
    const std::string_view openers = "([{", closers = ")]}";
    const char b = s[static_cast<size_t>(at)];
    const size_t open = openers.find(b), close = closers.find(b);
    if (open == std::string_view::npos && close == std::string_view::npos) return std::nullopt;
    const int dir = open != std::string_view::npos ? 1 : -1;
    const char other = dir > 0 ? closers[open] : openers[close];
    int depth = 0;
    for (int64_t i = at + dir; i >= 0 && i < std::ssize(s); i += dir) {
        const char c = s[static_cast<size_t>(i)];
        // The old depth is what gets compared: an `other` byte at depth 0 ends the walk, and any
        // other one closes a nested bracket.
        if (c == b) {
            depth++;
        } else if (c == other && depth-- == 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int64_t> modelUnmatched(const std::string& s, int64_t at) {
    const std::string_view openers = "([{", closers = ")]}";
    std::vector<char> stack;
    for (int64_t i = std::min<int64_t>(at, std::ssize(s) - 1); i >= 0; i--) {
        const char c = s[static_cast<size_t>(i)];
        if (closers.find(c) != std::string_view::npos) {
            stack.push_back(c);
        } else if (size_t o = openers.find(c); o != std::string_view::npos) {
            if (stack.empty()) return i;
            // An opener that does not fit the top closer changes nothing, the same rule as in
            // unmatchedOpener.
            if (stack.back() == closers[o]) stack.pop_back();
        }
    }
    return std::nullopt;
}

TEST(Brackets, RandomTextsAgreeWithAStackWalk) {
    for (uint64_t seed : tolva::testing::seeds(150, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // The line break makes the walks cross lines and "x" gives bytes that are no brackets. No
        // language is set, so every bracket counts as code, which the models rely on.
        const std::string alphabet = "()[]{}x\n";
        for (int round = 0; round < 60; round++) {
            std::string s;
            const int n = std::uniform_int_distribution<int>(1, 40)(rng);
            for (int i = 0; i < n; i++) {
                s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            }
            Editor e = editorWith(s);
            for (int64_t at = 0; at < std::ssize(s); at++) {
                auto m = matchBracket(e, at);
                auto want = modelPartner(s, at);
                ASSERT_EQ(m.has_value(), want.has_value()) << s << " at " << at;
                if (m) {
                    // One side of the match is the offset itself, so the other side is the partner
                    // to compare.
                    ASSERT_EQ(m->open == at ? m->close : m->open, *want) << s << " at " << at;
                }
                auto u = unmatchedOpener(e, at, "([{", ")]}");
                auto wantU = modelUnmatched(s, at);
                ASSERT_EQ(u.has_value(), wantU.has_value()) << s << " at " << at;
                if (u) {
                    ASSERT_EQ(u->offset, *wantU) << s << " at " << at;
                }
            }
        }
    }
}

TEST(Brackets, BracketBytes) {
    const BracketBytes b("([<", ")]");
    EXPECT_TRUE(b.anyIn("ab(c"));
    EXPECT_TRUE(b.anyIn("]"));
    EXPECT_FALSE(b.anyIn("abc"));
    EXPECT_FALSE(b.anyIn(""));
    EXPECT_EQ(b.opens('['), 1u);
    // An opener without a closer at its index opens nothing.
    EXPECT_EQ(b.opens('<'), std::nullopt);
    EXPECT_FALSE(b.anyIn("<"));
    EXPECT_TRUE(b.closes(')'));
    EXPECT_FALSE(b.closes('('));
    // Bytes past ASCII are never brackets.
    EXPECT_FALSE(b.anyIn("\xe2\x80\x9c"));
}

}  // namespace
}  // namespace tolva::editor
