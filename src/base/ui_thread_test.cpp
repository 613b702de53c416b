/*
 * Marks the test's own thread as the UI thread, then compares the answers there, inside nested
 * scopes and on a second thread.
 */
#include "base/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolva {
namespace {

TEST(UiThreadTest, BlockingIsAllowedOffTheUiThreadOrInsideAScope) {
    markUiThread();
    EXPECT_TRUE(onUiThread());
    EXPECT_FALSE(mayBlockHere());
    {
        AllowBlocking scope;
        // The count reaches 2 here and must be back at 0 after the block.
        AllowBlocking nested;
        EXPECT_TRUE(mayBlockHere());
    }
    EXPECT_FALSE(mayBlockHere());
    bool elsewhere = false;
    // The join comes before `elsewhere` is read, so the two threads do not race on it.
    std::thread([&] { elsewhere = mayBlockHere() && !onUiThread(); }).join();
    EXPECT_TRUE(elsewhere);
}

}  // namespace
}  // namespace tolva
