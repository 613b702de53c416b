/*
 * Drives TokenHighlighter with a small comment tokenizer whose state is 1 inside a block comment
 * and 0 outside. Its `seen` list records the lines it was given, so the tests can check how much
 * work was done as well as which states came out. Most tests highlight a text, apply an edit and
 * compare states, frontier, confirmed and dirty before and after the next Highlight. A manual
 * clock makes the budget tests exact, and the last tests cover the optional interfaces and the
 * choice made by newHighlighter.
 */
#include "editor/syntax/highlighter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/syntax/highlighter_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using namespace std::chrono_literals;
using testing::CommentTokenizer;
using testing::kForever;
using testing::snap;

// Lines "L0" .. "L<n-1>", joined by "\n", with `overrides` in place of some.
std::string numbered(int n, const std::vector<std::pair<int, std::string>>& overrides = {}) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("L" + std::to_string(i));
    // Each override index must be below n, since it is used without a check.
    for (const auto& [i, text] : overrides)
        lines[static_cast<size_t>(i)] = text;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// Applies one replacement to `h`, returning the new snapshot.
Snapshot replace(Highlighter& h, const Snapshot& old, int64_t start, int64_t end,
                 std::string_view with) {
    Snapshot now(old.Text().Replace(start, end, with), old.Version() + 1, LineEnds{}, nullptr);
    // A single replacement moves nothing above it, so the new range starts at the same offset and
    // ends after the inserted bytes.
    Change c{start, end, start, start + static_cast<int64_t>(with.size())};
    h.Edit(old, now, std::span<const Change>(&c, 1));
    return now;
}

TEST(TokenHighlighter, NewAnswersOnlyLineZeroExactly) {
    CommentTokenizer t;
    TokenHighlighter h(t, snap("/* a\nb */\nc"));
    std::vector<Token> buf;
    EXPECT_TRUE(h.Tokens(0, "/* a", buf));
    EXPECT_EQ(buf, (std::vector<Token>{{4, TokenKind::Comment}}));
    buf.clear();
    EXPECT_FALSE(h.Tokens(1, "b */", buf));  // from state 0: "*/" is plain text
    EXPECT_EQ(buf, (std::vector<Token>{{4, TokenKind::Text}}));
    buf.clear();
    // Lines outside the stored states are tokenized from state 0 and reported as inexact, and a
    // negative line is no exception.
    EXPECT_FALSE(h.Tokens(-1, "x", buf));
    EXPECT_FALSE(h.Tokens(7, "x", buf));

    EXPECT_TRUE(h.Highlight(100, kForever));  // beyond the last line: up to it
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 1, 0}));
    EXPECT_EQ(h.frontier(), 3);
    EXPECT_EQ(h.confirmed(), 3);
    buf.clear();
    EXPECT_TRUE(h.Tokens(1, "b */", buf));
    EXPECT_EQ(buf, (std::vector<Token>{{4, TokenKind::Comment}}));
    // Tokens appends to what the caller passed.
    EXPECT_TRUE(h.Tokens(2, "c", buf));
    EXPECT_EQ(buf.size(), 2u);
}

TEST(TokenHighlighter, BelowTheFrontierReturnsAtOnce) {
    CommentTokenizer t;
    TokenHighlighter h(t, snap(numbered(10)));
    EXPECT_TRUE(h.Highlight(5, kForever));
    EXPECT_EQ(h.frontier(), 6);
    EXPECT_EQ(t.seen.size(), 5u);  // lines 0..4 give the states of 1..5
    t.seen.clear();
    // The frontier is already past both lines, so the walk is not entered and a zero budget still
    // answers true.
    EXPECT_TRUE(h.Highlight(3, 0ns));
    EXPECT_TRUE(h.Highlight(5, 0ns));
    EXPECT_TRUE(t.seen.empty());
    EXPECT_EQ(h.frontier(), 6);
}

TEST(TokenHighlighter, BudgetIsCheckedEvery64LinesOr16KiB) {
    struct Case {
        int lineBytes;
        int64_t perCall;  // lines walked per call with a zero budget
    };
    // Short lines stop at 63 because the clock is read before the 64th. Four lines of 4095 bytes
    // make 16380, just under 16384, so a fifth is walked; four of 4096 reach the limit exactly. A
    // line of 10000 bytes is at the cap and still tokenized, and two of them are enough.
    for (Case c : {Case{2, 63}, Case{4095, 5}, Case{4096, 4}, Case{8192, 2}, Case{10000, 2}}) {
        SCOPED_TRACE(c.lineBytes);
        ManualClock clock;
        CommentTokenizer t(&clock);
        std::string line(static_cast<size_t>(c.lineBytes), 'x');
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += line + "\n";
        TokenHighlighter h(t, snap(text), clock);
        auto tokenized = static_cast<size_t>(c.perCall);
        EXPECT_FALSE(h.Highlight(300, 0ns));
        EXPECT_EQ(t.seen.size(), tokenized);
        EXPECT_EQ(h.frontier(), c.perCall + 1);
        EXPECT_EQ(h.confirmed(), h.frontier());
        // A call that ran out of time stopped before the line it read the clock at.
        EXPECT_EQ(h.states().size(), static_cast<size_t>(c.perCall + 1));
        // Each call makes the same progress again.
        EXPECT_FALSE(h.Highlight(300, 0ns));
        // The line and byte counts start at zero in each call, so the second call covers the same
        // distance as the first.
        EXPECT_EQ(h.frontier(), 2 * c.perCall + 1);
        EXPECT_EQ(t.seen.size(), 2 * tokenized);
    }
}

TEST(TokenHighlighter, BudgetLetsWorkRunUntilItIsSpent) {
    ManualClock clock;
    CommentTokenizer t(&clock);  // 1 µs a line
    TokenHighlighter h(t, snap(numbered(1000)), clock);
    // The readings show 63, 127, 191 and 255 µs. Only the last exceeds 200, which leaves 255 lines
    // tokenized.
    EXPECT_FALSE(h.Highlight(999, 200us));
    // The clock is read before lines 64, 128, 192 and 256 (1-based).
    EXPECT_EQ(t.seen.size(), 255u);
    EXPECT_TRUE(h.Highlight(999, kForever));
    EXPECT_EQ(h.frontier(), 1000);
    EXPECT_EQ(t.seen.size(), 999u);
}

TEST(TokenHighlighter, LongLinesAreNotTokenized) {
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        CommentTokenizer t;
        std::string longLine = "*/" + std::string(9998 + static_cast<size_t>(extra), 'x');
        TokenHighlighter h(t, snap("/*\n" + longLine + "\nafter\n"));
        EXPECT_TRUE(h.Highlight(3, kForever));
        // A line over the cap passes its start state through.
        EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 1, extra ? 1u : 0u, extra ? 1u : 0u}));
        std::vector<Token> buf;
        EXPECT_TRUE(h.Tokens(1, longLine, buf));
        EXPECT_EQ(buf.empty(), extra == 1);
        EXPECT_EQ(t.seen.size(), extra ? 2u : 4u);
    }
}

TEST(TokenHighlighter, LongLinesAmongShortOnesKeepNumbering) {
    CommentTokenizer t;
    // Each huge line is larger than a whole 64 KiB batch, so reading has to stop before it and
    // pick up after it without losing count of the lines.
    std::string huge(100000, 'y');
    std::string text = "/*\n" + huge + "\n*/\n" + huge + "\n/*";
    TokenHighlighter h(t, snap(text));
    EXPECT_TRUE(h.Highlight(4, kForever));
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 1, 1, 0, 0}));
    EXPECT_EQ(t.seen, (std::vector<std::string>{"/*", "*/"}));
}

TEST(TokenHighlighter, RestartLineStartsAtStateZero) {
    CommentTokenizer t;
    // Line 2 restarts although line 1 ends inside a comment.
    TokenHighlighter h(t, snap("a /*\nb\nc */ d /*\ne", {2}));
    EXPECT_TRUE(h.Highlight(3, kForever));
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 1, 0, 1}));
    std::vector<Token> buf;
    h.Tokens(2, "c */ d /*", buf);
    EXPECT_EQ(buf.front().Kind, TokenKind::Text);
}

TEST(TokenHighlighter, RestartLinesMoveWithTheText) {
    CommentTokenizer t;
    Snapshot old = snap("/*\nx\ny\nz", {2});
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(3, kForever));
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 1, 0, 0}));
    // A line break at the top moves the restart line down by one.
    Snapshot now = snap("\n/*\nx\ny\nz", {3});
    Change c{0, 0, 0, 1};
    h.Edit(old, now, std::span<const Change>(&c, 1));
    // Edit alone already gives the right states here: the inserted line gets a placeholder 0 and
    // the old states move down by one.
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 0, 1, 0, 0}));
    t.seen.clear();
    EXPECT_TRUE(h.Highlight(4, kForever));
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(t.seen.size(), 2u);  // then the old states are reused
}

TEST(TokenHighlighter, EditMovesStatesAndBookkeeping) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(40, {{5, "/*"}, {20, "*/"}}));
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(39, kForever));
    std::vector<uint64_t> before = h.states();
    ASSERT_EQ(h.confirmed(), 40);

    // Three line breaks typed into line 10.
    int64_t at = old.LineStart(10) + 1;
    Snapshot now = replace(h, old, at, at, "\n\n\n");
    EXPECT_LE(h.frontier(), 11);
    EXPECT_EQ(h.confirmed(), 43);
    EXPECT_GE(h.dirty(), 13);
    ASSERT_EQ(h.states().size(), 43u);
    for (size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(h.states()[i], before[i]) << i;
    for (size_t i = 11; i <= 13; ++i)
        EXPECT_EQ(h.states()[i], 0u) << i;
    for (size_t i = 11; i < 40; ++i)
        EXPECT_EQ(h.states()[i + 3], before[i]) << i;

    // The lines inside the comment get their state back, then the old states
    // are met again and reused.
    t.seen.clear();
    EXPECT_TRUE(h.Highlight(42, kForever));
    EXPECT_EQ(t.seen.size(), 4u);  // lines 10..13
    EXPECT_EQ(h.frontier(), 43);
    EXPECT_EQ(h.dirty(), -1);
    for (size_t i = 11; i <= 13; ++i)
        EXPECT_EQ(h.states()[i], 1u) << i;
}

TEST(TokenHighlighter, ChangesOfOneBatchCompareInTheirOwnNumbering) {
    CommentTokenizer t;
    Snapshot start = snap(numbered(200));
    TokenHighlighter h(t, start);
    ASSERT_TRUE(h.Highlight(199, kForever));
    // An edit not yet highlighted: line 100 opens a comment that never closes.
    Snapshot opened = replace(h, start, start.LineStart(100), start.LineStart(100), "/*\na\nb\n");
    ASSERT_EQ(h.dirty(), 103);

    // One batch: 20 lines removed above, then 50 added between them and the
    // opened comment, which moves to line 130 and its last line to 133.
    int64_t cut = opened.LineStart(10), cutEnd = opened.LineStart(30);
    int64_t at = opened.LineStart(90);
    std::string breaks(50, '\n');
    // The later replacement is applied first, so that the offsets of the earlier cut still fit the
    // text.
    rope::Text text = opened.Text().Replace(at, at, breaks).Replace(cut, cutEnd, "");
    Snapshot now(text, 2, LineEnds{}, nullptr);
    int64_t gone = cutEnd - cut;
    // Old offsets refer to `opened`, new ones to `now`; the second change therefore starts `gone`
    // bytes earlier in the new text.
    std::vector<Change> changes{{cut, cutEnd, cut, cut}, {at, at, at - gone, at - gone + 50}};
    h.Edit(opened, now, changes);
    EXPECT_EQ(h.dirty(), 133);
    EXPECT_EQ(h.confirmed(), 233);

    ASSERT_TRUE(h.Highlight(now.LineCount(), kForever));
    TokenHighlighter fresh(t, now);
    ASSERT_TRUE(fresh.Highlight(now.LineCount(), kForever));
    // A highlighter that never saw an edit is the reference: the incremental result must equal a
    // full pass.
    EXPECT_EQ(h.states(), fresh.states());
}

TEST(TokenHighlighter, DeletingTheLastLinesKeepsDirtyInTheText) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(30));
    TokenHighlighter h(t, old);
    Snapshot typed = replace(h, old, old.LineStart(29), old.LineStart(29), "q");
    EXPECT_EQ(h.dirty(), 29);
    replace(h, typed, typed.LineStart(20) - 1, typed.Len(), "");
    EXPECT_EQ(h.dirty(), 19);
    EXPECT_TRUE(h.Highlight(19, kForever));
    EXPECT_EQ(h.dirty(), -1);
}

TEST(TokenHighlighter, EditBeyondTheStatesLeavesThemAlone) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(40));
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(10, kForever));  // states for lines 0..10
    int64_t at = old.LineStart(30);
    replace(h, old, at, old.LineStart(32), "");
    EXPECT_EQ(h.states().size(), 11u);
    EXPECT_EQ(h.frontier(), 11);
    EXPECT_EQ(h.confirmed(), 11);
    EXPECT_EQ(h.dirty(), 30);
}

TEST(TokenHighlighter, TypingJumpsToConfirmedOpeningACommentDoesNot) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(500));
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(499, kForever));
    int64_t at = old.LineStart(100) + 1;

    t.seen.clear();
    Snapshot typed = replace(h, old, at, at, "q");
    EXPECT_TRUE(h.Highlight(120, kForever));
    EXPECT_EQ(t.seen, (std::vector<std::string>{"Lq100"}));
    EXPECT_EQ(h.frontier(), 500);

    t.seen.clear();
    replace(h, typed, at, at, "/*");
    EXPECT_TRUE(h.Highlight(499, kForever));
    EXPECT_EQ(t.seen.size(), 399u);  // every line to the end: states keep differing
    EXPECT_EQ(h.states().back(), 1u);
}

TEST(TokenHighlighter, DirtyClearsOnceTheFrontierPassesIt) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(40));
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(39, kForever));
    // A paste that ends inside an open comment: its own first lines compute
    // the state the placeholders hold, which must not end the walk early.
    int64_t at = old.LineStart(10) + 1;
    replace(h, old, at, at, "x\ny\n/*\nz");
    EXPECT_EQ(h.dirty(), 13);
    EXPECT_TRUE(h.Highlight(12, kForever));
    // Dirty is cleared only when it is strictly below the frontier, so 13 against 13 keeps it.
    EXPECT_EQ(h.frontier(), 13);  // just below dirty
    EXPECT_EQ(h.dirty(), 13);
    EXPECT_EQ(h.states()[12], 0u);
    EXPECT_TRUE(h.Highlight(13, kForever));
    EXPECT_EQ(h.frontier(), 14);  // just above dirty
    EXPECT_EQ(h.dirty(), -1);
    // The earlier calls set confirmed to where they stopped, so the stale zeros further down are
    // not reused and the open comment reaches the last line.
    EXPECT_TRUE(h.Highlight(42, kForever));
    EXPECT_EQ(h.states()[13], 1u);
    EXPECT_EQ(h.states().back(), 1u);
}

TEST(TokenHighlighter, HighlightCutsStatesToTheText) {
    CommentTokenizer t;
    Snapshot old = snap(numbered(20));
    TokenHighlighter h(t, old);
    ASSERT_TRUE(h.Highlight(19, kForever));
    // Everything but the first line removed.
    replace(h, old, 2, old.Len(), "");
    EXPECT_TRUE(h.Highlight(50, kForever));
    EXPECT_EQ(h.states(), (std::vector<uint64_t>{0}));
    EXPECT_EQ(h.frontier(), 1);
}

TEST(TokenHighlighter, OffersNoOptionalOperations) {
    CommentTokenizer t;
    TokenHighlighter h(t, snap("x"));
    // The queries go through the base pointer, the way the editor asks for these interfaces; null
    // makes it fall back on its own rules.
    Highlighter* base = &h;
    EXPECT_EQ(dynamic_cast<Folder*>(base), nullptr);
    EXPECT_EQ(dynamic_cast<Indenter*>(base), nullptr);
    EXPECT_EQ(dynamic_cast<SyntaxSelector*>(base), nullptr);
    EXPECT_EQ(dynamic_cast<BracketMatcher*>(base), nullptr);
}

TEST(NewHighlighter, FactoryTokenizerOrNone) {
    Language plain;
    EXPECT_EQ(newHighlighter(plain, snap("x"), {}), nullptr);

    CommentTokenizer t;
    Language tokenized;
    tokenized.Tokenizer = &t;
    auto h = newHighlighter(tokenized, snap("x"), {});
    auto* th = dynamic_cast<TokenHighlighter*>(h.get());
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(th->states(), (std::vector<uint64_t>{0}));
    EXPECT_EQ(th->frontier(), 1);
    EXPECT_EQ(th->confirmed(), 1);
    EXPECT_EQ(th->dirty(), -1);

    int woken = 0;
    Snapshot made;
    // The copy has both a tokenizer and a factory, which shows that the factory takes precedence.
    Language own = tokenized;
    own.Highlighter = [&](const Snapshot& s, std::function<void()> wake) {
        made = s;
        // Calling `wake` inside the factory proves that the caller's callback was passed through,
        // and `made` captures the text that was handed over.
        wake();
        return std::make_unique<TokenHighlighter>(t, s);
    };
    auto mine = newHighlighter(own, snap("abc"), [&] { ++woken; });
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(made.String(), "abc");
    EXPECT_EQ(woken, 1);
}

}  // namespace
}  // namespace tolva::editor
