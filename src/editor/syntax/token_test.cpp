/*
 * Pins the rules for building and querying a line's token list: how appendTok merges or drops
 * requests, how relabel cuts tokens at the edges of a range, and which token kindAt finds at a
 * boundary.
 */
#include "editor/syntax/token.h"

#include <gtest/gtest.h>

namespace tolva::editor {
namespace {

using K = TokenKind;

TEST(AppendTok, Rules) {
    std::vector<Token> toks;
    appendTok(toks, 0, K::Keyword);  // covers nothing
    EXPECT_TRUE(toks.empty());
    appendTok(toks, 3, K::Keyword);
    appendTok(toks, 5, K::Keyword);  // same kind extends
    appendTok(toks, 5, K::String);   // does not move the end
    // An end behind the covered one is dropped too, so tokens never shrink.
    appendTok(toks, 4, K::String);
    appendTok(toks, 7, K::String);
    EXPECT_EQ(toks, (std::vector<Token>{{5, K::Keyword}, {7, K::String}}));
}

TEST(AppendTok, ExistingTokensStay) {
    // A list holding an earlier line's tokens: the first request merges into the
    // last of them when the kinds agree, so callers pass empty lists.
    std::vector<Token> toks{{2, K::Comment}};
    appendTok(toks, 4, K::Comment);
    EXPECT_EQ(toks, (std::vector<Token>{{4, K::Comment}}));
}

TEST(Relabel, Ranges) {
    const std::vector<Token> toks{{3, K::Keyword}, {4, K::Text}, {9, K::Variable}};
    struct Case {
        int64_t from, to;
        std::vector<Token> want;
    };
    // The tokens cover 0..3, 3..4 and 4..9. Range 1..2 splits the first in three, and 2..6
    // swallows the second while trimming both neighbours. 4..4 is empty and 20..30 lies past the
    // end, so the list stays as it was.
    const Case cases[] = {
        {0, 3, {{3, K::String}, {4, K::Text}, {9, K::Variable}}},
        {1, 2, {{1, K::Keyword}, {2, K::String}, {3, K::Keyword}, {4, K::Text}, {9, K::Variable}}},
        {2, 6, {{2, K::Keyword}, {6, K::String}, {9, K::Variable}}},
        {0, 9, {{9, K::String}}},
        {4, 4, toks},
        {20, 30, toks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        EXPECT_EQ(relabel(toks, c.from, c.to, K::String), c.want);
    }
    // Neighbours of the new kind merge.
    EXPECT_EQ(relabel(toks, 3, 4, K::Keyword),
              (std::vector<Token>{{4, K::Keyword}, {9, K::Variable}}));
}

TEST(KindAt, Offsets) {
    const std::vector<Token> toks{{3, K::Keyword}, {4, K::Text}, {9, K::Variable}};
    EXPECT_EQ(kindAt(toks, 0), K::Keyword);
    EXPECT_EQ(kindAt(toks, 2), K::Keyword);
    // Ends are exclusive, so offset 3 already belongs to the second token.
    EXPECT_EQ(kindAt(toks, 3), K::Text);
    EXPECT_EQ(kindAt(toks, 8), K::Variable);
    EXPECT_EQ(kindAt(toks, 9), K::Text);
    EXPECT_EQ(kindAt({}, 0), K::Text);
}

uint64_t twoTokens(std::string_view line, uint64_t state, std::vector<Token>& toks) {
    toks.push_back({static_cast<int64_t>(line.size()), K::Number});
    return state + 1;
}

TEST(TokenizerFunc, CallsTheFunction) {
    const TokenizerFunc f(twoTokens);
    // Called through the base class, so the virtual override has to forward line, state and list.
    const Tokenizer& t = f;
    std::vector<Token> toks;
    EXPECT_EQ(t.Tokenize("abc", 41, toks), 42u);
    EXPECT_EQ(toks, (std::vector<Token>{{3, K::Number}}));
}

}  // namespace
}  // namespace tolva::editor
