/*
 * Checks the value helpers of input events without building a window: key numbering, the code
 * bindings match, wheel scaling and UTF-16 offset conversion. The tests share no state.
 */
#include "platform/ui/event.h"

#include <gtest/gtest.h>

namespace tolva::platform::ui {
namespace {

// Literal numbers pin the codes at both ends of each range, so renumbering the constants fails
// here.
TEST(Keys, NumberingMatchesTheKeyTables) {
    EXPECT_EQ(keys::function(1), 16);
    EXPECT_EQ(keys::function(12), 27);
    EXPECT_EQ(keys::function(0), keys::None);
    EXPECT_EQ(keys::function(13), keys::None);
    EXPECT_EQ(keys::digit(0), 40);
    EXPECT_EQ(keys::digit(9), 49);
    EXPECT_EQ(keys::digit(10), keys::None);
    EXPECT_EQ(keys::letter('a'), 50);
    EXPECT_EQ(keys::letter('Z'), 75);
    EXPECT_EQ(keys::letter('1'), keys::None);
    // Back and Forward are checked for order only.
    EXPECT_GT(keys::Back, keys::Z);
    EXPECT_GT(keys::Forward, keys::Back);
}

TEST(Keys, BindingCodeFallsBackToPhysical) {
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((KeyDown{.key = keys::A, .physical = keys::Q}.code()), keys::A);
    EXPECT_EQ((KeyDown{.key = keys::None, .physical = keys::Q}.code()), keys::Q);
    EXPECT_EQ((KeyUp{.key = keys::None, .physical = keys::K}.code()), keys::K);
}

TEST(Wheel, TicksBecomePixels) {
    // -1.5 ticks at 40 pixels each give -60.
    Wheel w = wheelFromTicks({1, 2}, {0, -1.5f}, mods::Shift, Time{5});
    EXPECT_EQ(w.delta, (Point{0, -60}));
    EXPECT_EQ(w.ticks, (Point{0, -1.5f}));
    EXPECT_EQ(w.mods, mods::Shift);
    EXPECT_EQ(timeOf(Event{w}), Time{5});
}

TEST(Utf16ByteOffset, Table) {
    struct Case {
        std::string_view text;
        std::int64_t units;
        std::int64_t bytes;
    };
    // With 3 units, "a" uses one and the pair two, giving 1 + 4 = 5 bytes. The last text is split
    // because "\xffa" would read as one hex escape.
    const Case cases[] = {
        {"", 0, 0},
        {"", 3, 0},
        {"abc", -1, 0},
        {"abc", 2, 2},
        {"abc", 9, 3},
        {"世界", 1, 3},          // three bytes, one unit each
        {"a\U0001F600b", 1, 1},  // before the pair
        {"a\U0001F600b", 2, 1},  // inside the pair: start of the character
        {"a\U0001F600b", 3, 5},
        {"a\U0001F600b", 4, 6},
        {"\xff"
         "a",
         1, 1},  // an invalid byte is one unit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ByteOffset(c.text, c.units), c.bytes) << c.text << " @" << c.units;
    }
}

}  // namespace
}  // namespace tolva::platform::ui
