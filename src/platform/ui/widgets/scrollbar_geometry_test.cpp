#include "platform/ui/widgets/scrollbar_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolva::platform::ui::widgets {
namespace {

TEST(ScrollbarGeometry, ThumbForTrackViewContentAndOffset) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float track, view, content, offset, minThumb;
        ThumbSpan want;
    };
    const Case cases[] = {
        {100, 100, 400, 0, 20, {0, 25}},     // a quarter of the content in view
        {100, 100, 400, 300, 20, {75, 25}},  // at the end
        {100, 100, 400, 150, 20, {37.5f, 25}},
        {100, 100, 400, 999, 20, {75, 25}},     // offset past the end: clamped
        {100, 100, 400, -50, 20, {0, 25}},      // before the start: clamped
        {100, 100, 10000, 0, 20, {0, 20}},      // long content: the minimum length
        {100, 100, 10000, 9900, 20, {80, 20}},  // which still reaches the end
        {100, 100, 100, 0, 20, {0, 100}},       // nothing to scroll
        {100, 100, 50, 30, 20, {0, 100}},       // content shorter than the view
        {10, 100, 10000, 9900, 20, {0, 10}},    // a track shorter than the minimum
        {0, 100, 400, 10, 20, {0, 0}},          // no track
        {100, 100, inf, 10, 20, {0, 100}},      // nonsense measures scroll nothing
    };
    for (const Case& c : cases) {
        ThumbSpan got = thumbSpan(c.track, c.view, c.content, c.offset, c.minThumb);
        EXPECT_FLOAT_EQ(got.start, c.want.start) << c.track << " " << c.content << " " << c.offset;
        EXPECT_FLOAT_EQ(got.length, c.want.length) << c.track << " " << c.content;
    }
    EXPECT_EQ(kTrackWidth, 10);
}

TEST(ScrollbarGeometry, OffsetForThumbInvertsThumbSpan) {
    for (float content : {150.f, 400.f, 5000.f, 100000.f}) {
        for (float offset = 0; offset <= content - 100; offset += (content - 100) / 7) {
            ThumbSpan s = thumbSpan(200, 100, content, offset);
            EXPECT_NEAR(offsetForThumb(200, 100, content, s.start), offset, content * 1e-4f);
        }
    }
    EXPECT_FLOAT_EQ(offsetForThumb(100, 100, 400, -10), 0);
    EXPECT_FLOAT_EQ(offsetForThumb(100, 100, 400, 500), 300);
    EXPECT_FLOAT_EQ(offsetForThumb(100, 100, 80, 10), 0);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
