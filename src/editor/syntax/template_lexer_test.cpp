/*
 * Checks the template tokenizer through the built-in ERB and Jinja languages and through the names
 * that combine them with other hosts. Spans show where host text, delimiters and code meet. The
 * raw states show what is carried over a line break: the tag in the top two bits, the host's state
 * from bit 40 and the code's state below that. The last test sets up a TemplateLexer by hand to
 * try its search for openers alone.
 */
#include "editor/syntax/template_lexer.h"

#include <gtest/gtest.h>

#include "editor/syntax/languages.h"
#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::lexLine;
using testing::lexLines;
using testing::Spans;
using testing::tokenizerOf;

TEST(TemplateLexer, ErbTags) {
    const Tokenizer& erb = tokenizerOf("ERB");
    // The `=` belongs to the opener and the `-` to the closer, so both land in Meta spans and the
    // code in between is just ` x `. The host then goes on with `</b>` as ordinary markup.
    EXPECT_EQ(lexLine(erb, "<b><%= x -%></b>"), (Spans{{"<", K::Punctuation},
                                                       {"b", K::Tag},
                                                       {">", K::Punctuation},
                                                       {"<%=", K::Meta},
                                                       {" ", K::Text},
                                                       {"x", K::Variable},
                                                       {" ", K::Text},
                                                       {"-%>", K::Meta},
                                                       {"</", K::Punctuation},
                                                       {"b", K::Tag},
                                                       {">", K::Punctuation}}));
    // The escape opens no tag.
    EXPECT_EQ(lexLine(erb, "a <%% b"), (Spans{{"a <%% b", K::Text}}));
    // A tag opened and closed on one line with plain host text around it
    // leaves the host state as it was.
    std::vector<Token> toks;
    // The raw state is compared, so neither tag bits nor code state may be left behind once the
    // tag has closed.
    EXPECT_EQ(erb.Tokenize("a <% x %> b", 0, toks), 0u);
    EXPECT_EQ(testing::kindOf(erb, "<% if x %>", "if"), K::Keyword);
}

TEST(TemplateLexer, CommentTagOverLines) {
    const Tokenizer& erb = tokenizerOf("ERB");
    // The tag opens on the first line, covers the second completely and closes on the third, where
    // the host takes over again.
    auto lexed = lexLines(erb, {"a <%# one", "two", "three %> <i>"});
    EXPECT_EQ(lexed.lines[0], (Spans{{"a ", K::Text}, {"<%# one", K::Comment}}));
    EXPECT_EQ(lexed.lines[1], (Spans{{"two", K::Comment}}));
    // In a comment tag the closer is part of the comment, not a Meta span of its own.
    EXPECT_EQ(lexed.lines[2], (Spans{{"three %>", K::Comment},
                                     {" ", K::Text},
                                     {"<", K::Punctuation},
                                     {"i", K::Tag},
                                     {">", K::Punctuation}}));
    // The top bits hold the index plus one, so 1 is tag 0. The comment tag has to come first,
    // since its opener `<%#` begins with `<%`.
    EXPECT_EQ(lexed.states[0] >> 62, 1u);
    EXPECT_EQ(lexed.states[2], 0u);
}

TEST(TemplateLexer, CodeStateAcrossLines) {
    const Tokenizer& erb = tokenizerOf("ERB");
    // A Ruby string left open inside a tag carries on; the host state kept
    // inside the tag is cut to 16 bits.
    auto lexed = lexLines(erb, {"<% x = \"a", "b\" %>"});
    // Here 2 stands for tag 1, the plain code tag.
    EXPECT_EQ(lexed.states[0] >> 62, 2u);
    // The low 40 bits belong to the code tokenizer, and an open string must leave something in
    // them.
    EXPECT_NE(lexed.states[0] & ((uint64_t{1} << 40) - 1), 0u);
    EXPECT_EQ(lexed.lines[1], (Spans{{"b\"", K::String}, {" ", K::Text}, {"%>", K::Meta}}));
    // The string and the tag have both closed, so nothing is carried further.
    EXPECT_EQ(lexed.states[1], 0u);

    // The markup comment opens before the tag and closes after it, with the line break inside the
    // tag, so the host's state has to wait in the packed value.
    auto host = lexLines(erb, {"<!-- c <% x", "%> c -->"});
    // The markup comment state survives the tag.
    EXPECT_EQ((host.states[0] >> 40) & 0xFFFF, 2u);
    // Text after the tag is still comment, which shows that the host resumed from the saved state
    // and not from 0.
    EXPECT_EQ(host.lines[1].back(), (testing::Span{" c -->", K::Comment}));
}

TEST(TemplateLexer, JinjaMarksAndTrims) {
    const Tokenizer& jinja = tokenizerOf("Jinja");
    // Three kinds of tag on one line: a statement with a mark and a trim, an expression without
    // either, and a comment that stays a single span with its delimiters.
    EXPECT_EQ(lexLine(jinja, "a {%- if x -%} {{ y|e }} {# c #}"), (Spans{{"a ", K::Text},
                                                                         {"{%-", K::Meta},
                                                                         {" ", K::Text},
                                                                         {"if", K::Keyword},
                                                                         {" ", K::Text},
                                                                         {"x", K::Variable},
                                                                         {" ", K::Text},
                                                                         {"-%}", K::Meta},
                                                                         {" ", K::Text},
                                                                         {"{{", K::Meta},
                                                                         {" ", K::Text},
                                                                         {"y", K::Variable},
                                                                         {"|", K::Operator},
                                                                         {"e", K::Variable},
                                                                         {" ", K::Text},
                                                                         {"}}", K::Meta},
                                                                         {" ", K::Text},
                                                                         {"{# c #}", K::Comment}}));
    // A trim byte right after the opener is no trim: the tag has no content.
    EXPECT_EQ(lexLine(jinja, "{{-}}"), (Spans{{"{{-}}", K::Meta}}));
    // Without a closer the rest of the line is code, and no closing Meta span is added.
    EXPECT_EQ(lexLine(jinja, "{{ x"), (Spans{{"{{", K::Meta}, {" ", K::Text}, {"x", K::Variable}}));
}

TEST(TemplateLexer, CombinedHosts) {
    // ERB over Ruby, Jinja over YAML: the host's tokens show between tags.
    const Language* rb = LanguageFor("x.rb.erb");
    // The name ends in `.erb`, and the extension before it decides the host, here Ruby.
    EXPECT_EQ(testing::kindOf(*rb->Tokenizer, "def f <%= 1 %>", "def"), K::Keyword);
    const Language* yml = LanguageFor("x.yml.j2");
    EXPECT_EQ(testing::kindOf(*yml->Tokenizer, "key: {{ v }}", "key"), K::Property);
    const Language* txt = LanguageFor("x.txt.erb");
    // With plain text as the host, `<b> ` stays one text span where an HTML host would make it a
    // tag.
    EXPECT_EQ(lexLine(*txt->Tokenizer, "<b> <%= 1 %>").front(), (testing::Span{"<b> ", K::Text}));
}

TEST(TemplateLexer, BadTagIndexReadsAsHostState) {
    const Tokenizer& jinja = tokenizerOf("Jinja");
    // Three tags: t+1 may be 1 to 3. ERB has two, so 3 names no tag.
    const Tokenizer& erb = tokenizerOf("ERB");
    std::vector<Token> toks;
    // The top bits ask for index 2, one past ERB's last tag. The line is then read as host text
    // from state 0.
    EXPECT_EQ(erb.Tokenize("x", uint64_t{3} << 62, toks), 0u);
    toks.clear();
    // The same state is valid for Jinja, and as `x` does not close the tag, it is still open at
    // the end.
    EXPECT_EQ(jinja.Tokenize("x", uint64_t{3} << 62, toks) >> 62, 3u);
}

TEST(TemplateLexer, Opener) {
    TemplateLexer t;
    // The longer opener comes first, because the first match wins and `<%` would also match at
    // `<%#`.
    t.tags = {{"<%#", "%>", true}, {"<%", "%>", false}};
    t.escape = "<%%";
    // The escape at 2 is stepped over as a whole, so the search goes on at 5 and finds the comment
    // opener at 6.
    EXPECT_EQ(t.opener("a <%% <%# x", 0).at, 6u);
    EXPECT_EQ(t.opener("a <%% <%# x", 0).tag, 0u);
    // The first `<` starts no opener, so the search moves on by a single byte and does not miss
    // the one right behind it.
    EXPECT_EQ(t.opener("<<%", 0).at, 1u);
    EXPECT_EQ(t.opener("<<%", 0).tag, 1u);
    // With no opener the result is the line length, which tells Tokenize that the rest of the line
    // is host text.
    EXPECT_EQ(t.opener("< x", 0).at, 3u);
}

}  // namespace
}  // namespace tolva::editor
