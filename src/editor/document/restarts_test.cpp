/*
 * Checks how syntax restart lines follow edits, mostly through a Buffer: restarts are set, an edit
 * is made and a snapshot is read. One test calls moveRestarts directly to reach lines beyond the
 * end.
 */
#include "editor/document/restarts.h"

#include <gtest/gtest.h>

#include "editor/document/buffer.h"

namespace tolva::editor {
namespace {

std::vector<int64_t> restartsOf(Buffer& b) {
    // The 99 stands for having no list at all, so that this can't pass for an empty list.
    return b.Snapshot().Restarts().value_or(std::vector<int64_t>{99});
}

TEST(Restarts, SetDropsConsecutiveDuplicates) {
    auto b = NewBuffer("0\n1\n2\n3\n4\n5\n");
    b->setRestarts({3, 3, 5});
    EXPECT_EQ(restartsOf(*b), (std::vector<int64_t>{3, 5}));
}

TEST(Restarts, FollowEdits) {
    struct Case {
        std::string name;
        std::vector<Edit> batch;
        std::vector<int64_t> want;
    };
    // Lines 0..5, each "L<n>\n"; restarts at 2 and 4.
    const Case cases[] = {
        {"insertion at the line start keeps it", {{6, 6, "new\n"}}, {2, 5}},
        {"inserting a line above moves it down", {{0, 0, "new\n"}}, {3, 5}},
        {"deleting the whole line above moves it up", {{3, 6, ""}}, {1, 3}},
        {"a line start inside a replaced range is dropped", {{5, 7, "x"}}, {3}},
        {"joining lines after keeps it", {{8, 9, ""}}, {2, 3}},
        {"an edit inside the line keeps it", {{7, 7, "zz"}}, {2, 4}},
        {"everything replaced", {{0, 18, "flat"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewBuffer("L0\nL1\nL2\nL3\nL4\nL5\n");
        b->setRestarts({2, 4});
        b->Edit(c.batch);
        EXPECT_EQ(restartsOf(*b), c.want);
    }
}

TEST(Restarts, LinesPastTheEndAreDropped) {
    rope::Text old(rope::Build("a\nb\n"));
    rope::Text now(rope::Build("a\nb\nc"));
    EXPECT_EQ(moveRestarts({1, 3, 7}, {{4, 4, 4, 5}}, old, now), (std::vector<int64_t>{1}));
    EXPECT_EQ(moveRestarts({}, {{4, 4, 4, 5}}, old, now), std::vector<int64_t>{});
}

TEST(Restarts, BufferWithoutRestartsHasNone) {
    auto b = NewBuffer("a\nb");
    b->Edit(std::vector<Edit>{{0, 0, "x\n"}});
    EXPECT_FALSE(b->Snapshot().Restarts());
    // An empty list is not the same as none: it stays present through the next edit.
    b->setRestarts({});
    b->Edit(std::vector<Edit>{{0, 0, "y\n"}});
    EXPECT_EQ(b->Snapshot().Restarts(), std::vector<int64_t>{});
}

}  // namespace
}  // namespace tolva::editor
