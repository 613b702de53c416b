#include <gtest/gtest.h>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

TEST(HiddenSpans, CachedUntilTheFoldsChange) {
    Editor e;
    EXPECT_TRUE(e.hiddenSpans().empty());
    e.folds = {{4, 6}, {0, 2}, {2, 3}};
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{1, 3}, {5, 6}}));
    EXPECT_EQ(e.foldSnapshot, e.folds);

    // The cache is what is returned while the folds stay equal.
    e.foldHidden = {{40, 41}};
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{40, 41}}));

    e.folds.push_back({6, 9});
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{1, 3}, {5, 9}}));
    e.folds.clear();
    EXPECT_TRUE(e.hiddenSpans().empty());
    EXPECT_TRUE(e.hiddenLines().empty());
}

TEST(HiddenSpans, HiddenLinesHoldTheFoldedSpans) {
    Editor e;
    e.folds = {{1, 5}};
    const std::vector<LineSpan> lines = e.hiddenLines();
    EXPECT_EQ(lines, (std::vector<LineSpan>{{2, 5}}));
}

TEST(HiddenSpans, HiddenLinesMergeTheComparisonsCollapsedLines) {
    Editor e;
    e.view.buf = NewBuffer("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    e.sync();
    e.folds = {{1, 3}};
    e.o.decor = std::make_shared<SideDecor>();
    e.o.decor->hide = {{4, 5}, {8, 9}};
    EXPECT_EQ(e.hiddenLines(), (std::vector<LineSpan>{{2, 5}, {8, 9}}));
    // The folded spans alone stay as they were.
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{2, 3}}));
    // The layout takes them for its geometry.
    EXPECT_FALSE(e.caretRect(e.view.text.LineStart(9)).present);
    EXPECT_TRUE(e.caretRect(e.view.text.LineStart(7)).present);
}

}  // namespace
}  // namespace tolva::editor
