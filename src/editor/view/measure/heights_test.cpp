/*
 * Checks vertical layout against numbers worked out by hand and against a slow walk from line to
 * line. `lines` builds a document of 20 high rows and `band` a block; the tests then ask for tops,
 * slots and the line at a y. Some change the input between queries, to see that changes are taken
 * up and repeats passed over. The last ones cover geometry names and wrapped lines.
 */
#include "editor/view/measure/heights.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "base/random_testing.h"

namespace tolva::editor {
namespace {

// With 20 high rows, line k of a document with nothing hidden or attached starts at 20 * k.
Heights lines(int64_t n, std::vector<LineSpan> hidden = {}) {
    Heights h;
    h.setLineHeight(20);
    h.setLineCount(n);
    h.setHidden(hidden);
    return h;
}

// Leaves `id`, `from`, `to` and `hunk` at their defaults, so equal arguments make equal blocks,
// which the tests of unchanged lists rely on.
LineBlock band(int64_t line, bool below, float height, bool sticky = false, uint8_t kind = 0) {
    LineBlock b;
    b.line = line;
    b.below = below;
    b.height = height;
    b.sticky = sticky;
    b.kind = kind;
    return b;
}

TEST(Heights, PlainLines) {
    const Heights h = lines(30);
    EXPECT_EQ(h.top(10), 200);
    EXPECT_EQ(h.lineAt(199.9), 9);
    EXPECT_EQ(h.lineAt(200), 10);
    EXPECT_EQ(h.top(30), 600);
    EXPECT_EQ(h.top(99), 600);  // clamped to the line count
    EXPECT_EQ(h.top(-5), 0);
    EXPECT_EQ(h.lineAt(-100), 0);
    EXPECT_EQ(h.lineAt(1e9), 29);
    // With no lines the search range collapses to 0, so 0 comes back though no such line exists.
    EXPECT_EQ(lines(0).lineAt(50), 0);
}

TEST(Heights, HiddenSpansShareATop) {
    const Heights h = lines(20, {{5, 9}, {14, 15}});
    for (int64_t line = 5; line <= 10; line++)
        EXPECT_EQ(h.top(line), 100) << line;
    // Six lines have their top at 100; the search ends on the last of them, which is the visible
    // one.
    EXPECT_EQ(h.lineAt(100), 10);
    EXPECT_EQ(h.lineAt(119), 10);
    EXPECT_EQ(h.lineAt(99), 4);
    EXPECT_EQ(h.top(20), 20 * 13);

    struct Case {
        int64_t line;
        bool hidden;
        LineSpan span;
    };
    const Case cases[] = {{4, false, {4, 4}},    {5, true, {5, 9}},    {9, true, {5, 9}},
                          {10, false, {10, 10}}, {15, true, {14, 15}}, {16, false, {16, 16}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(h.isHidden(c.line), c.hidden);
        EXPECT_EQ(h.hiddenSpan(c.line), c.span);
    }
}

TEST(Heights, HiddenSpanAtTheEndGivesTheLineBefore) {
    const Heights h = lines(10, {{6, 9}});
    EXPECT_EQ(h.lineAt(125), 5);
    EXPECT_EQ(h.lineAt(1000), 5);
    EXPECT_EQ(h.top(10), 120);
}

TEST(Heights, HiddenSpansOutOfRangeAreBounded) {
    // The first span is cut at 0, the inverted one is dropped and the last is cut one short of the
    // largest int64, so that `to + 1` cannot overflow.
    Heights h = lines(10, {{-5, 1}, {4, 3}, {8, INT64_MAX}});
    EXPECT_EQ(h.hidden(), (std::vector<LineSpan>{{0, 1}, {8, INT64_MAX - 1}}));
    EXPECT_EQ(h.top(10), 6 * 20);
    EXPECT_EQ(h.lineAt(1e9), 7);
    // The raw spans differ from the held ones but equal them once bounded, so no change is
    // reported.
    EXPECT_FALSE(h.setHidden(std::vector<LineSpan>{{-5, 1}, {8, INT64_MAX}}));
}

TEST(Heights, BlocksAboveAndBelow) {
    Heights h = lines(10);
    h.setBlocks(std::vector<LineBlock>{band(3, false, 32)});
    EXPECT_EQ(h.top(3), 60);
    const LineGeometry g = h.geometry(3);
    EXPECT_FALSE(g.hidden);
    EXPECT_EQ(g.top, 60);
    EXPECT_EQ(g.textTop, 92);
    EXPECT_EQ(g.textBottom, 112);
    EXPECT_EQ(g.bottom, 112);
    EXPECT_EQ(h.top(4), 112);
    EXPECT_EQ(h.lineAt(91), 3);  // on the block: its line

    h.setBlocks(std::vector<LineBlock>{band(3, true, 10), band(3, false, 32)});
    const LineGeometry below = h.geometry(3);
    EXPECT_EQ(below.textBottom, 112);
    EXPECT_EQ(below.bottom, 122);
    EXPECT_EQ(h.top(4), 122);
    // Blocks past the last line take no height.
    h.setBlocks(std::vector<LineBlock>{band(10, false, 50)});
    EXPECT_EQ(h.top(10), 200);
}

TEST(Heights, StickyBlocksOfHiddenLines) {
    Heights h = lines(10, {{2, 4}});
    h.setBlocks(std::vector<LineBlock>{band(3, false, 30), band(3, true, 7, true, 5)});
    // Only the sticky block counts on the hidden line.
    EXPECT_EQ(h.top(5), 40 + 7);
    const LineBlocks blocks = h.blocksOf(3);
    EXPECT_TRUE(blocks.above.empty());
    ASSERT_EQ(blocks.below.size(), 1u);
    EXPECT_EQ(blocks.below[0].height, 7);
    // The sticky host block is found at its hidden line.
    EXPECT_EQ(h.lineAt(43), 3);

    h.setBlocks(std::vector<LineBlock>{band(3, false, 30)});
    const LineBlocks none = h.blocksOf(3);
    EXPECT_TRUE(none.above.empty());
    EXPECT_TRUE(none.below.empty());
    EXPECT_EQ(h.top(5), 40);
}

TEST(Heights, SameBlocksInAnotherOrderAreNoChange) {
    Heights h = lines(10);
    const std::vector<LineBlock> list = {band(5, true, 4), band(2, false, 8), band(5, false, 6)};
    h.setBlocks(list);
    ASSERT_EQ(h.blocks().size(), 3u);
    EXPECT_EQ(h.blocks()[0].line, 2);
    EXPECT_FALSE(h.blocks()[1].below);
    EXPECT_TRUE(h.blocks()[2].below);
    const std::vector<LineBlock> before = h.blocks();
    h.setBlocks(std::vector<LineBlock>{list[2], list[0], list[1]});
    EXPECT_EQ(h.blocks(), before);
    EXPECT_EQ(compareBlockPosition(list[0], list[2]), 1);
    EXPECT_EQ(compareBlockPosition(list[1], list[2]), -1);
    EXPECT_EQ(compareBlockPosition(list[2], list[2]), 0);
}

TEST(Heights, HiddenSpansOfAVersionAlreadyHeldAreNotTakenAgain) {
    Heights h = lines(10);
    EXPECT_TRUE(h.setHidden(std::vector<LineSpan>{{2, 3}}, 7));
    EXPECT_EQ(h.top(4), 40);
    // Other spans under the name already held: the version check comes first, so they are not
    // looked at.
    EXPECT_FALSE(h.setHidden(std::vector<LineSpan>{{2, 2}}, 7));
    EXPECT_EQ(h.top(4), 40);
    // A new version, or none, is compared and taken.
    EXPECT_FALSE(h.setHidden(std::vector<LineSpan>{{2, 3}}, 8));
    EXPECT_TRUE(h.setHidden(std::vector<LineSpan>{{2, 2}}, 9));
    EXPECT_EQ(h.top(4), 60);
    // Version 0 names nothing, so the spans are compared and the empty list is taken.
    EXPECT_TRUE(h.setHidden(std::vector<LineSpan>{}));
    EXPECT_EQ(h.top(4), 80);
}

TEST(Heights, BlocksOfAVersionAlreadyHeldAreNotTakenAgain) {
    Heights h = lines(10);
    h.setBlocks(std::vector<LineBlock>{band(3, false, 32)}, 7);
    EXPECT_EQ(h.top(4), 112);
    // The same version is the same list: not even looked at.
    h.setBlocks(std::vector<LineBlock>{band(3, false, 64)}, 7);
    EXPECT_EQ(h.top(4), 112);
    // A new version, or none, is compared and taken.
    h.setBlocks(std::vector<LineBlock>{band(3, false, 64)}, 8);
    EXPECT_EQ(h.top(4), 144);
    h.setBlocks(std::vector<LineBlock>{band(3, false, 10)});
    EXPECT_EQ(h.top(4), 90);
}

// Tops and lines against a plain walk over random hidden spans and blocks.
TEST(Heights, MatchesAWalkOverRandomLayouts) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int round = 0; round < 60; round++) {
            const int64_t n = 1 + static_cast<int64_t>(rng() % 40);
            std::vector<LineSpan> hidden;
            for (int64_t line = 1; line < n; line++) {
                if (rng() % 4 != 0) continue;
                const int64_t to = std::min<int64_t>(n - 1, line + static_cast<int64_t>(rng() % 4));
                hidden.push_back({line, to});
                line = to + 1;
            }
            std::vector<LineBlock> blocks;
            for (int i = 0; i < 5; i++) {
                // The modulus is n + 1, so a block may land on line n, where it must take no
                // height.
                blocks.push_back(band(static_cast<int64_t>(rng() % static_cast<uint32_t>(n + 1)),
                                      rng() % 2 == 0, static_cast<float>(1 + rng() % 30),
                                      rng() % 3 == 0));
            }
            Heights h = lines(n, hidden);
            h.setBlocks(blocks);

            // The walk: each line's slot in order.
            double y = 0;
            // `y` carries the bottom of one slot to the top of the next, so a gap or overlap
            // between lines shows up as a wrong top.
            for (int64_t line = 0; line < n; line++) {
                SCOPED_TRACE(::testing::Message() << "round " << round << " line " << line);
                const bool isHidden = h.isHidden(line);
                EXPECT_DOUBLE_EQ(h.top(line), y);
                double above = 0, below = 0;
                for (const LineBlock& b : blocks) {
                    if (b.line != line || (isHidden && !b.sticky)) continue;
                    (b.below ? below : above) += b.height;
                }
                const LineGeometry g = h.geometry(line);
                EXPECT_DOUBLE_EQ(g.textTop, y + above);
                EXPECT_DOUBLE_EQ(g.bottom, y + above + (isHidden ? 0 : 20) + below);
                if (!isHidden && g.textBottom > g.textTop) {
                    // The middle of the text rows lies clear of both edges, so rounding cannot tip
                    // it into a neighbouring line.
                    EXPECT_EQ(h.lineAt((g.textTop + g.textBottom) / 2), line);
                }
                y = g.bottom;
            }
            EXPECT_DOUBLE_EQ(h.top(n), y);

            // The shown lines of a random range, hidden spans stepped over.
            const int64_t first = int64_t(rng() % uint32_t(n + 2)) - 1;
            // Ranges may begin at -1 and end well past the last line, to test the clamping at both
            // ends.
            const int64_t last = first + int64_t(rng() % uint32_t(n + 2));
            std::vector<int64_t> shown, want;
            eachShownLine(h, first, last, [&](int64_t line) { shown.push_back(line); });
            for (int64_t line = std::max<int64_t>(first, 0); line <= std::min(last, n - 1); line++)
                if (!h.isHidden(line)) want.push_back(line);
            EXPECT_EQ(shown, want) << "round " << round;
        }
    }
}

TEST(Heights, VersionNamesTheGeometry) {
    struct Case {
        const char* name;
        std::function<void(Heights&)> change;
        bool moves;
    };
    const std::vector<LineBlock> blocks = {band(2, false, 5)};
    const Case cases[] = {
        {"nothing", [](Heights&) {}, false},
        {"the same hidden spans",
         [](Heights& h) {
             h.setHidden(std::vector<LineSpan>{{3, 4}});
         },
         false},
        {"other hidden spans",
         [](Heights& h) {
             h.setHidden(std::vector<LineSpan>{{3, 5}});
         },
         true},
        {"the same blocks", [&](Heights& h) { h.setBlocks(blocks); }, false},
        {"other blocks", [](Heights& h) { h.setBlocks(std::vector{band(2, true, 5)}); }, true},
        {"the same line height", [](Heights& h) { h.setLineHeight(20); }, false},
        {"another line count", [](Heights& h) { h.setLineCount(11); }, true},
        // Read straight from the counts, without a rebuild, outside hidden
        // spans.
        {"a line wrapped onto more rows", [](Heights& h) { h.wraps.set(8, 3); }, true},
        {"a line measured as one row", [](Heights& h) { h.wraps.set(8, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heights h = lines(10, {{3, 4}});
        h.setBlocks(blocks);
        // Wrapping is set up before the first name is drawn, so just the change of the case can
        // alter it.
        h.wraps.reset(10, true);
        const uint64_t before = h.version();
        EXPECT_EQ(h.version(), before);
        c.change(h);
        EXPECT_EQ(h.version() != before, c.moves);
    }
    // Two geometries never share a name, so what one placed is not taken for
    // the other's.
    EXPECT_NE(lines(10).version(), lines(10).version());
}

TEST(Heights, WrappedRowsMoveLinesDown) {
    Heights h;
    h.setLineHeight(10);
    h.setLineCount(10);
    h.wraps.reset(10, true);
    EXPECT_DOUBLE_EQ(h.top(10), 100);  // unmeasured lines are one row
    h.wraps.set(2, 3);
    EXPECT_DOUBLE_EQ(h.top(2), 20);
    EXPECT_DOUBLE_EQ(h.top(3), 50);
    EXPECT_EQ(h.lineAt(45), 2);
    EXPECT_EQ(h.rowsOf(0, 10), 12);
    const LineGeometry g = h.geometry(2);
    EXPECT_DOUBLE_EQ(g.textBottom - g.textTop, 30);

    // A hidden span holding the wrapped line takes its rows away, also when
    // the count changes after the sums were built.
    h.setHidden(std::vector<LineSpan>{{1, 3}});
    EXPECT_DOUBLE_EQ(h.top(4), 10);
    h.wraps.set(3, 5);
    EXPECT_DOUBLE_EQ(h.top(4), 10);
    EXPECT_DOUBLE_EQ(h.top(10), 70);
}

TEST(Heights, LinesOfManyRowsCountAllOfThem) {
    Heights h;
    h.setLineHeight(1);
    h.setLineCount(3);
    h.wraps.reset(3, true);
    h.wraps.set(1, 100'000);
    EXPECT_DOUBLE_EQ(h.top(2), 100'001);
    EXPECT_EQ(h.lineAt(99'000), 1);
    EXPECT_EQ(h.lineAt(100'001), 2);
}

}  // namespace
}  // namespace tolva::editor
