/*
 * Tests the folded spans and the combined hidden lines of an Editor by writing its public fields
 * directly. Spans are inclusive line ranges, and a fold hides the lines after its start line up to
 * its end. The tests follow the caching of both lists, the merging of folds with collapsed runs,
 * the version number, and the effect on the caret geometry.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

TEST(HiddenSpans, CachedUntilTheFoldsChange) {
    Editor e;
    EXPECT_TRUE(e.hiddenSpans().empty());
    e.folds = {{4, 6}, {0, 2}, {2, 3}};
    // The folds hide 5 to 6, 1 to 2 and 3 to 3; sorted and joined where they touch, they become 1
    // to 3 and 5 to 6.
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{1, 3}, {5, 6}}));
    EXPECT_EQ(e.foldSnapshot, e.folds);

    // The cache is what is returned while the folds stay equal.
    e.foldHidden = {{40, 41}};
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{40, 41}}));

    e.folds.push_back({6, 9});
    // The new fold hides 7 to 9, which touches 5 to 6 and extends it. It also replaces the planted
    // value, which shows that the spans were computed again.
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
    e.options.decor = std::make_shared<SideDecor>();
    e.options.decor->hide = {{4, 5}, {8, 9}};
    // The fold hides 2 to 3 and the collapsed run 4 to 5, so the two meet without a gap and become
    // one span.
    EXPECT_EQ(e.hiddenLines(), (std::vector<LineSpan>{{2, 5}, {8, 9}}));
    // The folded spans alone stay as they were.
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{2, 3}}));
    // The layout takes them for its geometry.
    EXPECT_FALSE(e.caretRect(e.view.text.LineStart(9)).present);
    EXPECT_TRUE(e.caretRect(e.view.text.LineStart(7)).present);
}

// A lone source may be returned as it is, so these cases check that touching or unsorted runs are
// still merged first.
TEST(HiddenSpans, HiddenLinesOfOneSourceAreMergedToo) {
    struct Case {
        const char* name;
        std::vector<FoldedRegion> folds;
        std::vector<LineSpan> collapsed, want;
    };
    const Case cases[] = {
        {"merged collapsed lines alone", {}, {{1, 2}, {5, 6}}, {{1, 2}, {5, 6}}},
        {"adjacent collapsed lines alone", {}, {{1, 2}, {3, 4}, {8, 8}}, {{1, 4}, {8, 8}}},
        {"unsorted collapsed lines alone", {}, {{6, 7}, {1, 2}}, {{1, 2}, {6, 7}}},
        {"folds alone", {{0, 2}}, {}, {{1, 2}}},
        {"both, apart", {{0, 2}}, {{6, 7}}, {{1, 2}, {6, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.folds = c.folds;
        e.options.decor = std::make_shared<SideDecor>();
        e.options.decor->hide = c.collapsed;
        EXPECT_EQ(e.hiddenLines(), c.want);
    }
}

// The list keeps its name while its sources stay, so the geometry takes it
// without comparing; any source changing gives a new one.
TEST(HiddenSpans, HiddenLinesNamedUntilASourceChanges) {
    Editor e;
    e.view.buf = NewBuffer("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    e.sync();
    e.options.decor = std::make_shared<SideDecor>();
    e.options.decor->hide = {{4, 5}};
    e.hiddenLines();
    uint64_t named = e.hiddenVersion;
    // Compares the version with that of the previous step, then keeps the new one, so the order of
    // the steps matters.
    const auto step = [&](const char* what, std::vector<LineSpan> want, bool renamed) {
        SCOPED_TRACE(what);
        EXPECT_EQ(e.hiddenLines(), want);
        EXPECT_EQ(e.hiddenVersion != named, renamed);
        named = e.hiddenVersion;
    };
    step("asked again", {{4, 5}}, false);
    e.options.decor->hide = {{4, 6}};
    // The key holds this counter and not the runs, so changing hide in place needs the increment.
    e.options.decor->hideV++;
    step("other collapsed runs", {{4, 6}}, true);
    e.folds = {{0, 2}};
    step("a fold", {{1, 2}, {4, 6}}, true);
    step("asked again", {{1, 2}, {4, 6}}, false);
    // The copy carries over the same hideV, so it is the new pointer that makes the key differ.
    e.options.decor = std::make_shared<SideDecor>(*e.options.decor);
    e.options.decor->hide = {{8, 9}};
    step("another comparison side", {{1, 2}, {8, 9}}, true);
    e.folds.clear();
    step("no fold", {{8, 9}}, true);
    // The geometry follows each list.
    EXPECT_FALSE(e.caretRect(e.view.text.LineStart(9)).present);
    EXPECT_TRUE(e.caretRect(e.view.text.LineStart(2)).present);
}

}  // namespace
}  // namespace tolva::editor
