/*
 * Checks the real step list for its numbering and filled entries, and the runner with small lists
 * of its own. Those lists use functions that record their number, fail, or end the process, so
 * order and stopping can be seen from outside.
 */
#include "app/program/startup/package_init.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/services/commands/command.h"

namespace tolva::app {
namespace {

// Shared by the tests of one process, so a test clears it before use.
std::vector<int>& ran() {
    static std::vector<int> numbers;
    return numbers;
}

template <int N>
Result<void> note() {
    ran().push_back(N);
    return {};
}

Result<void> broken() {
    return fail("the second step broke");
}

Result<void> leaveQuietly() {
    // Ends with status 0 and no message, which a death test does not accept as a death.
    std::_Exit(0);
}

TEST(PackageInit, StepsAreNumberedOneToTwentyFive) {
    auto steps = packageSteps();
    ASSERT_EQ(steps.size(), 25u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].number, int(i) + 1);
    // Each part's step is filled at its number.
    for (int filled : {6, 10, 21, 23})
        EXPECT_NE(steps[size_t(filled - 1)].run, nullptr) << filled;
    // Steps for another platform keep their number but have no function.
    for (int platformOnly : {3, 24})
        EXPECT_EQ(steps[size_t(platformOnly - 1)].run, nullptr);
}

TEST(PackageInit, RunsStepsInTheirOrderSkippingEmptyOnes) {
    ran().clear();
    const PackageStep steps[] = {
        {1, "one", note<1>}, {2, "two"}, {3, "three", note<3>}, {4, "four", note<4>}};
    detail::runSteps(steps);
    EXPECT_EQ(ran(), (std::vector<int>{1, 3, 4}));
}

TEST(PackageInitDeathTest, AFailingStepStopsBeforeTheNext) {
    // Were the third step to run, the program would end quietly instead.
    const PackageStep steps[] = {
        {1, "one", note<1>}, {2, "two", broken}, {3, "three", leaveQuietly}};
    EXPECT_DEATH(detail::runSteps(steps), "the second step broke");
}

TEST(PackageInit, BuildsTheTablesOnceBeforeStartUp) {
    initPackage();
    auto first = commandTable();
    ASSERT_EQ(first.size(), 215u);
    EXPECT_EQ(theme::schemes().size(), 14u);
    initPackage();
    auto second = commandTable();
    // The same address as well as the same size shows the table was not built again.
    EXPECT_EQ(second.data(), first.data());
    EXPECT_EQ(second.size(), first.size());
}

}  // namespace
}  // namespace tolva::app
