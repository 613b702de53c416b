/*
 * Checks the rulers text in both directions: which typed fields survive parsing, and that a
 * formatted list parses back to itself.
 */
#include "app/ui/settings_dialog/rulers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolva::app {
namespace {

TEST(Rulers, ParseKeepsNumbersAboveZeroInOrder) {
    struct Case {
        std::string text;
        std::vector<int64_t> want;
    };
    // The rows cover both ends of the integer range: 9223372036854775808 is one above INT64_MAX
    // and is dropped, while the 5 after it stays. The row with a stray \xff byte shows that a
    // broken byte spoils its field and does not separate.
    const Case cases[] = {
        {"80,120", {80, 120}},
        {"120 80 80", {120, 80, 80}},
        {"0, -5, abc, 100", {100}},
        {"+72", {72}},
        {"", {}},
        {" ,, 80 ,", {80}},
        {"80\t100\u3000120\u00a0130\n140", {80, 100, 120, 130, 140}},
        {"9223372036854775807", {INT64_MAX}},
        {"9223372036854775808, 5", {5}},
        {"-9223372036854775808", {}},
        {"1.5, 2e3, 0x10, ++4, +-4, 7a, -0, +0", {}},
        {"\xff"
         "80",
         {}},
        {"+9223372036854775807 3", {INT64_MAX, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRulers(c.text), c.want);
    }
}

TEST(Rulers, FormatJoinsWithACommaAndASpaceAndReadsBack) {
    EXPECT_EQ(formatRulers({}), "");
    EXPECT_EQ(formatRulers({80}), "80");
    EXPECT_EQ(formatRulers({80, 120, 80}), "80, 120, 80");
    const std::vector<int64_t> big = {INT64_MAX, 1};
    EXPECT_EQ(formatRulers(big), "9223372036854775807, 1");
    // The space after the comma yields an empty field, which parsing skips.
    EXPECT_EQ(parseRulers(formatRulers(big)), big);
}

}  // namespace
}  // namespace tolva::app
