/*
 * Checks the shaped-layout cache through its public calls alone: insertion, lookup, size and byte
 * count. Four tests each pin one rule: eviction order, key ownership, the byte bound and
 * generation changes. The last test drives the cache and a simple list with the same random
 * operations and compares them after each step. Layouts here have no lines, since the cache is
 * judged on which object it returns and not on shaping.
 */
#include "platform/text/shape_cache.h"

#include <gtest/gtest.h>

#include <list>
#include <random>

#include "base/random_testing.h"

namespace tolva::platform::text::detail {
namespace {

LayoutRef layoutOf(std::string text) {
    return std::make_shared<const Layout>(std::move(text), std::vector<Line>{});
}

// With room for three, a, b and c fill the cache. Looking up a makes it the most recent, so the
// order is a, c, b and inserting d pushes out b. Were lookups not counted as use, a would go
// instead.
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

// The inserted key views a string and points at a style that are both gone when the block ends.
// The later lookup can succeed only if the entry compares against copies of its own. The two
// misses change one part each, the line limit (2 to 3) and the spans, to show that both belong to
// the key.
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
    // The texts alone come to 20,490 bytes, about five times the byte bound, while 200 entries
    // stay far below the count bound of 1000. Only the byte bound can force drops here.
    for (int i = 0; i < 200; ++i)
        texts.push_back(std::string(100, 'a') + std::to_string(i));
    for (const auto& t : texts)
        cache.insert(ShapeKey{t, &style, {}, {}}, 1, layoutOf(t));
    EXPECT_LE(cache.bytes(), 4096u);
    EXPECT_GT(cache.size(), 0u);
    // The text inserted last is the most recently used, so it has to outlive the evictions its own
    // insertion caused.
    EXPECT_NE(cache.find(ShapeKey{texts.back(), &style, {}, {}}, 1), nullptr);
}

TEST(ShapeCache, ANewGenerationEmptiesIt) {
    ShapeCache cache;
    TextStyle style;
    cache.insert(ShapeKey{"x", &style, {}, {}}, 1, layoutOf("x"));
    // The lookup alone, with a newer generation, has to empty the cache; no insertion is needed
    // first.
    EXPECT_EQ(cache.find(ShapeKey{"x", &style, {}, {}}, 2), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

// The cache against a plain least-recently-used list: the same hits, the same layouts,
// the same size and bytes after every step, through evictions by count and by bytes,
// reuse of dropped entries and generation changes.
TEST(ShapeCache, MatchesAListModelUnderRandomUse) {
    struct Key {
        std::string text;
        int style;
        std::string spans;
        Fit fit;
        bool operator==(const Key&) const = default;
    };
    struct Held {
        Key key;
        LayoutRef layout;
        size_t bytes;
    };
    std::vector<TextStyle> styles(2);
    styles[1].family = "monospace";
    styles[1].size = 20;
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        const size_t maxEntries = 24;
        const size_t maxBytes = 24 * 1024;
        ShapeCache cache(maxEntries, maxBytes);
        std::list<Held> model;  // most recently used first
        uint64_t generation = 1;
        auto shapeKey = [&](const Key& k) {
            return ShapeKey{k.text, &styles[k.style], k.spans, k.fit};
        };
        auto findInModel = [&](const Key& k) {
            return std::find_if(model.begin(), model.end(),
                                [&](const Held& h) { return h.key == k; });
        };
        for (int step = 0; step < 4000; ++step) {
            // The parts give 60 × 3 × 2 × 2 × 2 = 1440 possible keys, many differing in just one
            // part, against room for 24. Lengths vary by up to 400 characters so that entries
            // weigh differently.
            Key k{"line " + std::to_string(pick(60)) + std::string(pick(3) * 200, 'x'),
                  static_cast<int>(pick(2)), pick(4) == 0 ? "s" : "",
                  Fit{pick(3) == 0 ? 50.f : 0.f, 1}};
            int op = static_cast<int>(pick(100));
            // A zero also falls into the lookup branch below, so the cache sees the new generation
            // in this same step. Without a call, it would still hold its old entries when the
            // sizes are compared.
            if (op == 0) {
                ++generation;
                model.clear();
            }
            if (op < 50) {
                LayoutRef got = cache.find(shapeKey(k), generation);
                auto it = findInModel(k);
                if (it == model.end()) {
                    EXPECT_EQ(got, nullptr) << step;
                } else {
                    EXPECT_EQ(got, it->layout) << step;
                    model.splice(model.begin(), model, it);
                }
            } else {
                LayoutRef layout = layoutOf(k.text);
                cache.insert(shapeKey(k), generation, layout);
                // Inserting a key already held leaves the model alone: the first layout stays and
                // its place in the order does not change. The cache is held to the same behaviour.
                if (findInModel(k) == model.end()) {
                    model.push_front({k, layout, ShapeCache::entryBytes(shapeKey(k), *layout)});
                    auto total = [&] {
                        size_t n = 0;
                        for (const Held& h : model)
                            n += h.bytes;
                        return n;
                    };
                    // The newest entry stays even when it alone exceeds the byte bound, hence the
                    // check for more than one.
                    while (model.size() > 1 && (model.size() > maxEntries || total() > maxBytes))
                        model.pop_back();
                }
            }
            size_t modelBytes = 0;
            for (const Held& h : model)
                modelBytes += h.bytes;
            ASSERT_EQ(cache.size(), model.size()) << step;
            ASSERT_EQ(cache.bytes(), modelBytes) << step;
            ASSERT_LE(cache.size(), maxEntries);
        }
    }
}

}  // namespace
}  // namespace tolva::platform::text::detail
