#include "editor/view/paint/change_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/view/paint/gutter_testing.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;

using testing::PaintedEditor;

// StripeList as (top, height) pairs.
using StripeList = std::vector<std::pair<float, float>>;

StripeList stripesIn(ui::Rect r, double phase) {
    StripeList out;
    barStripes(
        [&](ui::Rect s) {
            EXPECT_EQ(s.x, r.x);
            EXPECT_EQ(s.w, r.w);
            out.emplace_back(s.y, s.h);
        },
        r, phase);
    return out;
}

TEST(ChangeBar, Stripes) {
    struct Case {
        float y, h;
        double phase;
        StripeList want;
    };
    const Case cases[] = {
        {10, 10, 0, {{10, 2}, {14, 2}, {18, 2}}},
        // The content position of the top decides: one past a start cuts the
        // first stripe.
        {10, 10, 1, {{10, 1}, {13, 2}, {17, 2}}},
        {10, 10, 2, {{12, 2}, {16, 2}}},
        {10, 10, 4, {{10, 2}, {14, 2}, {18, 2}}},
        // Negative phases are brought into 0..4.
        {10, 10, -1, {{11, 2}, {15, 2}, {19, 1}}},
        {10, 10, -4, {{10, 2}, {14, 2}, {18, 2}}},
        {10, 10, -6, {{12, 2}, {16, 2}}},
        {10, 10, 0.5, {{10, 1.5F}, {13.5F, 2}, {17.5F, 2}}},
        {0, 1, 0, {{0, 1}}},
        {0, 0, 0, {}},
        {0, -3, 0, {}},
        {0, 10, 1e12 + 2, {{2, 2}, {6, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripesIn({5, c.y, 4, c.h}, c.phase), c.want)
            << c.y << " " << c.h << " " << c.phase;
    }
}

struct BarFixture : PaintedEditor {
    BarFixture() : PaintedEditor("a") {}

    // The stripes painted for a bar at content y `top`, 20 high.
    StripeList paint(double top, bool stripes, ui::Rect clip = {}) {
        ui::Painter p = painter();
        if (!clip.empty()) p.pushClip(clip);
        paintBar(*e, p, {0, float(top - e->scroll.y) + e->frame.box.y, 4, 20},
                 ui::Color::rgb(0xFF0000), stripes);
        StripeList out;
        for (const ui::DrawRect& r : rects())
            out.emplace_back(r.rect.y, r.rect.h);
        return out;
    }
};

TEST(ChangeBar, SolidIsOneFill) {
    BarFixture b;
    EXPECT_EQ(b.paint(20, false), (StripeList{{20, 20}}));
}

TEST(ChangeBar, StripesStayWithTheContentWhenScrolled) {
    BarFixture b;
    const StripeList still = b.paint(20, true);
    EXPECT_EQ(still, (StripeList{{20, 2}, {24, 2}, {28, 2}, {32, 2}, {36, 2}}));
    b.e->scroll.y = 1;
    StripeList moved = b.paint(20, true);
    ASSERT_EQ(moved.size(), still.size());
    for (size_t i = 0; i < still.size(); i++)
        EXPECT_EQ(moved[i].first, still[i].first - 1) << i;
    // In a box lower in the window the pattern keeps to the content.
    b.e->scroll.y = 0;
    b.e->frame.box.y = 7;
    moved = b.paint(20, true);
    ASSERT_EQ(moved.size(), still.size());
    for (size_t i = 0; i < still.size(); i++)
        EXPECT_EQ(moved[i].first, still[i].first + 7) << i;
}

TEST(ChangeBar, StripesOnlyInTheVisibleRectangle) {
    BarFixture b;
    // A clip from y 29 to 35: the stripes of content 28 and 32, cut.
    EXPECT_EQ(b.paint(20, true, {0, 29, 100, 6}), (StripeList{{29, 1}, {32, 2}}));
    EXPECT_EQ(b.paint(20, true, {0, 100, 100, 6}), StripeList{});
}

}  // namespace
}  // namespace tolva::editor
