// Random lines through every tokenizer: whatever the bytes and the start
// state, the tokens partition the line and the result is reproducible.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

// A tokenizer with the label that failure traces show; the pointer is not owned.
struct Named {
    std::string name;
    const Tokenizer* tokenizer;
};

// Every built-in language, and template languages combined with inner ones.
std::vector<Named> tokenizers() {
    std::vector<Named> out;
    for (const Language* l : Languages())
        out.push_back({l->Name, l->Tokenizer});
    // The result is used without a null check, so each path here must be one that LanguageFor
    // recognises.
    for (const char* path : {"x.rb.erb", "x.md.erb", "x.txt.erb", "x.html.j2", "x.py.j2"}) {
        out.push_back({path, LanguageFor(path)->Tokenizer});
    }
    return out;
}

// Pieces that the tokenizers treat specially, and bytes that are not UTF-8.
const std::vector<std::string>& pieces() {
    // "\xc3" and "\xe2\x82" are UTF-8 sequences cut short, and "\xff" never occurs in UTF-8. The
    // NUL piece needs the count constructor, because the literal "\0" would convert to an empty
    // string.
    static const std::vector<std::string> p = {
        "\"",
        "'",
        "`",
        "\"\"\"",
        "'''",
        "/",
        "*",
        "/*",
        "*/",
        "//",
        "#",
        "--",
        "--[[",
        "]]",
        "[[",
        "{",
        "}",
        "${",
        "#{",
        "(",
        ")",
        "[",
        "]",
        "<",
        ">",
        "<<",
        "<<-EOT",
        "EOT",
        "\\",
        "\\\\",
        "$",
        "@",
        "%",
        ":",
        "::",
        "=",
        "==",
        ".",
        "...",
        ",",
        ";",
        "!",
        "?",
        "-",
        "+",
        " ",
        "  ",
        "\t",
        "\r",
        "\f",
        "0x1p-3",
        "1e+5",
        ".5",
        "r",
        "R",
        "b",
        "f",
        "s",
        "raw",
        "x",
        "Foo",
        "if",
        "func",
        "select",
        "NULL",
        "data",
        "é",
        "漢",
        "\xcc\x81",
        "\xff",
        "\xc3",
        "\xe2\x82",
        std::string(1, '\0'),
        "@@",
        "+++",
        "diff ",
        "<!--",
        "-->",
        "&amp;",
        "''",
        "r#\"",
        "\"#",
        "R\"(",
        ")\"",
        "@\"",
        "$\"",
        "[x]",
        "~~",
        "|",
    };
    return p;
}

std::string randomLine(std::mt19937_64& rng) {
    // The length counts pieces, not bytes, and 0 gives the empty line that checkLine treats
    // separately.
    std::uniform_int_distribution<int> len(0, 24);
    std::uniform_int_distribution<size_t> pick(0, pieces().size() - 1);
    std::string line;
    for (int i = len(rng); i > 0; --i)
        line += pieces()[pick(rng)];
    return line;
}

// Makes up start states that no tokenizer need have returned, from fully random ones to ones
// confined to certain bit fields, so that odd combinations of fields are reached often.
uint64_t randomState(std::mt19937_64& rng) {
    switch (rng() % 6) {
        case 0:
            return rng();
        case 1:
            return rng() & 0xFF;  // any mode
        case 2:
            return rng() & 0xFFFFFFFFFFull;  // generic lexer fields only
        case 3:
            // The shift binds tighter than the or: one random byte fills bits 0 to 7, the other
            // bits 16 to 23.
            return (rng() & 0xFF) | (rng() % 0x100) << 16;  // one interpolation level
        case 4:
            return (rng() % 4) << 62 | (rng() & 0xFFFFFFFFFFull);  // a template tag
        default:
            // Bit 40 is set and the random byte fills bits 46 to 53.
            return uint64_t{1} << 40 | (rng() % 0x100) << 46;  // a fence of any language
    }
}

// A failed ASSERT returns before `end` is written, so the caller must check for failure before it
// uses the state again.
void checkLine(const Named& t, const std::string& line, uint64_t state, uint64_t* end) {
    std::vector<Token> toks;
    uint64_t out = t.tokenizer->Tokenize(line, state, toks);
    auto n = static_cast<int64_t>(line.size());
    if (n == 0) {
        EXPECT_TRUE(toks.empty());
    } else {
        ASSERT_FALSE(toks.empty());
        EXPECT_EQ(toks.back().End, n);
        int64_t last = 0;
        for (size_t i = 0; i < toks.size(); ++i) {
            // Strictly growing ends rule out empty tokens; together with a last end equal to the
            // line's length, they make the tokens a partition.
            EXPECT_GT(toks[i].End, last) << "token " << i;
            EXPECT_LE(toks[i].End, n);
            EXPECT_LT(static_cast<int>(toks[i].Kind), kTokenKindCount);
            if (i > 0) {
                // appendTok extends a token when the kind repeats, so equal neighbours mean a
                // tokenizer went round it.
                EXPECT_NE(toks[i].Kind, toks[i - 1].Kind) << "token " << i;
            }
            last = toks[i].End;
        }
    }
    std::vector<Token> again;
    // A second run with a fresh list must agree in both state and tokens, which catches results
    // that depend on anything kept between calls.
    EXPECT_EQ(t.tokenizer->Tokenize(line, state, again), out);
    EXPECT_EQ(again, toks);
    *end = out;
}

TEST(TokenizerContract, RandomDocumentsAndStates) {
    for (uint64_t seed : tolva::testing::seeds(20261215, 1)) {
        TOLVA_SEED_TRACE(seed);
        // One generator serves all the tokenizers in turn, so the lines a language gets depend on
        // the draws made for those before it.
        std::mt19937_64 rng(seed);
        for (const Named& t : tokenizers()) {
            SCOPED_TRACE(t.name);
            for (int doc = 0; doc < 120; ++doc) {
                // Every third document starts in a made-up state; the others start at 0 and carry
                // on through states the tokenizer itself returned.
                uint64_t state = doc % 3 == 0 ? randomState(rng) : 0;
                for (int i = 0; i < 8; ++i) {
                    std::string line = randomLine(rng);
                    SCOPED_TRACE(::testing::Message()
                                 << "state " << state << " line \"" << line << "\"");
                    checkLine(t, line, state, &state);
                    // Stops at the first failure, since later lines would start from a doubtful
                    // state.
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
