/*
 * Pins how the JSON, TOML and HCL lexers split lines into spans of text and kind, and which state
 * they leave for the next line. Where states are checked, entry i is the state after line i, and 0
 * means that nothing stays open. The HCL heredoc state carries a hash of the closing word, which
 * is why that hash has its own test.
 */
#include "editor/syntax/data_lexers.h"

#include <gtest/gtest.h>

#include "editor/syntax/lexer_settings.h"
#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::lexLine;
using testing::lexLines;
using testing::Spans;

TEST(JsonLexer, KeysAreProperties) {
    const JsonLexer json(builtinLexerSettings("JSON"));
    // The escaped quote does not end the key, and the key comes back as one Property span with no
    // Escape inside. The lexer also looks past the blank before the first colon to recognise a
    // key.
    EXPECT_EQ(lexLine(json, R"({"a\"b" : "v", "n": 1, "t": true})"),
              (Spans{{"{", K::Punctuation},
                     {R"("a\"b")", K::Property},
                     {" ", K::Text},
                     {":", K::Operator},
                     {" ", K::Text},
                     {"\"v\"", K::String},
                     {",", K::Punctuation},
                     {" ", K::Text},
                     {"\"n\"", K::Property},
                     {":", K::Operator},
                     {" ", K::Text},
                     {"1", K::Number},
                     {",", K::Punctuation},
                     {" ", K::Text},
                     {"\"t\"", K::Property},
                     {":", K::Operator},
                     {" ", K::Text},
                     {"true", K::Constant},
                     {"}", K::Punctuation}}));
    // A key whose ":" is on the next line stays a string.
    auto lexed = lexLines(json, {"  \"key\"", "  : 1"});
    EXPECT_EQ(lexed.lines[0], (Spans{{"  ", K::Text}, {"\"key\"", K::String}}));
    // An escape inside a value stays an escape.
    EXPECT_EQ(lexLine(json, R"("a\n")"),
              (Spans{{"\"a", K::String}, {"\\n", K::Escape}, {"\"", K::String}}));
    EXPECT_EQ(lexLine(json, "// c"), (Spans{{"// c", K::Comment}}));
}

TEST(TomlLexer, HeadersAndKeys) {
    const TomlLexer toml(builtinLexerSettings("TOML"));
    struct Case {
        std::string line;
        Spans want;
    };
    // A header line is judged as a whole: "[a] # see [b]" is one Type span, comment included.
    // Without a closing bracket, "[open" falls back to ordinary tokens. Bare keys become Property,
    // dots and dashes included, but a quoted key stays a String.
    const Case cases[] = {
        {"[server]", {{"[server]", K::Type}}},
        {"  [[bin]]", {{"  ", K::Text}, {"[[bin]]", K::Type}}},
        {"[a] # see [b]", {{"[a] # see [b]", K::Type}}},
        {"[open", {{"[", K::Punctuation}, {"open", K::Variable}}},
        {"name = \"x\"",
         {{"name", K::Property},
          {" ", K::Text},
          {"=", K::Operator},
          {" ", K::Text},
          {"\"x\"", K::String}}},
        {"a.b-c\t= 1",
         {{"a.b-c", K::Property},
          {"\t", K::Text},
          {"=", K::Operator},
          {" ", K::Text},
          {"1", K::Number}}},
        {"\"quoted\" = 1",
         {{"\"quoted\"", K::String},
          {" ", K::Text},
          {"=", K::Operator},
          {" ", K::Text},
          {"1", K::Number}}},
        {"= 1", {{"=", K::Operator}, {" ", K::Text}, {"1", K::Number}}},
        {"# a = b", {{"# a = b", K::Comment}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lexLine(toml, c.line), c.want);
    }
    // Lines inside a multi-line string are never relabelled.
    auto lexed = lexLines(toml, {"s = \"\"\"", "key = [x]", "\"\"\""});
    EXPECT_EQ(lexed.lines[0].front(), (testing::Span{"s", K::Property}));
    EXPECT_EQ(lexed.lines[1], (Spans{{"key = [x]", K::String}}));
    EXPECT_EQ(lexed.states[2], 0u);
}

TEST(HclLexer, Heredocs) {
    const HclLexer hcl(builtinLexerSettings("HCL"));
    auto lexed = lexLines(hcl, {"policy = <<-EOT", "  body ${x}", "", "  EOT  ", "y = 1"});
    EXPECT_EQ(lexed.lines[0], (Spans{{"policy", K::Property},
                                     {" ", K::Text},
                                     {"=", K::Operator},
                                     {" ", K::Text},
                                     {"<<-EOT", K::String}}));
    // The low byte 254 marks an open heredoc, and the bits above it hold the hash of the closing
    // word. Widening to 64 bits before the shift keeps the top byte of the hash.
    EXPECT_EQ(lexed.states[0], uint64_t{hclHash("EOT")} << 8 | 254);
    EXPECT_EQ(lexed.lines[1], (Spans{{"  body ${x}", K::String}}));
    EXPECT_EQ(lexed.lines[2], Spans{});
    EXPECT_EQ(lexed.states[2], lexed.states[0]);
    EXPECT_EQ(lexed.lines[3], (Spans{{"  EOT  ", K::String}}));
    EXPECT_EQ(lexed.states[3], 0u);
    EXPECT_EQ(lexed.lines[4].front(), (testing::Span{"y", K::Property}));

    // A blank and a carriage return after the opener do not keep the heredoc from starting. "EOFX"
    // merely begins with the closing word, so the heredoc runs on to the third line.
    auto plain = lexLines(hcl, {"x = <<EOF \r", "EOFX", "EOF"});
    EXPECT_EQ(plain.lines[0].back(), (testing::Span{" \r", K::Text}));
    EXPECT_EQ(plain.lines[1], (Spans{{"EOFX", K::String}}));
    EXPECT_EQ(plain.states[2], 0u);
}

TEST(HclLexer, NotHeredocs) {
    const HclLexer hcl(builtinLexerSettings("HCL"));
    for (const char* line :
         {"x = \"a <<EOT\"", "# <<EOT", "x = <<9X", "x = <<", "x = << EOT", "x = a<EOT"}) {
        SCOPED_TRACE(line);
        std::vector<Token> toks;
        EXPECT_EQ(hcl.Tokenize(line, 0, toks), 0u);
    }
    // "<<" inside a string that stays open is not looked at either.
    std::vector<Token> toks;
    // The open string may leave a nonzero state of its own, so the test looks at the low byte
    // alone.
    EXPECT_NE(hcl.Tokenize("x = \"${a <<EOT", 0, toks) & 0xFF, 254u);
}

TEST(HclLexer, KeywordsInReferences) {
    const HclLexer hcl(builtinLexerSettings("HCL"));
    // The same word changes kind with its context: "data" and "var" followed by a dot are
    // Variable, while "data" before a quoted label is a Keyword.
    EXPECT_EQ(testing::kindOf(hcl, "x = data.aws_ami.id", "data"), K::Variable);
    EXPECT_EQ(testing::kindOf(hcl, "data \"aws_ami\" \"x\" {", "data"), K::Keyword);
    EXPECT_EQ(testing::kindOf(hcl, "for x in var.list", "for"), K::Keyword);
    EXPECT_EQ(testing::kindOf(hcl, "for x in var.list", "var"), K::Variable);
}

TEST(HclHash, Fnv1a) {
    EXPECT_EQ(hclHash(""), 2166136261u);
    // One round of 32-bit FNV-1a: 0x811C9DC5 xor 0x61 is 0x811C9DA4, and multiplying by 0x01000193
    // modulo 2^32 gives 0xE40C292C.
    EXPECT_EQ(hclHash("a"), 0xE40C292Cu);
    EXPECT_EQ(hclHash("foobar"), 0xBF9CF968u);
}

}  // namespace
}  // namespace tolva::editor
