/*
 * Exercises the two ways a channel ends: closing it still lets queued items drain, while an ended
 * token stops both sides at once, blocked callers included.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolva {
namespace {

TEST(Channel, ClosedDrainsThenEnds) {
    Channel<int> ch(2, CancelToken::never());
    EXPECT_TRUE(ch.push(1));
    EXPECT_TRUE(ch.push(2));
    ch.close();
    EXPECT_FALSE(ch.push(3));
    EXPECT_EQ(ch.pop(), 1);
    EXPECT_EQ(ch.pop(), 2);
    EXPECT_EQ(ch.pop(), std::nullopt);
}

TEST(Channel, AnEndedTokenWakesEveryWaiter) {
    for (bool full : {true, false}) {
        CancelSource src;
        Channel<int> ch(1, src.token());
        if (full) {
            ASSERT_TRUE(ch.push(0));
        }
        std::thread waiter([&] {
            if (full) {
                EXPECT_FALSE(ch.push(1)) << "a push waiting for room";
            } else {
                EXPECT_EQ(ch.pop(), std::nullopt) << "a pop waiting for an item";
            }
        });
        // Gives the waiter time to block, so that the cancel has to wake it; a late thread still
        // gets the same results.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        src.cancel();
        waiter.join();
        // In the full round 0 is still queued, but pop tests the ended flag before the items.
        EXPECT_EQ(ch.pop(), std::nullopt) << "and nothing comes out after";
    }
    CancelSource ended;
    ended.cancel();
    Channel<int> late(1, ended.token());
    EXPECT_FALSE(late.push(1)) << "a token already ended";
}

}  // namespace
}  // namespace tolva
