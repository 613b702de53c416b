#include "platform/text/shape_cache.h"

#include <gtest/gtest.h>

namespace tolva::platform::text::detail {
namespace {

LayoutRef layoutOf(std::string text) {
    return std::make_shared<const Layout>(std::move(text), std::vector<Line>{});
}

TEST(ShapeCache, DropsTheLeastRecentlyUsedPastItsBound) {
    ShapeCache cache(3);
    TextStyle style;
    auto key = [&](std::string_view t) { return ShapeKey{t, &style, {}, {}}; };
    for (std::string_view t : {"a", "b", "c"})
        cache.insert(key(t), 1, layoutOf(std::string(t)));
    ASSERT_NE(cache.find(key("a"), 1), nullptr);  // "b" is now the oldest
    cache.insert(key("d"), 1, layoutOf("d"));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find(key("b"), 1), nullptr);
    EXPECT_NE(cache.find(key("a"), 1), nullptr);
    EXPECT_NE(cache.find(key("d"), 1), nullptr);
}

TEST(ShapeCache, KeysHoldTheirOwnCopies) {
    ShapeCache cache;
    TextStyle style;
    style.family = "monospace";
    {
        std::string text = "temporary";
        TextStyle copy = style;
        cache.insert(ShapeKey{text, &copy, "spans", Fit{10, 2}}, 1, layoutOf(text));
    }
    EXPECT_NE(cache.find(ShapeKey{"temporary", &style, "spans", Fit{10, 2}}, 1), nullptr);
    EXPECT_EQ(cache.find(ShapeKey{"temporary", &style, "spans", Fit{10, 3}}, 1), nullptr);
    EXPECT_EQ(cache.find(ShapeKey{"temporary", &style, "", Fit{10, 2}}, 1), nullptr);
}

TEST(ShapeCache, StaysWithinItsByteBound) {
    ShapeCache cache(1000, 4096);
    TextStyle style;
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(std::string(100, 'a') + std::to_string(i));
    for (const auto& t : texts)
        cache.insert(ShapeKey{t, &style, {}, {}}, 1, layoutOf(t));
    EXPECT_LE(cache.bytes(), 4096u);
    EXPECT_GT(cache.size(), 0u);
    EXPECT_NE(cache.find(ShapeKey{texts.back(), &style, {}, {}}, 1), nullptr);
}

TEST(ShapeCache, ANewGenerationEmptiesIt) {
    ShapeCache cache;
    TextStyle style;
    cache.insert(ShapeKey{"x", &style, {}, {}}, 1, layoutOf("x"));
    EXPECT_EQ(cache.find(ShapeKey{"x", &style, {}, {}}, 2), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace tolva::platform::text::detail
