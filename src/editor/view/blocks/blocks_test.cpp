/*
 * Checks how host blocks given to a drawn editor are accepted, kept, moved and shown. setBlocks
 * filters and sorts them into view.blocks.list and marks the rows stale when the list differs;
 * blockRows rebuilds the rows and clears that mark, so tests call it before asserting that nothing
 * went stale. Edits go through sync before positions are read. The last test pairs a block with a
 * replacement that hides its line.
 */
#include "editor/view/blocks/blocks.h"

#include <gtest/gtest.h>

#include "editor/edit/editing_testing.h"
#include "editor/view/blocks/blocks_testing.h"
#include "editor/view/decorations/replacements.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;
using testing::hostBlock;

std::vector<std::pair<int64_t, bool>> slots(const Editor& e) {
    std::vector<std::pair<int64_t, bool>> out;
    for (const AppBlock& b : e.view.blocks.list)
        out.emplace_back(b.block.Line, b.block.Above);
    return out;
}

TEST(Blocks, AcceptedSortedAndFiltered) {
    auto e = drawnEditor("0\n1\n2\n3\n4\n5\n6|");
    Block noContent;
    noContent.Line = 1;
    setBlocks(*e, {hostBlock(5, false), hostBlock(5, true), hostBlock(2, false), noContent,
                   hostBlock(-1, true), hostBlock(7, true)});
    using Slot = std::pair<int64_t, bool>;
    EXPECT_EQ(slots(*e), (std::vector<Slot>{{2, false}, {5, true}, {5, false}}));
    EXPECT_TRUE(e->view.blocks.stale);
}

TEST(Blocks, SameListKeepsIdsAndMeasuredHeights) {
    auto e = drawnEditor("a\nb\nc|");
    setBlocks(*e, {hostBlock(1, false), hostBlock(1, false)});
    const int64_t first = e->view.blocks.list[0].id, second = e->view.blocks.list[1].id;
    e->view.blocks.list[0].height = 40;
    e->view.blocks.list[0].measured = true;
    // Building the rows clears the mark left by the first setBlocks; without this call the check
    // after the second one could not show that an equal list leaves the rows alone.
    blockRows(*e);
    EXPECT_FALSE(e->view.blocks.stale);
    setBlocks(*e, {hostBlock(1, false), hostBlock(1, false)});
    EXPECT_FALSE(e->view.blocks.stale);
    EXPECT_EQ(e->view.blocks.list[0].id, first);
    // Both blocks look the same, so their ids also show that equal blocks are matched in order and
    // not both to the first one.
    EXPECT_EQ(e->view.blocks.list[1].id, second);
    EXPECT_EQ(blockHeight(e->view, e->view.blocks.list[0]), 40);
    // Before measuring: its own height, else one line.
    EXPECT_EQ(blockHeight(e->view, e->view.blocks.list[1]), 20);
    setBlocks(*e, {hostBlock(2, true, 30)});
    EXPECT_TRUE(e->view.blocks.stale);
    // A block that matches none of the old ones gets a new, higher id.
    EXPECT_GT(e->view.blocks.list[0].id, second);
    const auto& rows = blockRows(*e);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_FALSE(rows[0].below);
    EXPECT_EQ(rows[0].height, 30);
    EXPECT_EQ(rows[0].kind, 5);
    EXPECT_EQ(rows[0].from, e->view.blocks.list[0].id);
}

TEST(Blocks, FollowTheirLinesThroughInsertsAndJoins) {
    auto e = drawnEditor("a\nb\nc|");
    setBlocks(*e, {hostBlock(1, false)});
    blockRows(*e);
    // A break typed at the start of the block's line moves it down.
    e->sels = {{2, 2, -1, 9}};
    e->insert("\n");
    e->sync();
    EXPECT_EQ(e->view.blocks.list[0].block.Line, 2);
    EXPECT_TRUE(e->view.blocks.stale);
    EXPECT_EQ(blockRows(*e)[0].line, 2);
    // Deleting the break before its line moves it to the joined line.
    ASSERT_TRUE(e->applyEnds({{2, 3, ""}}, EditKind::none));
    e->sync();
    EXPECT_EQ(e->view.text.String(), "a\nb\nc");
    EXPECT_EQ(e->view.blocks.list[0].block.Line, 1);
    // Lines inserted and removed above it carry it along.
    ASSERT_TRUE(e->applyEnds({{0, 0, "x\ny\n"}}, EditKind::none));
    e->sync();
    EXPECT_EQ(e->view.blocks.list[0].block.Line, 3);
    ASSERT_TRUE(e->applyEnds({{0, 4, ""}}, EditKind::none));
    e->sync();
    EXPECT_EQ(e->view.blocks.list[0].block.Line, 1);
    EXPECT_EQ(e->view.blocks.list[0].at, 2);
}

TEST(Blocks, StandInForAnInvisibleLineReplacement) {
    auto e = drawnEditor("0\n1\n2\n3\n4\n5\n6\n7|");
    const rope::Text& t = e->view.text;
    Replacement r;
    r.Start = t.LineStart(3);
    r.End = t.LineStart(6);
    setReplacements(*e, {r});
    setBlocks(*e, {hostBlock(4, false)});
    for (int64_t line : {3, 4, 5})
        EXPECT_NE(standIn(*e, line), nullptr) << line;
    for (int64_t line : {2, 6})
        EXPECT_EQ(standIn(*e, line), nullptr) << line;
    EXPECT_TRUE(blockRows(*e)[0].sticky);
    // Folding the lines around the block hides it again.
    e->folds = {{3, 5}};
    EXPECT_EQ(standIn(*e, 4), nullptr);
    EXPECT_FALSE(blockRows(*e)[0].sticky);
}

}  // namespace
}  // namespace tolva::editor
