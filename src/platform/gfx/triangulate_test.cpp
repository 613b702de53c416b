/*
 * Checks triangulations by area: the triangles' areas, each taken as positive, must add up to the
 * polygon's own. An overlap or a triangle outside the outline makes the sum too large, and a gap
 * makes it too small. Fixed shapes, degenerate input and seeded random outlines are covered.
 */
#include "platform/gfx/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "base/random_testing.h"

namespace tolva::platform::gfx {
namespace {
using ui::Point;

float area(std::span<const Point> p) {
    float a = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::abs(a) / 2;
}

float coveredArea(std::span<const Point> p, const std::vector<TriangleIndexes>& ts) {
    float sum = 0;
    for (const auto& t : ts) {
        const Point tri[3] = {p[t[0]], p[t[1]], p[t[2]]};
        sum += area(tri);
    }
    return sum;
}

TEST(Triangulate, SimplePolygonsOfEitherWindingAreCoveredExactly) {
    const std::vector<std::vector<Point>> cases = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 10}, {10, 10}, {10, 0}, {0, 0}},
        {{8, 8}, {24, 8}, {24, 40}, {56, 40}, {56, 56}, {8, 56}},  // an L
        {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}},              // a deep notch
        {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},              // a straight corner
    };
    for (const auto& poly : cases) {
        auto ts = triangulate(poly);
        EXPECT_NEAR(coveredArea(poly, ts), area(poly), 1e-3) << poly.size();
        for (const auto& t : ts)
            for (std::uint32_t i : t)
                EXPECT_LT(i, poly.size());
    }
}

TEST(Triangulate, DegenerateAndCrossingInputsGiveBoundedResults) {
    EXPECT_TRUE(triangulate(std::vector<Point>{{0, 0}, {1, 1}}).empty());
    // Points on one line have area 0, and the fan drops their flat triangle.
    EXPECT_TRUE(triangulate(std::vector<Point>{{0, 0}, {1, 1}, {2, 2}}).empty());
    // A bow tie crosses itself: it is split without hanging or reading out of range.
    std::vector<Point> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    for (const auto& t : triangulate(bowTie))
        for (std::uint32_t i : t)
            EXPECT_LT(i, bowTie.size());
}

TEST(Triangulate, RandomStarShapesAreCoveredWithoutOverlap) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        std::uniform_real_distribution<float> radius(5, 50);
        for (int round = 0; round < 200; ++round) {
            // Between 3 and 42 corners, well below the ear clipping limit.
            std::size_t n = 3 + rng() % 40;
            std::vector<Point> poly;
            for (std::size_t i = 0; i < n; ++i) {
                // The angles only rise and the radii are positive, so the outline goes once round
                // (100,100) without crossing itself.
                float a = 2 * std::numbers::pi_v<float> * float(i) / float(n);
                float r = radius(rng);
                poly.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
            }
            auto ts = triangulate(poly);
            // A simple polygon of n corners needs n - 2 triangles, or fewer when straight corners
            // are dropped.
            EXPECT_LE(ts.size(), n - 2);
            EXPECT_NEAR(coveredArea(poly, ts), area(poly), area(poly) * 1e-4) << round;
        }
    }
}

}  // namespace
}  // namespace tolva::platform::gfx
