/*
 * Fills a display list, runs buildQuads over it and inspects the vertices, indexes and batches
 * that come back, so the expectations concern counts, order and fields, not rendered pixels.
 * GoogleTest makes a new fixture for each test, so a test starts with an empty list and its own
 * atlas. Within a test both last: a second build sees the same list unless it was cleared, and an
 * atlas that earlier builds have used. Several expectations rest on how many pixels the quads
 * cover, so resizing a box can change how its run is split into batches.
 */
#include "platform/gfx/quad_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/text/fake_text_system.h"

namespace tolva::platform::gfx {
namespace {

// Relies on rgb() giving full alpha when none is passed: the tests of opaque batches count this
// colour as opaque.
constexpr ui::Color kRed = ui::Color::rgb(0xff0000);

// Builds one line by hand, adding the advance to the pen after each glyph, so no font or shaping
// is involved. The text is one 'x' per glyph, whatever the characters are, and each glyph keeps
// cluster 0; tests that need clusters use clustered() instead.
text::LayoutRef layoutOf(const std::u32string& chars, float advance) {
    text::Line line;
    line.ascent = 8;
    line.height = 10;
    float x = 0;
    for (char32_t c : chars) {
        line.glyphs.push_back({std::uint32_t(c), 0, 0, 0, x, advance});
        x += advance;
    }
    return std::make_shared<text::Layout>(std::string(chars.size(), 'x'),
                                          std::vector<text::Line>{line});
}

ui::DrawText textOp(float x, float y, text::LayoutRef layout) {
    ui::DrawText t;
    t.origin = {x, y};
    t.layout = std::move(layout);
    t.size = 10;
    t.color = kRed;
    return t;
}

class QuadBatchTest : public ::testing::Test {
protected:
    // Leaves list_ as it is, so calling it twice builds the same operations again, the second time
    // with the atlas as the first left it.
    QuadFrame build(int w = 100, int h = 100) {
        QuadFrame f;
        buildQuads(list_, w, h, atlas_, f);
        return f;
    }

    // The batches of a 400 × 400 frame of `ops`.
    std::vector<QuadBatch> batchesOf(const std::vector<ui::DrawOp>& ops) {
        // Without this the operations of one table case would stay in the list for the next.
        list_.clear();
        for (const ui::DrawOp& op : ops)
            list_.add(op);
        return build(400, 400).batches;
    }

    // Members are constructed in declaration order and atlas_ is constructed from system_, so
    // system_ has to stay above it.
    text::FakeTextSystem system_;
    text::GlyphAtlas atlas_{system_, 16, 32};
    ui::DisplayList list_;
};

// Seven quads make four batches. The rectangles and both draws of image 1 share the first, image 2
// starts the second, the pushed clip the third, and the pop the fourth because the scissor returns
// to the whole window.
TEST_F(QuadBatchTest, ClipsAndImageChangesAloneSplitBatches) {
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.add(ui::DrawImage{{0, 0, 10, 10}, {}, 1, 1});
    list_.add(ui::DrawRect{{20, 0, 10, 10}, {}, kRed});
    list_.add(ui::DrawImage{{0, 0, 10, 10}, {}, 1, 1});  // same image: same batch
    list_.add(ui::DrawImage{{0, 0, 10, 10}, {}, 2, 1});  // another image
    list_.add(ui::PushClip{{0, 0, 50, 50}, {}, false});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.add(ui::PopClip{});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    QuadFrame f = build();
    ASSERT_EQ(f.batches.size(), 4u);
    // The batch began with a rectangle, which samples nothing, and still took image 1: a batch
    // without an image can adopt one, and later rectangles may follow it.
    EXPECT_EQ(f.batches[0].image, 1u);
    EXPECT_EQ(f.batches[0].count, 4u * 6);
    EXPECT_EQ(f.batches[1].image, 2u);
    EXPECT_EQ(f.batches[2].scissor, (PixelRect{0, 0, 50, 50}));
    EXPECT_EQ(f.batches[3].scissor, (PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(f.vertices.size(), 7u * 4);
    EXPECT_EQ(f.indexes.size(), 7u * 6);
}

TEST_F(QuadBatchTest, WhatFallsOutsideTheClipOrIsInvisibleMakesNoQuads) {
    list_.add(ui::PushClip{{0, 0, 10, 10}, {}, false});
    list_.add(ui::DrawRect{{50, 50, 10, 10}, {}, kRed});
    list_.add(textOp(60, 60, layoutOf(U"ab", 5)));
    // This spans 20 to 30 while its parent ends at 10, so the intersection is empty. The rectangle
    // below overlaps each clip on its own and is dropped only because clips intersect.
    list_.add(ui::PushClip{{20, 20, 10, 10}, {}, false});  // empty inside its parent
    list_.add(ui::DrawRect{{0, 0, 100, 100}, {}, kRed});
    // Both clips are popped before the remaining operations, so each of those has to vanish for a
    // reason of its own and not because a clip hides it.
    list_.add(ui::PopClip{});
    list_.add(ui::PopClip{});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, ui::Color{}});  // transparent
    list_.add(ui::DrawRect{{0, 0, 0, 10}, {}, kRed});          // empty
    ui::DrawBorder b;
    b.rect = {0, 0, 10, 10};
    b.colors[0] = kRed;  // no width
    list_.add(b);
    list_.add(ui::DrawImage{{0, 0, 10, 10}, {}, 3, 0});  // fully faded
    list_.add(ui::DrawShadow{});
    QuadFrame f = build();
    EXPECT_TRUE(f.vertices.empty());
}

// Limits drop whole operations or glyphs; they do not cut quads. The text "def" spans x 2 to 17,
// and even 10 pixels of extra ink end at 27, short of the second box at 58.
TEST_F(QuadBatchTest, ARedrawOfSomeBoxesBuildsOnlyWhatReachesThem) {
    list_.add(ui::DrawRect{{0, 0, 100, 100}, {}, kRed});  // under everything: reaches both
    list_.add(textOp(2, 10, layoutOf(U"abc", 5)));        // near the first box
    list_.add(textOp(2, 80, layoutOf(U"def", 5)));        // far from both
    ui::PushLayer half;
    half.opacity = 0.5f;
    list_.add(half);
    list_.add(ui::DrawRect{{60, 60, 8, 8}, {}, kRed});  // in the second box
    list_.add(ui::DrawRect{{90, 0, 8, 8}, {}, kRed});   // outside both
    list_.add(ui::PopLayer{});
    const PixelRect limits[] = {{0, 0, 20, 20}, {58, 58, 12, 12}};
    QuadFrame f;
    buildQuads(list_, 100, 100, atlas_, f, limits);
    // The backdrop, three glyphs, the box in the layer and the layer's
    // composition; a glyph's ink reaches past its box by its font size.
    EXPECT_EQ(f.vertices.size(), (1u + 3 + 1 + 1) * 4);
    ASSERT_FALSE(f.batches.empty());
    EXPECT_EQ(f.batches.back().step, BatchStep::Compose);

    // The same list without limits gives 10 quads, 40 vertices, against 6 quads, 24 vertices,
    // above. This shows that the limits, and no other rule, removed the other four.
    QuadFrame whole;
    buildQuads(list_, 100, 100, atlas_, whole);
    EXPECT_EQ(whole.vertices.size(), (1u + 6 + 2 + 1) * 4);
}

// A box of 20 × 8 allows at most 8 / 2 = 4. So 100 becomes 4, the negative radius becomes 0, and 2
// and 4 pass unchanged; every corner is limited by itself, without scaling the others.
TEST_F(QuadBatchTest, RadiiAreLimitedToHalfTheShorterSide) {
    list_.add(ui::DrawRect{{0, 0, 20, 8}, {100, -3, 2, 4}, kRed});
    QuadFrame f = build();
    ASSERT_EQ(f.vertices.size(), 4u);
    const QuadVertex& v = f.vertices[0];
    EXPECT_FLOAT_EQ(v.radii[0], 4);
    EXPECT_FLOAT_EQ(v.radii[1], 0);
    EXPECT_FLOAT_EQ(v.radii[2], 2);
    EXPECT_FLOAT_EQ(v.radii[3], 4);
}

TEST_F(QuadBatchTest, GlyphsStayValidWhenTheAtlasStartsAgainMidFrame) {
    // Fill the small atlas with one frame's glyphs, then draw a frame whose
    // new glyphs overflow it after some old ones were already placed.
    list_.add(textOp(0, 20, layoutOf(U"abcdefghij", 5)));
    // The returned frame is dropped: this build matters for the glyphs it leaves in the atlas.
    build();
    std::uint64_t epoch = atlas_.epoch();
    list_.clear();
    list_.add(textOp(0, 20, layoutOf(U"ab", 5)));
    list_.add(textOp(0, 40, layoutOf(U"klmnopqr", 5)));
    QuadFrame f = build();
    // Guards the setup: if the epoch had not changed, the atlas would not have restarted and the
    // comparison below would show nothing.
    ASSERT_NE(atlas_.epoch(), epoch);
    // Builds the same list again as the reference. Glyphs placed before the restart would
    // otherwise keep texel coordinates from the old page contents and differ from this frame.
    QuadFrame again = build();
    ASSERT_EQ(f.vertices.size(), again.vertices.size());
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        EXPECT_EQ(f.vertices[i].u, again.vertices[i].u) << i;
        EXPECT_EQ(f.vertices[i].v, again.vertices[i].v) << i;
    }
}

// Batches come in nesting order: begin and draw layer 1, begin and draw layer 2, compose 2 into 1,
// compose 1 into the framebuffer, then the plain box. A child must be composed before its parent
// is, or its pixels would be missing from the parent.
TEST_F(QuadBatchTest, LayersDrawIntoTheirTargetAndComposeOverTheirInk) {
    const ui::MaskStop tabEdges[] = {{0, 0}, {0.25f, 1}, {0.75f, 1}, {1, 0}};
    list_.addLayer(1, {0, 0, 40, 20}, tabEdges);
    list_.add(ui::DrawRect{{0, 0, 40, 19.5f}, {}, kRed});
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{10, 30, 10, 10}, {}, kRed});
    list_.add(ui::PopLayer{});
    list_.add(ui::PopLayer{});
    // Full opacity and no mask need no texture, so this layer adds neither a BeginLayer nor a
    // Compose step, and its box goes to target 0.
    list_.addLayer(1, {}, {});  // nothing to compose: drawn straight
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.add(ui::PopLayer{});
    QuadFrame f = build();
    ASSERT_EQ(f.batches.size(), 7u);
    EXPECT_EQ(f.batches[0].step, BatchStep::BeginLayer);
    EXPECT_EQ(f.batches[0].target, 1);
    // The first box is 19.5 high, so it gets an extra pixel around it and ends at x 41. The nested
    // box runs from y 30 to 40 and sets the bottom, so the cleared area has to include what inner
    // layers draw.
    EXPECT_EQ(f.batches[0].scissor, (PixelRect{0, 0, 41, 40}))
        << "the ink of the group, the partly covered edge pixels included";
    EXPECT_EQ(f.batches[1].target, 1);
    EXPECT_EQ(f.batches[2].step, BatchStep::BeginLayer);
    EXPECT_EQ(f.batches[2].target, 2);
    EXPECT_EQ(f.batches[3].target, 2);
    EXPECT_EQ(f.batches[4].step, BatchStep::Compose);
    EXPECT_EQ(f.batches[4].target, 1);
    EXPECT_EQ(f.batches[4].count, 6u) << "no mask: one quad";
    EXPECT_EQ(f.batches[5].step, BatchStep::Compose);
    EXPECT_EQ(f.batches[5].target, 0);
    // The stops at 0.25, 0.75 and 1 part the layer's box into three strips, and the ink that runs
    // past the box adds a fourth.
    EXPECT_EQ(f.batches[5].count, 4u * 6) << "a strip between stops and ink edges";
    EXPECT_EQ(f.batches[6].step, BatchStep::Draw);
    EXPECT_EQ(f.batches[6].target, 0);
    EXPECT_EQ(f.layerDepth, 2);
}

// Display lists need not be balanced: layers still open at the end are composed as if popped, and
// a pop with no open layer does nothing.
TEST_F(QuadBatchTest, LayersNestBoundedAndHiddenOnesDrawNothing) {
    // Twenty is well past kMaxLayerDepth, so the inner layers have to fall back to drawing into
    // the deepest one allowed.
    for (int i = 0; i < 20; ++i)
        list_.addLayer(0.9f, {}, {});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    QuadFrame f = build();  // left open: closed at the end
    EXPECT_EQ(f.layerDepth, kMaxLayerDepth);
    EXPECT_EQ(f.batches.back().step, BatchStep::Compose);
    EXPECT_EQ(f.batches.back().target, 0);

    list_.clear();
    list_.addLayer(0, {}, {});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    // Visible on its own, but inside a layer of opacity 0, so neither its box nor its composition
    // may produce a quad.
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.add(ui::PopLayer{});
    list_.add(ui::PopLayer{});
    list_.add(ui::PopLayer{});  // unbalanced: ignored
    EXPECT_TRUE(build().vertices.empty());
}

// A clip opened outside a layer is applied once, when the layer is composed. Applying it to the
// contents as well would blend the antialiased edge twice.
TEST_F(QuadBatchTest, RoundedClipsTravelWithTheirBatchesInnermostFirst) {
    list_.add(ui::PushClip{{0, 0, 50, 50}, {8, 8, 8, 8}, false});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    list_.add(ui::PopLayer{});
    // With the clip from the start, six rounded clips are now open. The four innermost are kept,
    // those at x 2, 3, 4 and 5, stored from the outer to the inner: 2 at clipStart and 5 last.
    for (int i = 1; i <= 5; ++i)
        list_.add(ui::PushClip{{float(i), 0, 40, 40}, {2, 2, 2, 2}, false});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, kRed});
    QuadFrame f = build();
    ASSERT_EQ(f.batches.size(), 5u);
    EXPECT_EQ(f.batches[0].clipCount, 1u);
    EXPECT_EQ(f.batches[2].clipCount, 0u) << "inside the layer: cut when composed";
    EXPECT_EQ(f.batches[3].step, BatchStep::Compose);
    EXPECT_EQ(f.batches[3].clipCount, 1u);
    ASSERT_EQ(f.batches[4].clipCount, kMaxRoundedClips);
    EXPECT_EQ(f.clips[f.batches[4].clipStart + kMaxRoundedClips - 1].x, 5);
    EXPECT_EQ(f.clips[f.batches[4].clipStart].x, 2);
}

TEST_F(QuadBatchTest, LargeRunsOfFillsAndGlyphsGetTheirOwnPipelines) {
    using enum Pipeline;
    ui::DrawBorder border;
    border.rect = {0, 0, 20, 20};
    border.widths = {1, 1, 1, 1};
    for (auto& c : border.colors)
        c = kRed;
    const ui::DrawRect small{{0, 0, 20, 20}, {4, 4, 4, 4}, kRed};
    // The radius of 1 keeps this out of the Flat pipeline, and its 90,000 pixels are enough to
    // earn a batch of its own, unlike the 400 of the small boxes.
    const ui::DrawRect large{{0, 0, 300, 300}, {1, 1, 1, 1}, kRed};
    const ui::DrawRect square{{0, 0, 20, 20}, {}, kRed};
    const ui::DrawRect largeSquare{{0, 0, 300, 300}, {}, kRed};
    const ui::DrawRect offPixel{{0.5f, 0, 300, 300}, {}, kRed};
    // 100 glyphs of 5 × 8 pixels: 4,000 pixels; 600 of them: 24,000.
    const ui::DrawText fewGlyphs = textOp(0, 50, layoutOf(std::u32string(100, 'a'), 1));
    // Quads are counted in full even where they overlap, so half a pixel of advance still gives
    // 600 × 40 pixels.
    const ui::DrawText manyGlyphs = textOp(0, 50, layoutOf(std::u32string(600, 'a'), 0.5f));
    // Each row lists the operations and the pipeline of every resulting batch, in order. Beside a
    // border, three small texts (12,000 pixels) stay in the general batch while five (20,000) get
    // one of their own.
    struct Case {
        const char* name;
        std::vector<ui::DrawOp> ops;
        std::vector<Pipeline> batches;
    } cases[] = {
        {"fills alone", {small, small}, {Fill}},
        {"glyphs alone", {fewGlyphs}, {Glyph}},
        {"small runs share the general shader", {small, fewGlyphs, border, small}, {General}},
        {"a large fill and a large text", {large, manyGlyphs}, {Fill, Glyph}},
        {"a border after a large fill", {large, border, small}, {Fill, General}},
        {"a large fill after a border", {border, large, small}, {General, Fill}},
        {"a small text joins a border", {border, fewGlyphs, fewGlyphs, fewGlyphs}, {General}},
        {"past the limit glyphs split off",
         {border, fewGlyphs, fewGlyphs, fewGlyphs, fewGlyphs, fewGlyphs},
         {General, Glyph}},
        {"square boxes on whole pixels are flat", {largeSquare, square}, {Flat}},
        {"a box off whole pixels has edges", {offPixel}, {Fill}},
        {"small flat boxes join fills", {small, square, largeSquare}, {Fill, Flat}},
        {"a fill after a large flat box splits off", {largeSquare, small}, {Flat, Fill}},
        {"flat boxes join the general shader", {border, square, small}, {General}},
    };
    for (const Case& c : cases) {
        std::vector<Pipeline> got;
        for (const QuadBatch& b : batchesOf(c.ops))
            got.push_back(b.pipeline);
        EXPECT_EQ(got, c.batches) << c.name;
    }
}

TEST_F(QuadBatchTest, BatchesOfOpaqueFlatBoxesAloneDrawWithoutBlending) {
    // Large enough, at 90,000 pixels, to leave a batch of rounded boxes; the 400 pixels of the
    // small square are not, so there the square joins them and the batch has to blend.
    const ui::DrawRect opaque{{0, 0, 300, 300}, {}, kRed};
    const ui::DrawRect translucent{{0, 0, 300, 300}, {}, ui::Color::rgb(0xff0000, 200)};
    const ui::DrawRect rounded{{0, 0, 20, 20}, {4, 4, 4, 4}, kRed};
    const ui::DrawRect square{{0, 0, 20, 20}, {}, kRed};
    const ui::PushClip roundedClip{{0, 0, 200, 200}, {8, 8, 8, 8}, false};
    struct Case {
        const char* name;
        std::vector<ui::DrawOp> ops;
        std::vector<bool> opaque;  // per batch
    } cases[] = {
        {"opaque boxes", {opaque, square}, {true}},
        {"a translucent box among them", {opaque, translucent}, {false}},
        {"under a rounded clip", {roundedClip, opaque}, {false}},
        {"joined by a rounded box", {rounded, square}, {false}},
        {"after a batch of rounded boxes", {rounded, opaque}, {false, true}},
    };
    for (const Case& c : cases) {
        std::vector<bool> got;
        for (const QuadBatch& b : batchesOf(c.ops))
            got.push_back(b.opaque);
        EXPECT_EQ(got, c.opaque) << c.name;
    }
}

TEST_F(QuadBatchTest, RoundedClipsCutOnlyBatchesReachingTheirEdgesOrCorners) {
    // Covers x 10 to 210 and y 10 to 110; its corner squares are 16 pixels wide, so the top edge
    // is straight from x 26 to 194.
    const ui::PushClip clip{{10, 10, 200, 100}, {16, 16, 16, 16}, false};
    // Rounded at the top left alone: a box near its top right corner is not cut, which shows that
    // each corner's own radius is used.
    const ui::PushClip inner{{50, 50, 100, 50}, {16, 0, 0, 0}, false};
    // Whole-pixel boxes get no extra pixel around them, so one that touches the clip's edge
    // exactly, such as y 10, does not count as crossing it.
    auto box = [](float x, float y, float w, float h) {
        return ui::DrawRect{{x, y, w, h}, {2, 2, 2, 2}, kRed};
    };
    const ui::Point inside[3] = {{40, 40}, {90, 40}, {40, 80}};
    // The corner at x 250 lies beyond the clip's right edge at 210, while the triangle above stays
    // within x 40 to 90.
    const ui::Point across[3] = {{40, 40}, {250, 40}, {40, 80}};
    const ui::GradientStop red[] = {{0, kRed}};
    struct Case {
        const char* name;
        std::vector<ui::DrawOp> ops;
        bool clipped;
    } cases[] = {
        {"inside", {clip, box(40, 40, 50, 30)}, false},
        {"along an edge between the corners", {clip, box(40, 10, 50, 5)}, false},
        {"in a corner", {clip, box(12, 12, 10, 10)}, true},
        {"across an edge", {clip, box(190, 50, 30, 10)}, true},
        {"text inside", {clip, textOp(40, 60, layoutOf(U"abcdef", 5))}, false},
        {"text into a corner", {clip, textOp(12, 20, layoutOf(U"abcdef", 5))}, true},
        {"one piece of many in a corner", {clip, box(40, 40, 5, 5), box(12, 12, 10, 10)}, true},
        {"away from the inner clip's rounded corner", {clip, inner, box(120, 52, 20, 20)}, false},
        {"in the inner clip's rounded corner", {clip, inner, box(52, 52, 10, 10)}, true},
    };
    for (const Case& c : cases) {
        std::vector<QuadBatch> batches = batchesOf(c.ops);
        // A single batch is required because one cut piece marks the whole batch as clipped; the
        // result would be ambiguous if the pieces were split.
        ASSERT_EQ(batches.size(), 1u) << c.name;
        EXPECT_EQ(batches[0].clipped, c.clipped) << c.name;
    }
    // Large runs on either side of a cut piece keep out of its batch.
    const ui::DrawRect large = box(30, 30, 150, 60);  // 9,000 pixels
    // A run of 1,500 uncut pixels shares the corner's batch, which is then clipped as a whole. Two
    // large boxes, 18,000 pixels, are kept apart, so the clip is not evaluated over all their
    // fragments.
    struct Split {
        const char* name;
        std::vector<ui::DrawOp> ops;
        std::vector<bool> clipped;  // per batch
    } splits[] = {
        {"a corner after a small run", {clip, box(40, 40, 50, 30), box(12, 12, 10, 10)}, {true}},
        {"a corner after large runs", {clip, large, large, box(12, 12, 10, 10)}, {false, true}},
        {"large runs after a corner",
         {clip, box(12, 12, 10, 10), large, large, large},
         {true, false}},
    };
    for (const Split& c : splits) {
        std::vector<bool> got;
        for (const QuadBatch& b : batchesOf(c.ops))
            got.push_back(b.clipped);
        EXPECT_EQ(got, c.clipped) << c.name;
    }
    for (bool crossing : {false, true}) {
        list_.clear();
        list_.add(clip);
        list_.addTriangle(crossing ? across : inside, 0, red);
        // at() throws on an empty vector, so a triangle that produced no batch fails the test
        // instead of reading past the end.
        EXPECT_EQ(build(400, 400).batches.at(0).clipped, crossing) << "a triangle";
    }
}

// Corner 0 is the top left and corner 3 the bottom right. The second box is off the grid in x
// alone, yet it grows by a pixel on all sides: x 10.5 to 30.5 becomes 9.5 to 31.5, and its bottom
// moves from 40 to 41.
TEST_F(QuadBatchTest, BoxesOnWholePixelsHaveNoEdgePixelsAround) {
    list_.add(ui::DrawRect{{10, 10, 20, 10}, {3, 3, 3, 3}, kRed});
    list_.add(ui::DrawRect{{10.5f, 30, 20, 10}, {}, kRed});
    QuadFrame f = build();
    ASSERT_EQ(f.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(f.vertices[0].x, 10);
    EXPECT_FLOAT_EQ(f.vertices[3].x, 30);
    EXPECT_FLOAT_EQ(f.vertices[3].y, 20);
    EXPECT_FLOAT_EQ(f.vertices[4].x, 9.5f);
    EXPECT_FLOAT_EQ(f.vertices[7].x, 31.5f);
    EXPECT_FLOAT_EQ(f.vertices[7].y, 41);
}

TEST_F(QuadBatchTest, ShapesOfPathsShadowsAndGradientsShareTheBatch) {
    const ui::Point line[] = {{0, 0}, {20, 0}, {20, 20}};
    ui::DrawPath& p = list_.addPath(line);
    p.width = 2;
    p.color = kRed;
    ui::DrawPath& closed = list_.addPath(line);
    closed.width = 2;
    closed.closed = true;
    closed.color = kRed;
    list_.add(ui::DrawShadow{{10, 10, 20, 20}, {4, 4, 4, 4}, {0, 2}, 8, 1, kRed});
    const ui::Point corners[3] = {{0, 0}, {30, 0}, {0, 30}};
    // One piece holds four stops, so five need two pieces: the first ends at 0.6 and the second
    // starts there. Both draw the same triangle, each for its own range of the gradient.
    const ui::GradientStop five[] = {
        {0, kRed}, {0.2f, kRed}, {0.4f, kRed}, {0.6f, kRed}, {1, kRed}};
    list_.addTriangle(corners, 45, five);
    const ui::Point nan[3] = {{0, 0}, {std::nanf(""), 0}, {0, 30}};
    list_.addTriangle(nan, 45, five);  // not drawn
    QuadFrame f = build();
    ASSERT_EQ(f.batches.size(), 1u);
    // Two segments, three segments, a shadow, two pieces of the gradient.
    EXPECT_EQ(f.vertices.size(), (2 + 3 + 1) * 4u + 2 * 3u);
    EXPECT_EQ(f.indexes.size(), (2 + 3 + 1) * 6u + 2 * 3u);
    // Triangles add three vertices and quads four, so an index computed from a fixed stride would
    // go wrong here.
    for (std::uint32_t i : f.indexes)
        EXPECT_LT(i, f.vertices.size());
    // The two paths before it took five quads. Blur 8 gives a deviation of 4, and spread 1 widens
    // both the half width, 10 + 1, and the radius, 4 + 1.
    const QuadVertex& shadow = f.vertices[5 * 4];
    EXPECT_EQ(shadow.kind, float(QuadKind::Shadow));
    EXPECT_FLOAT_EQ(shadow.widths[0], 4);
    EXPECT_FLOAT_EQ(shadow.halfW, 11);
    EXPECT_FLOAT_EQ(shadow.radii[0], 5);
    const QuadVertex& second = f.vertices.back();
    EXPECT_FLOAT_EQ(second.halfW, 0.6f);
    // The last piece has no real upper end, so positions past the final stop are still drawn.
    EXPECT_GT(second.halfH, 1e29f);
}

}  // namespace
}  // namespace tolva::platform::gfx

namespace tolva::platform::gfx {
namespace {

// A line of glyphs 10 pixels apart with the given clusters, in visual order.
text::LayoutRef clustered(std::vector<std::int32_t> clusters) {
    text::Line line;
    line.ascent = 8;
    line.height = 10;
    float x = 0;
    for (std::int32_t c : clusters) {
        line.glyphs.push_back({std::uint32_t('a'), 0, c, c, x, 10});
        x += 10;
    }
    line.end = 16;
    return std::make_shared<text::Layout>(std::string(16, 'x'), std::vector<text::Line>{line});
}

// The colour of each glyph quad, left to right.
std::vector<ui::Color> glyphColours(const QuadFrame& f) {
    std::vector<ui::Color> out;
    // Steps a quad at a time and reads its first corner, so it suits frames made of quads alone; a
    // gradient triangle's three vertices would shift every later step.
    for (std::size_t i = 0; i < f.vertices.size(); i += 4) {
        const QuadVertex& v = f.vertices[i];
        if (v.kind != float(QuadKind::Glyph)) continue;
        out.push_back(ui::Color{v.fill[0], v.fill[1], v.fill[2], v.fill[3]});
    }
    return out;
}

// A glyph takes the last run that starts at or before its cluster. With runs at 0 and 3, the glyph
// of cluster 2 stays red and that of cluster 4 turns green. The search cannot assume rising
// clusters, since they fall in right-to-left text.
TEST_F(QuadBatchTest, GlyphsTakeTheRunTheirClusterStartsIn) {
    constexpr ui::Color R = ui::Color::rgb(0xff0000), G = ui::Color::rgb(0x00ff00),
                        B = ui::Color::rgb(0x0000ff);
    struct Case {
        const char* name;
        std::vector<std::int32_t> clusters;
        std::vector<ui::ColorRun> runs;
        std::vector<ui::Color> want;
    } cases[] = {
        {"three runs", {0, 1, 2, 3, 4, 5}, {{0, R}, {2, G}, {4, B}}, {R, R, G, G, B, B}},
        {"before the first run its colour holds", {0, 1, 2}, {{2, G}, {3, B}}, {G, G, G}},
        // A ligature of bytes 2 and 3 is one glyph: the run of byte 2 colours it.
        {"a ligature split by a run", {0, 2, 4}, {{0, R}, {3, G}}, {R, R, G}},
        {"right to left: clusters fall",
         {5, 4, 3, 2, 1, 0},
         {{0, R}, {2, G}, {4, B}},
         {B, B, G, G, R, R}},
        {"an unset run draws nothing", {0, 1, 2}, {{0, R}, {1, ui::Color{}}, {2, B}}, {R, B}},
        {"runs past the text", {0, 1}, {{0, R}, {40, G}}, {R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_.clear();
        ui::DrawText& t = list_.addText("x", "", c.runs);
        t.layout = clustered(c.clusters);
        t.origin = {0, 20};
        t.size = 10;
        // The base colour equals the first run's, so glyphs before that run, such as bytes 0 and 1
        // with a run at 2, come out in it.
        t.color = c.runs.front().color;
        EXPECT_EQ(glyphColours(build(200, 100)), c.want);
    }
}

// A line of 100,000 glyphs seen through 200 pixels of it: only the glyphs
// near what shows are looked up in the atlas and drawn.
TEST_F(QuadBatchTest, AVisibleRangeDrawsOnlyTheGlyphsThatMayShowInIt) {
    std::vector<std::int32_t> clusters(100'000);
    for (std::size_t i = 0; i < clusters.size(); ++i)
        clusters[i] = std::int32_t(i);
    auto layout = clustered(clusters);
    auto draw = [&](ui::XRange visible) {
        list_.clear();
        ui::DrawText& t = list_.addText("x", "");
        t.layout = layout;
        // Puts glyph i at 10 × i − 500,000, so glyph 50,000 starts at x 0 and the text continues
        // far past both sides of the window.
        t.origin = {-500'000, 20};
        t.size = 10;
        t.color = kRed;
        t.visible = visible;
        // The atlas counts lookups over its whole life, so the cost of one build is the difference
        // around it.
        std::uint64_t before = atlas_.lookups();
        QuadFrame f = build(200, 100);
        return std::pair{glyphColours(f).size(), atlas_.lookups() - before};
    };
    auto [shown, lookups] = draw({0, 200});
    // Glyphs 50,000 … 50,019 lie in view; two more each side could reach in
    // with ink as wide as the font size.
    EXPECT_EQ(shown, 20u);
    // Glyph 49,998 spans −20 to −10, and 10 pixels of ink bring it just to 0, so it is looked up
    // although it ends up without a quad.
    EXPECT_EQ(lookups, 24u);
    EXPECT_EQ(draw({}).second, 100'000u) << "without a range every glyph is looked up";
    EXPECT_EQ(draw({-900'000, -800'000}).first, 0u) << "a range beside the text";
}

}  // namespace
}  // namespace tolva::platform::gfx
