/*
 * Checks the version order with tables of pairs, each compared in both directions, so a result
 * that depends on the order of the arguments is caught.
 */
#include "app/services/update/version.h"

#include <gtest/gtest.h>

namespace tolva::app::update {
namespace {

TEST(UpdateVersionTest, Order) {
    struct Case {
        const char *lower, *higher;
    };
    // In "1.2.0-beta.2" against "1.2.0-beta.10" the cores and "beta" tie, then 2 < 10 as numbers,
    // where text order would say the opposite. "1..2" is below "1.0.2" because its empty second
    // field counts as missing.
    const Case ordered[] = {
        {"1.2.0-beta.3", "1.2.0"},
        {"1.9.9", "1.10.0"},
        {"1.2", "1.2.0"},
        {"1.2.0", "v1.2.1"},
        {"1.2.0-beta.2", "1.2.0-beta.10"},
        {"1.2.0-9", "1.2.0-a"},
        {"1.2.0-alpha", "1.2.0-beta"},
        {"1.2.0-rc", "1.2.0-rc.1"},
        {"0.9", "1.0"},
        {"1.2.x", "1.2.y"},
        {"1.2.9", "1.2.x"},
        {"1..2", "1.0.2"},
        {"", "0"},
        {"1.0.0-beta", "1.0.0+build.1"},
    };
    for (const auto& c : ordered) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        EXPECT_EQ(compareVersions(c.lower, c.higher), std::strong_ordering::less);
        EXPECT_EQ(compareVersions(c.higher, c.lower), std::strong_ordering::greater);
    }
    // The two members are just a pair here. In "1.02.0" the leading zero is dropped, so 02 equals
    // 2.
    const Case equal[] = {
        {"v1.2.0", "1.2.0"}, {"1.2.0+build5", "1.2.0"},
        {"1.02.0", "1.2.0"}, {"1.2.0-beta.3", "v1.2.0-beta.3+x"},
        {"0010", "10"},      {"1.00000000000000000000000009", "1.9"},
    };
    for (const auto& c : equal) {
        SCOPED_TRACE(std::string(c.lower) + " = " + c.higher);
        EXPECT_EQ(compareVersions(c.lower, c.higher), std::strong_ordering::equal);
        EXPECT_EQ(compareVersions(c.higher, c.lower), std::strong_ordering::equal);
    }
    // Numbers longer than any integer still compare as numbers.
    EXPECT_EQ(compareVersions("99999999999999999999999", "100000000000000000000000"),
              std::strong_ordering::less);
}

}  // namespace
}  // namespace tolva::app::update
