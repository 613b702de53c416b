#include "platform/gfx/quad_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/fake_text_system.h"

namespace tolva::platform::gfx {
namespace {
using ui::Color;

constexpr Color kRed = Color::rgb(0xff0000);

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
    QuadFrame build(int w = 100, int h = 100) {
        QuadFrame f;
        buildQuads(list_, w, h, atlas_, f);
        return f;
    }

    text::FakeTextSystem system_;
    text::GlyphAtlas atlas_{system_, 16, 32};
    ui::DisplayList list_;
};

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
    EXPECT_EQ(f.batches[0].image, 1u);
    EXPECT_EQ(f.batches[0].count, 4u * 6);
    EXPECT_EQ(f.batches[1].image, 2u);
    EXPECT_EQ(f.batches[2].scissor, (PixelRect{0, 0, 50, 50}));
    EXPECT_EQ(f.batches[3].scissor, (PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(f.vertices.size(), 7u * 6);
}

TEST_F(QuadBatchTest, WhatFallsOutsideTheClipOrIsInvisibleMakesNoQuads) {
    list_.add(ui::PushClip{{0, 0, 10, 10}, {}, false});
    list_.add(ui::DrawRect{{50, 50, 10, 10}, {}, kRed});
    list_.add(textOp(60, 60, layoutOf(U"ab", 5)));
    list_.add(ui::PushClip{{20, 20, 10, 10}, {}, false});  // empty inside its parent
    list_.add(ui::DrawRect{{0, 0, 100, 100}, {}, kRed});
    list_.add(ui::PopClip{});
    list_.add(ui::PopClip{});
    list_.add(ui::DrawRect{{0, 0, 10, 10}, {}, Color{}});  // transparent
    list_.add(ui::DrawRect{{0, 0, 0, 10}, {}, kRed});      // empty
    ui::DrawBorder b;
    b.rect = {0, 0, 10, 10};
    b.colors[0] = kRed;  // no width
    list_.add(b);
    list_.add(ui::DrawImage{{0, 0, 10, 10}, {}, 3, 0});  // fully faded
    list_.add(ui::DrawShadow{});
    QuadFrame f = build();
    EXPECT_TRUE(f.vertices.empty());
}

TEST_F(QuadBatchTest, RadiiAreLimitedToHalfTheShorterSide) {
    list_.add(ui::DrawRect{{0, 0, 20, 8}, {100, -3, 2, 4}, kRed});
    QuadFrame f = build();
    ASSERT_EQ(f.vertices.size(), 6u);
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
    build();
    std::uint64_t epoch = atlas_.epoch();
    list_.clear();
    list_.add(textOp(0, 20, layoutOf(U"ab", 5)));
    list_.add(textOp(0, 40, layoutOf(U"klmnopqr", 5)));
    QuadFrame f = build();
    ASSERT_NE(atlas_.epoch(), epoch);
    QuadFrame again = build();
    ASSERT_EQ(f.vertices.size(), again.vertices.size());
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        EXPECT_EQ(f.vertices[i].u, again.vertices[i].u) << i;
        EXPECT_EQ(f.vertices[i].v, again.vertices[i].v) << i;
    }
}

}  // namespace
}  // namespace tolva::platform::gfx
