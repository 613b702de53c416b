/*
 * Checks hunkEdit by applying its edits to real strings and comparing the outcome with a model
 * that works on lists of lines. linesOf splits a text, textOf joins it again, and applied carries
 * out an edit on bytes. One random test takes hunks singly in both directions, another applies
 * them until the texts no longer differ, and a table fixes exact offsets. In the random tests odd
 * rounds keep the breaks in the lines and even rounds use plain lines.
 */
#include "diff/hunk_edit.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "diff/hunk_list.h"
#include "diff/lines.h"

namespace tolva::diff {
namespace {

// Lines as the comparison sees them: with their breaks, or plain (a text of
// L breaks has L + 1 lines); an empty text has none.
std::vector<std::string> linesOf(const std::string& text, bool eol) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
        out.push_back(text.substr(start, at - start + (eol ? 1 : 0)));
    }
    // A plain text has a line after its last break even when nothing follows, so "a\n" gives "a"
    // and "". With breaks kept, the loop has already used up "a\n" and no line may be added.
    if (!eol || start < text.size()) out.push_back(text.substr(start));
    return out;
}

// Undoes linesOf for the same eol: plain lines "a" and "" join to "a\n". No lines and one empty
// line both join to an empty text.
std::string textOf(const std::vector<std::string>& lines, bool eol) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!eol && i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string applied(std::string text, const TextEdit& e) {
    return text.replace(static_cast<size_t>(e.start), static_cast<size_t>(e.end - e.start), e.text);
}

// Up to five short lines, some empty, most ended by a break.
std::string shortLines(std::mt19937& rng) {
    const char* words[] = {"a", "b", "", "c"};
    std::string out;
    // Zero to five pieces. About one in four gets no break and runs into the next, "a" then "b\n"
    // giving "ab\n", so a text may also end without a break.
    for (size_t i = 0, n = rng() % 6; i < n; ++i) {
        out += words[rng() % std::size(words)];
        if (rng() % 4) out += '\n';
    }
    return out;
}

// Reverting a hunk makes its lines of the new text those of the old, and
// accepting it the other way round; every other line stays.
TEST(HunkEdit, RevertAndAcceptMatchTheLineModel) {
    for (uint64_t seed : tolva::testing::seeds(5, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        auto randomText = [&] { return shortLines(rng); };
        for (int round = 0; round < 3000; ++round) {
            const bool eol = round % 2 == 1;
            const std::string oldText = randomText(), newText = randomText();
            const std::vector<std::string> a = linesOf(oldText, eol), b = linesOf(newText, eol);
            std::vector<Hunk> hunks =
                Lines(std::span<const std::string>(a), std::span<const std::string>(b));
            // Multiples of four are even, so half of the plain rounds pair the last lines and the
            // other half keep the hunks as Lines returned them.
            if (round % 4 == 0) pairLastLines(hunks, textEnds(oldText), textEnds(newText));
            for (const Hunk& h : hunks) {
                SCOPED_TRACE(::testing::Message()
                             << "eol " << eol << " old " << ::testing::PrintToString(oldText)
                             << " new " << ::testing::PrintToString(newText) << " hunk " << h.A0
                             << "," << h.A1 << "," << h.B0 << "," << h.B1);
                std::vector<std::string> reverted = b, accepted = a;
                if (h.B1 > static_cast<int64_t>(b.size()) ||
                    h.A1 > static_cast<int64_t>(a.size())) {
                    continue;  // a paired final empty line, past the lines listed here
                }
                // Erasing first leaves B0 valid as the place to insert. With old lines a, x, new
                // lines a, y, z and the hunk 1,2,1,3, y and z go and x comes in at 1, giving a, x.
                reverted.erase(reverted.begin() + h.B0, reverted.begin() + h.B1);
                reverted.insert(reverted.begin() + h.B0, a.begin() + h.A0, a.begin() + h.A1);
                accepted.erase(accepted.begin() + h.A0, accepted.begin() + h.A1);
                accepted.insert(accepted.begin() + h.A0, b.begin() + h.B0, b.begin() + h.B1);
                EXPECT_EQ(applied(newText, hunkEdit(h.A0, h.A1, h.B0, h.B1, oldText, newText, eol)),
                          textOf(reverted, eol));
                // An empty old text has no lines to pair with the new text's
                // final empty line; the test below checks that case by result.
                if (oldText.empty() && !eol) continue;
                // Accepting swaps both the ranges and the texts, because hunkEdit takes the side
                // it copies from first; swapping just one would index a text by the other's line
                // numbers.
                EXPECT_EQ(applied(oldText, hunkEdit(h.B0, h.B1, h.A0, h.A1, newText, oldText, eol)),
                          textOf(accepted, eol));
            }
        }
    }
}

// Accepting every hunk, one at a time in random order and diffing again after
// each, makes the old text the new one byte for byte; reverting them all makes
// the new text the old one.
TEST(HunkEdit, AcceptingOrRevertingEveryHunkMakesTheSidesEqual) {
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        auto randomText = [&] { return shortLines(rng); };
        auto hunksOf = [](const std::string& a, const std::string& b, bool eol) {
            const std::vector<std::string> la = linesOf(a, eol), lb = linesOf(b, eol);
            std::vector<Hunk> hunks =
                Lines(std::span<const std::string>(la), std::span<const std::string>(lb));
            // Lines that carry their breaks leave no final empty line to pair, so this is for
            // plain lines only.
            if (!eol) pairLastLines(hunks, textEnds(a), textEnds(b));
            return hunks;
        };
        for (int round = 0; round < 3000; ++round) {
            // Four rounds in a row cover the four combinations of eol and accept.
            const bool eol = round % 2 == 1, accept = round % 4 < 2;
            const std::string oldText = randomText(), newText = randomText();
            SCOPED_TRACE(::testing::Message() << "eol " << eol << " accept " << accept << " old "
                                              << ::testing::PrintToString(oldText) << " new "
                                              << ::testing::PrintToString(newText));
            std::string target = accept ? oldText : newText;
            const std::string& source = accept ? newText : oldText;
            int steps = 0;
            for (;;) {
                // Diffed afresh at each step because an edit that adds or removes lines shifts the
                // line numbers of the hunks after it. The old side stays the first argument,
                // whichever side target is.
                const std::vector<Hunk> hunks =
                    accept ? hunksOf(target, source, eol) : hunksOf(source, target, eol);
                if (hunks.empty()) break;
                // At most 19 edits are allowed, which turns edits that make no progress into a
                // failure instead of an endless loop.
                ASSERT_LT(++steps, 20) << "the hunks do not run out";
                const Hunk& h = hunks[rng() % hunks.size()];
                target =
                    accept ? applied(target, hunkEdit(h.B0, h.B1, h.A0, h.A1, source, target, eol))
                           : applied(target, hunkEdit(h.A0, h.A1, h.B0, h.B1, source, target, eol));
            }
            EXPECT_EQ(target, source);
        }
    }
}

// Compares the edit itself, not just the text it yields. Deleting b from "a\nb\nc" by bytes 1 to 3
// would also leave "a\nc", yet only 2 to 4 passes.
TEST(HunkEdit, Cases) {
    struct Case {
        const char* what;
        int64_t srcFrom, srcTo, dstFrom, dstTo;
        std::string src, dst;
        bool eol;
        TextEdit want;
    };
    const Case cases[] = {
        {"lines with their breaks", 1, 2, 1, 3, "a\nx\nc\n", "a\nb\nb\nc\n", true, {2, 6, "x\n"}},
        {"replacing plain lines keeps the breaks around them",
         1,
         2,
         1,
         2,
         "a\nx\nc",
         "a\nb\nc",
         false,
         {2, 3, "x"}},
        {"deleting lines in the middle", 1, 1, 1, 2, "a\nc", "a\nb\nc", false, {2, 4, ""}},
        {"deleting lines that run to the end takes the break before them",
         1,
         1,
         1,
         3,
         "a",
         "a\nb\nc",
         false,
         {1, 5, ""}},
        {"deleting every line", 0, 0, 0, 2, "", "a\nb", false, {0, 3, ""}},
        {"inserting lines", 1, 2, 1, 1, "a\nx\nc", "a\nc", false, {2, 2, "x\n"}},
        {"inserting past the last line", 2, 3, 2, 2, "a\nb\nx", "a\nb", false, {3, 3, "\nx"}},
        {"an empty source line still replaces", 1, 2, 1, 2, "a\n\nc", "a\nb\nc", false, {2, 3, ""}},
        {"into an empty text, with the break after the lines",
         0,
         1,
         0,
         0,
         "x\n",
         "",
         false,
         {0, 0, "x\n"}},
        {"into an empty text, no break after the last line",
         0,
         1,
         0,
         0,
         "x",
         "",
         false,
         {0, 0, "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hunkEdit(c.srcFrom, c.srcTo, c.dstFrom, c.dstTo, c.src, c.dst, c.eol), c.want)
            << c.what;
    }
}

}  // namespace
}  // namespace tolva::diff
