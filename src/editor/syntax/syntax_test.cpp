/*
 * Checks that a buffer hands out one shared highlighter, brings it up to date through its change
 * log, and replaces it when the language or restart lines change or the log falls short. The
 * fixture tests use a small comment tokenizer whose states are easy to predict. The model tests at
 * the end make random edits with partial highlighting between them, then compare the states with
 * those of a new highlighter run once over the final text.
 */
#include "editor/syntax/syntax.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/document/buffer.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/highlighter_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using testing::CommentTokenizer;
using testing::kForever;

// Gives the tests access to states(), frontier() and dirty(). The result is null for a null
// pointer or another kind of highlighter, so callers assert on it first where that matters.
TokenHighlighter* tokens(const std::shared_ptr<Highlighter>& h) {
    return dynamic_cast<TokenHighlighter*>(h.get());
}

// An insertion is an edit that replaces the empty range at `at`.
void insert(Buffer& b, int64_t at, std::string s) {
    b.Edit(std::vector<Edit>{{at, at, std::move(s)}});
}

struct Wakes final : Waker {
    void invalidate() override { ++count; }
    int count = 0;
};

// The language points at the fixture's tokenizer, so both are members and outlive the buffers,
// which are locals of the tests.
class BufferHighlighter : public ::testing::Test {
protected:
    BufferHighlighter() { lang.Tokenizer = &tok; }
    CommentTokenizer tok;
    Language lang;
};

// Null is expected both with no language set and with a language that has neither a tokenizer nor
// a factory.
TEST_F(BufferHighlighter, NoneWithoutATokenizingLanguage) {
    auto b = NewBuffer("x");
    EXPECT_EQ(b->highlighter(), nullptr);
    Language bare;
    b->SetLanguage(&bare);
    EXPECT_EQ(b->highlighter(), nullptr);
    b->SetLanguage(&lang);
    EXPECT_NE(b->highlighter(), nullptr);
}

TEST_F(BufferHighlighter, SharedAndCaughtUpThroughTheLog) {
    auto b = NewBuffer("a\nb\nc\nd");
    b->SetLanguage(&lang);
    auto h = b->highlighter();
    ASSERT_NE(tokens(h), nullptr);
    EXPECT_EQ(b->highlighter(), h);
    ASSERT_TRUE(h->Highlight(3, kForever));
    // Entry i is the state that line i starts from, not the one it ends in.
    EXPECT_EQ(tokens(h)->states(), (std::vector<uint64_t>{0, 0, 0, 0}));

    insert(*b, 2, "/*");  // line 1 opens a comment
    insert(*b, 0, "\n");
    EXPECT_EQ(b->highlighter(), h);
    EXPECT_EQ(tokens(h)->text().Version(), b->Version());
    // The edits moved the frontier back from the end, so the lines after it need another Highlight
    // call before their states can be relied on.
    EXPECT_EQ(tokens(h)->frontier(), 1);
    ASSERT_TRUE(h->Highlight(4, kForever));
    EXPECT_EQ(tokens(h)->states(), (std::vector<uint64_t>{0, 0, 0, 1, 1}));
    std::vector<Token> buf;
    EXPECT_TRUE(h->Tokens(4, "d", buf));
    // A token holds its end offset, so 1 covers the whole of `d`.
    EXPECT_EQ(buf, (std::vector<Token>{{1, TokenKind::Comment}}));
}

TEST_F(BufferHighlighter, RebuiltWhenTheLogNoLongerReachesBack) {
    auto b = NewBuffer("x");
    b->SetLanguage(&lang);
    auto h = b->highlighter();
    // Enough separate edits to push the first version out of the change log.
    for (int i = 0; i < 300; ++i)
        insert(*b, 0, "/*\n");
    auto fresh = b->highlighter();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, h);
    EXPECT_EQ(tokens(fresh)->text().Version(), b->Version());
    EXPECT_EQ(tokens(fresh)->states().size(), 1u);
    EXPECT_EQ(b->highlighter(), fresh);
}

TEST_F(BufferHighlighter, RestartLinesAndLanguageChangesDropIt) {
    auto b = NewBuffer("/*\nb\nc\nd");
    b->SetLanguage(&lang);
    auto h = b->highlighter();
    b->setRestarts({2, 2, 3});
    auto after = b->highlighter();
    EXPECT_NE(after, h);
    ASSERT_TRUE(after->Highlight(3, kForever));
    EXPECT_EQ(tokens(after)->states(), (std::vector<uint64_t>{0, 1, 0, 0}));

    // Setting the same language again still leads to a new highlighter.
    b->SetLanguage(&lang);
    EXPECT_NE(b->highlighter(), after);

    CommentTokenizer other;
    Language second;
    second.Tokenizer = &other;
    auto before = b->highlighter();
    b->SetLanguage(&second);
    EXPECT_NE(b->highlighter(), before);
}

TEST_F(BufferHighlighter, FactoryWakesTheViewsWhileTheBufferLives) {
    std::function<void()> wake;
    Language own;
    // The factory hands its wake-up to the test, which can then call it both before and after the
    // buffer is gone.
    own.Highlighter = [&](const Snapshot& s, std::function<void()> w) {
        wake = std::move(w);
        return std::make_unique<TokenHighlighter>(tok, s);
    };
    auto b = NewBuffer("x");
    auto view = std::make_shared<Wakes>();
    b->watch(view);
    b->SetLanguage(&own);
    auto h = b->highlighter();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wake);
    wake();
    EXPECT_EQ(view->count, 1);
    // `h` is still held here, so this also shows that a living highlighter does not keep its
    // buffer alive.
    b.reset();
    wake();  // the buffer is gone: nothing to wake, nothing touched
    EXPECT_EQ(view->count, 1);
}

// Random text of comment openers and closers, words and line breaks.
std::string randomPiece(std::mt19937& rng) {
    // The line break is listed twice to make it twice as likely as any other piece.
    static const char* const pieces[] = {"/*", "*/", "x", "\n", "\n", "\"", "`", "//", " ", "ab"};
    std::string out;
    int n = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int i = 0; i < n; ++i)
        out += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
    return out;
}

// After random edits, each followed by some highlighting, a highlight to the
// end gives the states of a fresh highlight of the final text.
void checkAgainstFreshHighlight(const Tokenizer& t, unsigned seed) {
    TOLVA_SEED_TRACE(seed);
    std::mt19937 rng(seed);
    ManualClock clock;
    Language lang;
    lang.Tokenizer = &t;
    std::string start;
    // Each round adds at least one line break, so there are more than 60 lines and the restart
    // lines set below are all within the text.
    for (int i = 0; i < 60; ++i)
        start += randomPiece(rng) + "\n";
    auto b = NewBuffer(start, clock);
    b->SetLanguage(&lang);
    if (seed % 2) b->setRestarts({3, 10, 11, 40});
    auto pick = [&](int64_t n) { return std::uniform_int_distribution<int64_t>(0, n)(rng); };
    for (int step = 0; step < 60; ++step) {
        int64_t len = b->Len();
        std::vector<Edit> batch;
        int64_t at = 0;
        // Makes one to four edits in rising order. Each starts at least one byte past the end of
        // the one before, so they neither overlap nor touch: after an edit of [5, 9) the next
        // starts at 10 or later.
        for (int64_t k = pick(3); k >= 0 && at <= len; --k) {
            int64_t s = at + pick(std::min<int64_t>(len - at, 40));
            int64_t e = s + pick(std::min<int64_t>(len - s, 8));
            batch.push_back({s, e, randomPiece(rng)});
            at = e + 1;
        }
        b->Edit(batch);
        if (pick(9) == 0) b->Undo();
        // Edits also pile up unhighlighted, so that batches meet older dirt.
        if (pick(2) == 0) continue;
        auto h = b->highlighter();
        h->Highlight(pick(b->LineCount()), std::chrono::microseconds(pick(100)));
        if (pick(3) == 0) h->Highlight(pick(b->LineCount()), kForever);
    }
    auto h = b->highlighter();
    ASSERT_TRUE(h->Highlight(b->LineCount(), kForever));
    // Built from the final snapshot, so it has seen none of the edits and serves as the reference.
    TokenHighlighter fresh(t, b->Snapshot(), clock);
    ASSERT_TRUE(fresh.Highlight(b->LineCount(), kForever));
    EXPECT_EQ(tokens(h)->states(), fresh.states());
    EXPECT_EQ(tokens(h)->frontier(), b->LineCount());
    // -1 means that no dirty line is left.
    EXPECT_EQ(tokens(h)->dirty(), -1);
}

TEST(HighlighterModel, CommentStates) {
    ManualClock clock;  // moved by the tokenizer, so budgets run out mid-walk
    CommentTokenizer t(&clock);
    for (uint64_t seed : tolva::testing::seeds(1, 40))
        checkAgainstFreshHighlight(t, static_cast<unsigned>(seed));
}

TEST(HighlighterModel, BuiltInTokenizers) {
    for (const char* name : {"Go", "C", "Markdown", "HTML"}) {
        SCOPED_TRACE(name);
        const Language* lang = LanguageNamed(name);
        ASSERT_NE(lang, nullptr);
        // These languages must have a tokenizer of their own, as the model check compares
        // TokenHighlighter states and takes no factory.
        ASSERT_NE(lang->Tokenizer, nullptr);
        for (uint64_t seed : tolva::testing::seeds(1, 10))
            checkAgainstFreshHighlight(*lang->Tokenizer, static_cast<unsigned>(seed));
    }
}

}  // namespace
}  // namespace tolva::editor
