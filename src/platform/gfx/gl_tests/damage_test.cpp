#include "platform/ui/damage.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/gl_fixture.h"

namespace tolva::platform::gfx {
namespace {
using namespace gltest;

using DamageTest = GlFixture;

// A panel with a rounded box, a clipped translucent box and a caret at
// `caretX`.
void scene(ui::DisplayList& l, float caretX) {
    l.clear();
    l.add(ui::DrawRect{{0, 0, 64, 64}, {}, Color::rgb(0x202020)});
    l.add(ui::DrawRect{{4, 4, 56, 20}, ui::Radii{6, 6, 6, 6}, Color::rgb(0x3050A0)});
    l.add(ui::PushClip{{6, 30, 50, 20}, {}, false});
    l.add(ui::DrawRect{{6, 30, 50, 20}, {}, Color::rgb(0x404040, 200)});
    l.add(ui::PopClip{});
    l.add(ui::DrawRect{{caretX, 32, 2, 14}, {}, kWhite});
}

TEST_F(DamageTest, APartialRedrawShowsWhatAWholeOneWould) {
    scene(list_, 20);
    text(8, 44, "abc", kGreen);
    ui::DisplayList before = list_;
    renderer_->drawDamaged(list_, width_, height_, kBackground, {0, 0, 64, 64});

    scene(list_, 26);
    text(8, 44, "abd", kGreen);
    auto damage = ui::damageBetween(before, list_);
    ASSERT_TRUE(damage);
    EXPECT_LT(damage->w * damage->h, 64.f * 64 / 2) << *damage;
    renderer_->drawDamaged(list_, width_, height_, kBackground, *damage);
    glFinish();
    std::vector<Color> partial = pixels(0, 0, width_, height_);

    draw();
    std::vector<Color> whole = pixels(0, 0, width_, height_);
    ASSERT_EQ(partial.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(partial[i], whole[i]) << "pixel " << i % 64 << "," << i / 64;
}

TEST_F(DamageTest, OutsideTheDamageTheKeptImageStays) {
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kRed});
    renderer_->drawDamaged(list_, width_, height_, kBackground, {0, 0, 64, 64});
    list_.clear();
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kBlue});
    renderer_->drawDamaged(list_, width_, height_, kBackground, {10, 10, 8, 8});
    glFinish();
    EXPECT_EQ(pixel(12, 12), kBlue);
    EXPECT_EQ(pixel(30, 30), kRed);
    EXPECT_EQ(pixel(9, 12), kRed);

    // Another size has no kept image: everything is drawn.
    resize(48, 48);
    renderer_->drawDamaged(list_, width_, height_, kBackground, {10, 10, 8, 8});
    glFinish();
    EXPECT_EQ(pixel(30, 30), kBlue);
}

}  // namespace
}  // namespace tolva::platform::gfx
