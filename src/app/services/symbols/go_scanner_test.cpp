/*
 * Tests the Go scanner and the group reader on fixed snippets and on random input. For the
 * snippets, stream() turns the tokens into one line of text, so that a whole sequence, inserted
 * semicolons included, is compared as a string. The group test checks offsets against a base other
 * than zero. The random test knows no expected tokens; it checks that offsets stay in range and in
 * order, and that the scan ends.
 */
#include "app/services/symbols/go_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/services/symbols/go_groups.h"
#include "app/services/symbols/scanner.h"
#include "base/random_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::app::symbols {
namespace {

// The tokens as text, one letter per kind before each: i ident, k keyword,
// o operator, n int, f float, m imaginary, r rune, s string, x illegal; a
// written ";" as ";" and an inserted one as "$".
std::string stream(std::string_view src) {
    GoScanner s(src);
    std::string out;
    // The limit turns a scanner that never reaches `end` into a failure instead of a hang.
    for (int guard = 0; guard < 10000; ++guard) {
        const GoToken t = s.next();
        if (t.kind == GoKind::end) return out;
        // Comes after the check for `end`, so the result has no trailing space.
        if (!out.empty()) out += ' ';
        switch (t.kind) {
            case GoKind::semicolon:
                // Only the empty text tells an inserted semicolon from a written one.
                out += t.text.empty() ? "$" : ";";
                // Goes on with the loop, past the append below, which would write a ";" twice.
                continue;
            case GoKind::ident:
                out += 'i';
                break;
            case GoKind::keyword:
                out += 'k';
                break;
            case GoKind::op:
                out += 'o';
                break;
            case GoKind::intLit:
                out += 'n';
                break;
            case GoKind::floatLit:
                out += 'f';
                break;
            case GoKind::imagLit:
                out += 'm';
                break;
            case GoKind::runeLit:
                out += 'r';
                break;
            case GoKind::stringLit:
                out += 's';
                break;
            case GoKind::illegal:
                out += 'x';
                break;
            // Returned on above; listed so that the switch names every kind.
            case GoKind::end:
                break;
        }
        out += t.text;
    }
    // Records the failure and goes on, so the caller still gets the tokens read so far.
    ADD_FAILURE() << "no end: " << src;
    return out;
}

TEST(GoScanner, TokensAndSemicolons) {
    struct Row {
        // Views with a given length let the NUL row keep the bytes after the NUL; made from a
        // plain literal, the view would stop there.
        std::string_view src;
        std::string_view want;
    };
    // A row ending in a name, a literal or a closing bracket expects a last "$" even without a
    // line break, as the end of the source ends the line. Rows ending in "goto" or in an operator
    // such as "~" expect none.
    const Row rows[] = {
        {"package main\n\nimport \"fmt\"\n", "kpackage imain $ kimport s\"fmt\" $"},
        {"func main() {\n\tx := []int{1, 2}\n\tx[0]++\n}",
         "kfunc imain o( o) o{ ix o:= o[ o] iint o{ n1 o, n2 o} $ ix o[ n0 o] o++ $ o} $"},
        // Comments: skipped; a general one holding a line break is one.
        {"a // c\nb", "ia $ ib $"},
        {"x := 1 /* a\n b */ y", "ix o:= n1 $ iy $"},
        {"x /* a */ y", "ix iy $"},
        {"return\nbreak\ncontinue\nfallthrough\ngoto\n",
         "kreturn $ kbreak $ kcontinue $ kfallthrough $ kgoto"},
        {"f(\n)\na[\n]\nb--\n", "if o( o) $ ia o[ o] $ ib o-- $"},
        {"a;b", "ia ; ib $"},
        // Every operator, longest first.
        {"<<= >>= &^= ... && || <- ++ -- == != <= >= := += -= *= /= %= &= |= ^= << >> &^",
         "o<<= o>>= o&^= o... o&& o|| o<- o++ o-- o== o!= o<= o>= o:= o+= o-= o*= o/= o%= "
         "o&= o|= o^= o<< o>> o&^"},
        {"+ - * / % & | ^ < > = ! ( ) [ ] { } , . : ~",
         "o+ o- o* o/ o% o& o| o^ o< o> o= o! o( o) o[ o] o{ o} o, o. o: o~"},
        // Go's integer literal forms.
        {"42 4_2 0600 0_600 0o600 0O600 0xBadFace 0xBad_Face 0x_67_7a_2f_cc_40_c6",
         "n42 n4_2 n0600 n0_600 n0o600 n0O600 n0xBadFace n0xBad_Face n0x_67_7a_2f_cc_40_c6 $"},
        {"170141183460469231731687303715884105727 0b1011",
         "n170141183460469231731687303715884105727 n0b1011 $"},
        // Floats, hexadecimal ones too.
        {"0. 72.40 072.40 2.71828 1.e+0 6.67428e-11 1E6 .25 .12345E+5 1_5. 0.15e+0_2",
         "f0. f72.40 f072.40 f2.71828 f1.e+0 f6.67428e-11 f1E6 f.25 f.12345E+5 f1_5. f0.15e+0_2 $"},
        {"0x1p-2 0x2.p10 0x1.Fp+0 0X.8p-0 0X_1FFFP-16",
         "f0x1p-2 f0x2.p10 f0x1.Fp+0 f0X.8p-0 f0X_1FFFP-16 $"},
        // Imaginary literals.
        {"0i 0123i 0o123i 0xabci 0.i 2.71828i 1.e+0i 6.67428e-11i 1E6i .25i .12345E+5i 0x1p-2i",
         "m0i m0123i m0o123i m0xabci m0.i m2.71828i m1.e+0i m6.67428e-11i m1E6i m.25i "
         "m.12345E+5i m0x1p-2i $"},
        // Rune literals.
        {R"('a' 'ä' '本' '\t' '\000' '\x07' '\u12e4' '\U00101234' '\'')",
         R"(r'a' r'ä' r'本' r'\t' r'\000' r'\x07' r'\u12e4' r'\U00101234' r'\'' $)"},
        // Strings: interpreted, and raw ones across lines.
        {"`abc` `\\n\nx` \"\\n\" \"\\\"\" \"日本語\"",
         "s`abc` s`\\n\nx` s\"\\n\" s\"\\\"\" s\"日本語\" $"},
        // Identifiers of Unicode letters and digits.
        {"αβ x٣ _ ThisVariableIsExported", "iαβ ix٣ i_ iThisVariableIsExported $"},
        // Errors are tokens or cut literals, never a stop.
        {"\"open\nx", "s\"open $ ix $"},
        {"`open", "s`open $"},
        {"/* open", ""},
        {"a \x80 b", "ia x\x80 ib $"},
        {std::string_view("a\0b", 3), std::string_view("ia x\0 ib $", 10)},
        {"@ #", "x@ x#"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(stream(r.src), r.want) << r.src;
}

TEST(GoScanner, OffsetsOfGroupsCountFromTheParen) {
    // From the "(" at 0, "A" lies at 3, "B" at 10 and the ")" at 16. With base 100 that makes 103,
    // 110 and an end of 117, which leaves " tail" outside the group.
    const std::string src = "(\n\tA int\n\tB = 2\n) tail";
    const GoGroup g = goGroupSymbols(src, 100, false);
    EXPECT_EQ(g.syms, (std::vector<Symbol>{{"A", 103, 0}, {"B", 110, 0}}));
    EXPECT_EQ(g.end, 100 + int64_t(src.find(')')) + 1);
    // Left open, the group ends with the text: 7 plus its 4 bytes is 11. "X" is listed though no
    // "=" follows it.
    const GoGroup open = goGroupSymbols("(\n\tX", 7, true);
    EXPECT_EQ(open.syms, (std::vector<Symbol>{{"X", 10, 0}}));
    EXPECT_EQ(open.end, 11);
}

TEST(GoScanner, RandomBytesNeverCrash) {
    for (uint64_t seed : tolva::testing::seeds(135, 1)) {
        TOLVA_SEED_TRACE(seed);
        // The generator is the only source of chance here, so a seed gives the same inputs on each
        // run. Only the seed's low 32 bits count.
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // Pieces that open, close or half build a token, such as "0x", "1." or the first two bytes
        // of a three-byte character. Joined at random they often make unclosed strings, comments
        // and groups, which plain random bytes seldom do.
        const std::string_view alphabet[] = {"(",    ")",
                                             "[",    "]",
                                             "{",    "}",
                                             "\n",   " ",
                                             "\"",   "'",
                                             "`",    "/*",
                                             "*/",   "//",
                                             "\\",   "0x",
                                             "1.",   "e",
                                             "p",    "_",
                                             "type", "const",
                                             "ä",    "\xE6\x97",
                                             "\xFF", std::string_view("\0", 1),
                                             ",",    ";",
                                             "=",    "a"};
        const editor::Language* go = editor::LanguageNamed("Go");
        // symbols() gives an empty list for a null language, so without this the last check of
        // each round would pass on nothing.
        ASSERT_NE(go, nullptr);
        for (int round = 0; round < 400; ++round) {
            std::string src;
            // From 0 to 199 pieces, so empty source comes up too. A piece can be several bytes, so
            // src may be longer than n.
            const int n = int(rng() % 200);
            for (int i = 0; i < n; ++i) {
                // About one piece in four is a raw byte of any value, the rest come from the
                // alphabet.
                if (rng() % 4 == 0)
                    src += char(rng() % 256);
                else
                    src += alphabet[rng() % std::size(alphabet)];
            }
            GoScanner s(src);
            // Below any offset, so a first token at 0 passes.
            int64_t last = -1;
            int tokens = 0;
            for (GoToken t = s.next(); t.kind != GoKind::end; t = s.next()) {
                ASSERT_GE(t.start, last) << src;
                ASSERT_LE(t.end, int64_t(src.size()));
                last = t.start;
                // Grows with the number of pieces. A scanner that stops moving on breaks the limit
                // instead of looping forever.
                ASSERT_LT(++tokens, 4 * n + 4) << src;
            }
            // The text seldom starts with "(" here, so the group reader is also run on input its
            // callers wouldn't hand it.
            const GoGroup g = goGroupSymbols(src, 0, rng() % 2 == 0);
            EXPECT_LE(g.end, int64_t(src.size()));
            // Runs the same bytes through the line tokenizer and the group reader together; each
            // name, counted from its offset, must end inside the text.
            for (const Symbol& sym : symbols(go, rope::Text(rope::Build(src))))
                EXPECT_LE(sym.at + int64_t(sym.name.size()), int64_t(src.size()));
        }
    }
}

}  // namespace
}  // namespace tolva::app::symbols
