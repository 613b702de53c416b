/*
 * Runs the cache against a view with a fake text system, whose count of shaping calls shows
 * whether a line was laid out from scratch. The tests ask for lines, end frames by hand and then
 * look at which layouts are left.
 */
#include "editor/view/measure/line_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

struct CacheView {
    explicit CacheView(int lines) {
        setTextSystem(v, &sys);
        setStyle(v, {}, 4, 1.5, 1);
        std::string s;
        for (int i = 0; i < lines; i++)
            s += "line " + std::to_string(i) + "\t;\n";
        v.text = rope::Text().Replace(0, 0, s);
    }

    // Declared before the view that holds its address, so it is destroyed after it.
    platform::text::FakeTextSystem sys;
    ViewState v;
    LineCache cache;
};

TEST(LineCache, LaysOutTheLine) {
    CacheView c(3);
    LineLayout& l = c.cache.line(c.v, 1);
    EXPECT_EQ(l.n, 1);
    EXPECT_EQ(l.start, 9);
    EXPECT_EQ(l.text, "line 1\t;");
    EXPECT_EQ(l.disp, "line 1  ;");
    ASSERT_EQ(l.rows.size(), 1U);
    EXPECT_GT(l.width, 0);
    EXPECT_FLOAT_EQ(c.v.measured.widest(), l.width);
}

TEST(LineCache, PrunesOnlyAboveItsSize) {
    for (const size_t count : {LineCache::kKeep, LineCache::kKeep + 1}) {
        CacheView c(600);
        for (size_t i = 0; i < count; i++)
            c.cache.line(c.v, static_cast<int64_t>(i));
        for (int frame = 0; frame < 3; frame++) {
            c.cache.line(c.v, 0);  // visible all along
            c.cache.endFrame();
        }
        EXPECT_EQ(c.cache.size(), count == LineCache::kKeep ? count : 1U) << count;
        EXPECT_TRUE(c.cache.has(0));
    }
}

TEST(LineCache, KeepsTheLastTwoFramesLines) {
    CacheView c(600);
    for (int64_t i = 0; i < 600; i++)
        c.cache.line(c.v, i);
    c.cache.endFrame();
    c.cache.line(c.v, 7);
    c.cache.endFrame();
    c.cache.endFrame();
    // Line 7 was asked for two frames ago, the rest three.
    EXPECT_TRUE(c.cache.has(7));
    EXPECT_EQ(c.cache.size(), 1U);
}

TEST(LineCache, VisibleLinesAreNotShapedAgain) {
    CacheView c(100);
    for (int frame = 0; frame < 2; frame++) {
        for (int64_t i = 0; i < 50; i++)
            c.cache.line(c.v, i);
        c.cache.endFrame();
        c.v.shaped.endFrame();
    }
    // Counted after two warm-up frames, so only repeated requests can raise it.
    const int shapes = c.sys.shapeCount();
    for (int frame = 0; frame < 5; frame++) {
        for (int64_t i = 0; i < 50; i++)
            c.cache.line(c.v, i);
        c.cache.endFrame();
        c.v.shaped.endFrame();
    }
    EXPECT_EQ(c.sys.shapeCount(), shapes);
}

TEST(LineCache, ForgetDropsARange) {
    CacheView c(20);
    for (int64_t i = 0; i < 20; i++)
        c.cache.line(c.v, i);
    // Both ends are included, so five lines go, erased key by key since 4 is below 20.
    c.cache.forget(5, 9);
    EXPECT_EQ(c.cache.size(), 15U);
    EXPECT_FALSE(c.cache.has(5));
    EXPECT_TRUE(c.cache.has(10));
    // The span of 200 exceeds the 15 layouts left, which takes the scanning branch.
    c.cache.forget(-100, 100);
    EXPECT_EQ(c.cache.size(), 0U);
}

}  // namespace
}  // namespace tolva::editor
