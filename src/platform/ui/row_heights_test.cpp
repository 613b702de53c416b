/*
 * Puts the row heights under test and a plain vector of heights through the same random edits, and
 * after each edit compares count, total, tops and the row at a position with sums computed afresh
 * from the vector. A second test uses ten million rows, whose total lies far beyond the whole
 * numbers a float can hold exactly, to show that positions stay exact to the pixel.
 */
#include "platform/ui/row_heights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/random_testing.h"

namespace tolva::platform::ui {
namespace {

// Sets, growth, shrinking and resets against a plain list of heights.
TEST(RowHeights, AgreesWithPlainPrefixSums) {
    for (auto seed : testing::seeds(1, 20)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        RowHeights heights;
        std::vector<float> model;
        std::vector<double> tops;
        auto top = [&](std::size_t row) { return tops[row]; };
        for (int64_t step = 0; step < testing::steps(400); ++step) {
            // Heights of 0 … 40, zero often enough to meet rows of no height.
            float h = float(std::max<int64_t>(0, rng.between(-10, 40)));
            switch (rng.below(10)) {
                case 0:
                    model.assign(std::size_t(rng.below(300)), h);
                    heights.reset(model.size(), h);
                    break;
                case 1:
                case 2:
                    model.resize(std::size_t(rng.below(300)), h);
                    heights.resize(model.size(), h);
                    break;
                default:
                    // An empty list has no row to set; the break leaves only the switch, so the
                    // comparisons below still run.
                    if (model.empty()) break;
                    std::size_t row = std::size_t(rng.below(int64_t(model.size())));
                    model[row] = h;
                    heights.set(row, h);
            }
            // One entry longer than the model, so that top(count) is the total.
            tops.assign(model.size() + 1, 0);
            for (std::size_t i = 0; i < model.size(); ++i)
                tops[i + 1] = tops[i] + model[i];
            ASSERT_EQ(heights.count(), model.size());
            // Exact equality holds because the heights are whole numbers, which doubles add
            // without rounding.
            ASSERT_EQ(heights.total(), top(model.size()));
            for (int probe = 0; probe < 8; ++probe) {
                // The extra one lets `row` equal the count, the largest argument top() accepts.
                std::size_t row = std::size_t(rng.below(int64_t(model.size()) + 1));
                ASSERT_EQ(heights.top(row), top(row)) << "row " << row;
                double y = double(rng.between(-5, int64_t(top(model.size())) + 5));
                // The last row whose top is at most y, rows of no height passed.
                std::size_t want = 0;
                for (std::size_t i = 0; i < model.size(); ++i)
                    if (top(i) <= y && model[i] > 0 && top(i) + model[i] > y) want = i;
                if (!model.empty() && y >= top(model.size())) want = model.size() - 1;
                if (y <= 0) want = 0;
                if (!model.empty() && y > 0 && y < top(model.size())) {
                    ASSERT_EQ(heights.rowAt(y), want) << "y " << y;
                }
            }
        }
    }
}

TEST(RowHeights, LongListsSumInWholePixels) {
    RowHeights heights;
    heights.reset(10'000'000, 21);
    EXPECT_EQ(heights.total(), 210'000'000.0);
    EXPECT_EQ(heights.top(9'999'999), 209'999'979.0);
    EXPECT_EQ(heights.rowAt(209'999'979.0), 9'999'999u);
    EXPECT_EQ(heights.rowAt(209'999'978.0), 9'999'998u);
    // One more pixel in row 0 pushes the last row's top to 209'999'980, so position 209'999'979
    // now falls in the row before it.
    heights.set(0, 22);
    EXPECT_EQ(heights.rowAt(209'999'979.0), 9'999'998u);
}

}  // namespace
}  // namespace tolva::platform::ui
