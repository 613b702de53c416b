/*
 * Checks how shaped text is cut to a width and a line limit, and how its content widths come out.
 * The tests shape through FakeTextSystem with the fixed 10 px style, so an expected break or caret
 * position can be worked out by adding up advances: 5 px for a narrow character, 10 px for an
 * ideograph. Table tests pin chosen cases through lineTexts, while a seeded random test checks
 * rules that hold for whatever text and width come up. A line limit of 0 in Fit means as many
 * lines as needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/random_testing.h"
#include "platform/text/content_widths.h"
#include "platform/text/fake_text_system.h"

namespace tolva::platform::text {
namespace {

// Size 10: every narrow character is 5 px, "…" too, a line is 12 px high.
TextStyle style10() {
    TextStyle s;
    s.size = 10;
    return s;
}

// Rebuilds what a reader would see from each line's byte range. The ellipsis is not part of the
// text, so it is added from the line's flag; bytes that fall between two lines, such as the space
// at a wrap, do not appear.
std::vector<std::string> lineTexts(const Layout& l) {
    std::vector<std::string> out;
    for (const Line& line : l.lines()) {
        std::string t = l.text().substr(static_cast<size_t>(line.start),
                                        static_cast<size_t>(line.end - line.start));
        if (line.ellipsis) t += "…";
        out.push_back(t);
    }
    return out;
}

TEST(Fit, EllipsisAtTheEnd) {
    FakeTextSystem sys;
    // The ellipsis takes its 5 px out of the width before text is kept. "hello world" needs 55 px,
    // so at 54 there are 49 px left, which hold nine characters: "hello wor". At 35 the remaining
    // 30 px would hold "hello " with its space, yet the space is dropped before the ellipsis.
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world", 55, {"hello world"}},
        {"hello world", 54, {"hello wor…"}},
        {"hello world", 35, {"hello…"}},
        {"hello world", 34, {"hello…"}},  // the space before "…" goes
        {"hello world", 4, {"…"}},
        {"世界你好", 25, {"世界…"}},
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        auto l = sys.shape(c.text, style10(), {}, Fit{c.width, 1});
        EXPECT_EQ(lineTexts(*l), c.lines) << c.text << " in " << c.width;
        if (c.lines[0].ends_with("…")) {
            EXPECT_TRUE(l->truncated());
        }
    }
}

TEST(Fit, EllipsisLeavesCaretsOnTheText) {
    FakeTextSystem sys;
    auto l = sys.shape("abcdef", style10(), {}, Fit{20, 1});
    ASSERT_EQ(lineTexts(*l), std::vector<std::string>{"abc…"});
    EXPECT_FLOAT_EQ(l->width(), 20);
    // The visible text ends at 15 px and the ellipsis covers 15 to 20. Index 6 lies in the hidden
    // part, so its caret stops at 15, and a point on the ellipsis maps back to the cut at index 3.
    EXPECT_FLOAT_EQ(l->caretX(3), 15);
    EXPECT_FLOAT_EQ(l->caretX(6), 15);
    EXPECT_EQ(l->indexAt(19), 3);
    const Glyph& last = l->lines()[0].glyphs.back();
    EXPECT_EQ(last.id, 0x2026u);
    EXPECT_EQ(last.cluster, 3);
}

TEST(Fit, WrapsToAtMostNLines) {
    FakeTextSystem sys;
    // A limit changes only how the last allowed line ends. At 30 px and two lines, "two three" is
    // left for the second line, and "two t" at 25 px plus the ellipsis fills 30 exactly. "second…"
    // gets an ellipsis although it has width to spare, because a further line follows it.
    struct Case {
        std::string text;
        float width;
        int maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 40, 0, {"one two", "three"}},
        {"one two three", 30, 0, {"one", "two", "three"}},
        {"one two three", 30, 2, {"one", "two t…"}},
        {"one  two", 100, 3, {"one  two"}},
        {"  lead", 100, 3, {"  lead"}},
        {"abcdefghij", 20, 0, {"abcd", "efgh", "ij"}},
        {"abcdefghij", 20, 2, {"abcd", "efg…"}},
        {"a\nb\n\nc", 100, 0, {"a", "b", "", "c"}},
        {"a\nb", 100, 1, {"a\nb"}},  // one line never breaks
        {"a\nbcdef", 100, 1, {"a\nbcdef"}},
        {"first\nsecond\nthird", 100, 2, {"first", "second…"}},
        {"世界你好", 20, 0, {"世界", "你好"}},
        {"ab世界", 29, 0, {"ab世", "界"}},
        {"ab世界", 30, 0, {"ab世界"}},
        {"x", 1, 0, {"x"}},  // one cluster always fits
    };
    for (const auto& c : cases) {
        auto l = sys.shape(c.text, style10(), {}, Fit{c.width, c.maxLines});
        EXPECT_EQ(lineTexts(*l), c.lines) << c.text << " in " << c.width << " × " << c.maxLines;
    }
}

TEST(Fit, WrappedLinesStackAndAnswerQueries) {
    FakeTextSystem sys;
    auto l = sys.shape("one two three", style10(), {}, Fit{40, 0});
    ASSERT_EQ(l->lines().size(), 2u);
    const Line& second = l->lines()[1];
    EXPECT_FLOAT_EQ(second.top, 12);
    EXPECT_FLOAT_EQ(second.baseline(), 20);
    EXPECT_FLOAT_EQ(second.glyphs[0].x, 0);
    EXPECT_FLOAT_EQ(l->height(), 24);
    EXPECT_FLOAT_EQ(l->width(), 35);

    // The second line starts at byte 8, after the space at 7 that the wrap consumed, so index 9 is
    // one character in, at 5 px.
    Caret c = l->caretAt(9);  // "th|ree"
    EXPECT_EQ(c.line, 1);
    EXPECT_FLOAT_EQ(c.x, 5);
    EXPECT_EQ(l->indexAt(7, 1), 9);
    EXPECT_EQ(l->lineAt(13), 1);
    // Indexes outside the text go to the first or last line.
    EXPECT_EQ(l->lineAt(-1), 0);
    EXPECT_EQ(l->lineAt(99), 1);

    // The selection is split per line: "two" runs from 20 to 35 on the first, and "th" from 0 to
    // 10 on the second.
    auto rects = l->selectionRects(4, 10);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (Rect{20, 0, 15, 12}));
    EXPECT_EQ(rects[1], (Rect{0, 12, 10, 12}));
}

// Random texts wrapped at random widths: nothing is lost, lines keep their order and
// their width, and carets move forwards along each line.
TEST(Fit, RandomWrapsKeepEveryCharacter) {
    FakeTextSystem sys;
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const char* pieces[] = {"a", "b", "cd", " ", "  ", "\n", "世", "é", "\t"};
        for (int round = 0; round < 300; ++round) {
            std::string text;
            int n = static_cast<int>(rng() % 30);
            for (int i = 0; i < n; ++i)
                text += pieces[rng() % std::size(pieces)];
            float width = static_cast<float>(1 + rng() % 60);
            int maxLines = static_cast<int>(rng() % 4);
            auto l = sys.shape(text, style10(), {}, Fit{width, maxLines});
            auto lines = l->lines();
            ASSERT_FALSE(lines.empty());
            if (maxLines > 0) {
                ASSERT_LE(static_cast<int>(lines.size()), maxLines) << text;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                const Line& line = lines[i];
                ASSERT_LE(line.start, line.end) << text;
                if (i + 1 < lines.size()) {
                    // Gaps are allowed here, since the space or newline at a break may belong to
                    // neither line; overlaps are not.
                    ASSERT_LE(line.end, lines[i + 1].start) << text;
                    ASSERT_FALSE(line.ellipsis) << text;
                }
                // Over width only when the line is a single cluster (or just the ellipsis).
                int clusters = 0;
                for (size_t g = 0; g < line.glyphs.size(); ++g) {
                    // Glyphs that share a cluster count once, as a cluster cannot be split between
                    // lines.
                    if (g == 0 || line.glyphs[g].cluster != line.glyphs[g - 1].cluster) ++clusters;
                }
                if (clusters > 1) {
                    ASSERT_LE(line.width, width + 1e-3f) << text << " at " << width;
                }
                // Starts below zero so that a caret at x 0 passes, and afresh for each line
                // because x starts over there.
                float last = -1;
                for (int b = line.start; b <= line.end; ++b) {
                    // UTF-8 continuation bytes are not character boundaries, so "世" is asked about
                    // at its first byte only. The end of the text is let through without reading a
                    // byte there.
                    if (b < static_cast<int>(text.size()) &&
                        (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80)
                        continue;
                    Caret c = l->caretAtByte(b);
                    // A byte at a break can be answered with a caret on the neighbouring line,
                    // whose x says nothing about this one.
                    if (c.line != static_cast<int>(i)) continue;
                    ASSERT_GE(c.x, last) << text;
                    last = c.x;
                }
            }
            bool truncated = l->truncated();
            for (size_t p = 0; p < text.size(); ++p) {
                char c = text[p];
                // Only spaces and newlines may vanish at a break, and only truncation may drop
                // more. Tabs get no exemption.
                if (c == ' ' || c == '\n' || truncated) continue;
                bool shown = false;
                for (const Line& line : lines) {
                    shown = shown ||
                            (line.start <= static_cast<int>(p) && static_cast<int>(p) < line.end);
                }
                ASSERT_TRUE(shown) << "byte " << p << " of \"" << text << "\" at " << width;
            }
        }
    }
}

// The narrowest width a text wraps to whole-word and its width unwrapped;
// wrapped at them, no word breaks and only "\n" starts a line.
TEST(ContentWidths, LeastKeepsWordsWholeAndNaturalBreaksOnlyAtNewlines) {
    FakeTextSystem sys;
    // Spaces at the end count in neither width: "trailing spaces   " is 75 px unwrapped, its first
    // 15 characters, and its widest word gives 40.
    struct Case {
        std::string text;
        float least, natural;
    } cases[] = {
        {"", 0, 0},
        {"word", 20, 20},
        {"a longest word", 35, 70},
        {"trailing spaces   ", 40, 75},
        {"one\nlonger line", 30, 55},
        {"中文字", 10, 30},  // a break between any two ideographs
        {"x 中文", 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ContentWidths w = contentWidths(*sys.shape(c.text, style10()));
        EXPECT_FLOAT_EQ(w.least, c.least);
        EXPECT_FLOAT_EQ(w.natural, c.natural);
        if (c.text.empty()) continue;
        // Each line at the least width ends where a word does.
        const LayoutRef narrow = sys.shape(c.text, style10(), {}, {w.least, 0});
        // Ideographs may be parted with no space between them, so the word-end check is waived for
        // texts that hold them.
        const bool ascii = std::ranges::all_of(c.text, [](char ch) { return ch > 0; });
        for (const Line& line : narrow->lines()) {
            const auto at = static_cast<size_t>(line.end);
            const bool atWordEnd = at == c.text.size() || c.text[at] == ' ' || c.text[at] == '\n';
            EXPECT_TRUE(atWordEnd || !ascii) << line.start << ".." << line.end;
        }
        const LayoutRef wide = sys.shape(c.text, style10(), {}, {w.natural, 0});
        EXPECT_EQ(wide->lines().size(), size_t(std::ranges::count(c.text, '\n')) + 1);
    }
}

}  // namespace
}  // namespace tolva::platform::text
