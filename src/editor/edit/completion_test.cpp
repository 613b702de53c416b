#include "editor/edit/completion.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "editor/editor.h"

namespace tolva::editor {
namespace {

Completion item(std::string label, std::string insert = {}) {
    Completion c;
    c.Label = std::move(label);
    c.Insert = std::move(insert);
    return c;
}

TEST(FuzzyScore, Table) {
    struct Case {
        const char* candidate;
        const char* query;
        int64_t score;
        bool ok;
    };
    const Case cases[] = {
        {"printf", "pf", 160 + 27 - 4, true},
        {"getValue", "gv", 160 + 77 - 6, true},
        {"get_value", "gv", 160 + 28 - 7, true},
        {"gv_helper", "gv", 160 + 111 - 7, true},
        {"anything", "", 0, true},
        {"abc", "abd", 0, false},
        {"abc", "cb", 0, false},  // order matters
        {"", "a", 0, false},
        // Case-insensitive, with one point more for an exact case.
        {"Print", "p", 9 * 16 - 4, true},
        {"print", "p", 10 * 16 - 4, true},
        {"ÄBC", "äb", 9 * 16 + 6 * 16 - 1 - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.candidate << " / " << c.query);
        const auto [score, ok] = fuzzyScore(c.candidate, c.query);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(score, c.score);
    }
}

// ASCII text is scored on its bytes, anything else on its runes: a rune
// that no query letter matches, appended to an ASCII candidate, moves it to
// the rune path and must only cost its one point of length.
TEST(FuzzyScore, AsciiAndRunePathsAgree) {
    const uint64_t seed = 0x5eed5c0e;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Random rng(seed);
    const std::string alphabet = "abcABC_xyXY1-. ";
    auto text = [&](size_t most) {
        std::string s;
        for (size_t n = rng.below(most + 1); n > 0; --n)
            s += alphabet[rng.below(alphabet.size())];
        return s;
    };
    for (int i = 0; i < 2000; i++) {
        const std::string candidate = text(12);
        const std::string query = text(4);
        const auto [ascii, asciiOk] = fuzzyScore(candidate, query);
        const auto [runes, runesOk] = fuzzyScore(candidate + "\xc3\xa9", query);
        SCOPED_TRACE(::testing::Message() << '"' << candidate << "\" / \"" << query << '"');
        ASSERT_EQ(asciiOk, runesOk);
        if (asciiOk && !query.empty()) {
            ASSERT_EQ(ascii - 1, runes);
        }
    }
}

TEST(CompletionFilter, RanksStablyAndUsesFilterText) {
    Completions c;
    c.items = {item("getValue"), item("gv_helper"), item("other"), item("b"), item("a")};
    c.items[2].FilterText = "gvx";
    c.filter("gv");
    // gv_helper 264, gvx 9*16+6*16+... then getValue 231.
    ASSERT_EQ(c.filtered.size(), 3u);
    EXPECT_EQ(c.filtered[0], 2u);
    EXPECT_EQ(c.filtered[1], 1u);
    EXPECT_EQ(c.filtered[2], 0u);
    EXPECT_EQ(c.scores[1], 264);
    EXPECT_EQ(c.selected, 0u);
    EXPECT_TRUE(c.scrollTo);
    // An empty prefix keeps the host's order.
    c.filter("");
    EXPECT_EQ(c.filtered, (std::vector<size_t>{0, 1, 2, 3, 4}));
    c.filter("a");
    c.selected = 1;
    c.shown = c.request = true;
    c.close();
    EXPECT_FALSE(c.shown);
    EXPECT_FALSE(c.request);
    EXPECT_TRUE(c.items.empty());
    EXPECT_TRUE(c.filtered.empty());
    // The last filtering's prefix and selection stay.
    EXPECT_EQ(c.prefix, "a");
    EXPECT_EQ(c.selected, 1u);
}

class Completing : public ::testing::Test {
protected:
    Completing() {
        e.view.buf = NewBuffer("say pr");
        e.sync();
        e.sels = {{6, 6, -1, 1}};
        e.options.onCompletion = [this](const CompletionRequest& r) { asked.push_back(r); };
    }
    Editor e;
    std::vector<CompletionRequest> asked;
};

TEST_F(Completing, AsksThenRefiltersInTheSameWord) {
    EXPECT_TRUE(e.requestCompletions(true));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Offset, 6);
    EXPECT_EQ(asked[0].Prefix, "pr");
    EXPECT_TRUE(asked[0].Explicit);
    EXPECT_TRUE(e.complete.request);

    e.showCompletions(4, {item("print"), item("private"), item("zzz")});
    EXPECT_TRUE(e.completing());
    EXPECT_FALSE(e.complete.request);
    EXPECT_EQ(e.complete.filtered.size(), 2u);
    EXPECT_TRUE(e.needsBuild);

    e.insert("i");  // "pri": still matches, no new request
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(e.complete.prefix, "pri");
    EXPECT_TRUE(e.completing());
    e.insert("q");  // nothing matches: closed without asking again
    EXPECT_FALSE(e.complete.shown);
    EXPECT_EQ(asked.size(), 1u);
    // Asked for by the user, an empty list asks the host again.
    EXPECT_TRUE(e.requestCompletions(true));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Prefix, "priq");
}

TEST_F(Completing, DeclinesWithoutHostReadOnlyOrARange) {
    e.sels = {{4, 6, -1, 1}};
    EXPECT_FALSE(e.requestCompletions(true));
    e.sels = {{6, 6, -1, 1}};
    e.options.readOnly = true;
    EXPECT_FALSE(e.requestCompletions(true));
    e.options.readOnly = false;
    e.options.onCompletion = nullptr;
    EXPECT_FALSE(e.requestCompletions(true));
    EXPECT_TRUE(asked.empty());
}

TEST_F(Completing, ClosesWhenTheCaretMoves) {
    e.showCompletions(-1, {item("print")});
    EXPECT_TRUE(e.completing());
    EXPECT_EQ(e.complete.at, 4);
    e.setSels({{5, 5, -1, 2}}, Reveal::none);
    EXPECT_FALSE(e.completing());
    EXPECT_FALSE(e.complete.shown);
    // An answer with a start after the caret uses the word start instead.
    e.setSels({{5, 5, -1, 3}}, Reveal::none);
    e.showCompletions(6, {item("p")});
    EXPECT_EQ(e.complete.at, 4);
    // No items, or none matching, leave it closed.
    e.showCompletions(4, {});
    EXPECT_FALSE(e.complete.shown);
    e.showCompletions(4, {item("zzz")});
    EXPECT_FALSE(e.completing());
}

TEST_F(Completing, AcceptReplacesThePrefixAtEveryCaret) {
    e.view.buf->Set("pr pr xy");
    e.sync();
    // The primary caret (greatest id) is the first, after "pr".
    e.sels = {{2, 2, -1, 5}, {5, 5, -1, 2}, {8, 8, -1, 3}};
    e.showCompletions(-1, {item("print"), item("private")});
    ASSERT_TRUE(e.completing());
    e.complete.selected = 1;
    EXPECT_TRUE(e.acceptCompletion());
    // The caret after "xy" has no typed prefix: the item goes in at the caret.
    EXPECT_EQ(e.view.text.String(), "private private xyprivate");
    EXPECT_EQ(e.sels, (std::vector<Sel>{{7, 7, -1, 5}, {15, 15, -1, 2}, {25, 25, -1, 3}}));
    EXPECT_FALSE(e.complete.shown);
    EXPECT_FALSE(e.acceptCompletion());
}

TEST_F(Completing, InsertTextWinsOverTheLabel) {
    e.showCompletions(-1, {item("print", "println()")});
    EXPECT_TRUE(e.acceptCompletion());
    EXPECT_EQ(e.view.text.String(), "say println()");
    EXPECT_EQ(e.sels[0].head, 13);
}

TEST_F(Completing, AStaleViewKeepsTheMenuForTheRetry) {
    e.showCompletions(-1, {item("print")});
    {
        Buffer::Locked l(*e.view.buf);
        e.view.buf->editEnds(l, std::vector<Edit>{{0, 0, ">"}}, {}, EditKind::none, nullptr, {});
    }
    EXPECT_FALSE(e.acceptCompletion());
    EXPECT_TRUE(e.stale);
    EXPECT_TRUE(e.complete.shown);
    EXPECT_TRUE(e.retry([this] { return e.acceptCompletion(); }));
    EXPECT_EQ(e.view.text.String(), ">say print");
}

TEST_F(Completing, SnippetsGoThroughTheSnippetEngine) {
    Completion loop = item("printLoop");
    // The snippet's type is opaque here: any pointer stands for one.
    loop.Snippet = std::shared_ptr<const Snippet>(reinterpret_cast<const Snippet*>(&loop),
                                                  [](const Snippet*) {});
    e.slots.insertSnippet = nullptr;
    e.showCompletions(-1, {loop});
    ASSERT_TRUE(e.completing());
    // Without an engine the item is not accepted and nothing changes.
    EXPECT_FALSE(e.acceptCompletion());
    EXPECT_EQ(e.view.text.String(), "say pr");

    static std::vector<Edit> got;
    e.slots.insertSnippet = [](Editor&, const Snippet&, std::vector<Edit> edits) {
        got = std::move(edits);
        return true;
    };
    e.showCompletions(-1, {loop});
    EXPECT_TRUE(e.acceptCompletion());
    EXPECT_EQ(got, (std::vector<Edit>{{4, 6, ""}}));
}

}  // namespace
}  // namespace tolva::editor
