/*
 * Checks both toggles with tables of drawn texts, before and after, where a bar is a caret and
 * guillemets enclose a selection. A row ending in false expects the toggle to decline. Each table
 * runs under a language looked up by name, since the language supplies the markers.
 */
#include "editor/edit/comments.h"

#include <gtest/gtest.h>

#include "editor/edit/editing_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;

void runTable(const std::vector<testing::DrawnCase>& cases, bool (*op)(Editor&),
              std::string_view language) {
    const Language* l = LanguageNamed(language);
    // A fatal assertion returns from this helper only: the rows are not run without their
    // language, but the calling test goes on.
    ASSERT_NE(l, nullptr) << language;
    testing::expectDrawn(cases, op, l);
}

TEST(Comments, LineComments) {
    runTable(
        {
            // markers line up at the smallest indentation
            {"«  a\n    b\n\n  c»", "«  // a\n  //   b\n\n  // c»"},
            {"«  // a\n  //b»", "«  a\n  b»"},
            // text inserted at a selection's start lands before it
            {"«// a\nb»", "// «// a\n// b»"},
            {"|", "// |"},
            {"   |", "   // |"},
            {"«\n\n»x", "«\n\n»x", false},
            {"//|", "|"},
            {"  x|", "  // x|"},
            {"|  x", "|  // x"},
            {"a|\nb\nc|", "// a|\nb\n// c|"},
            {"\t//\tx|", "\t\tx|"},
        },
        toggleComment, "Go");
    // The same toggle with another marker, one byte long instead of two.
    runTable({{"x = 1|", "# x = 1|"}, {"# x|", "x|"}}, toggleComment, "Python");
}

TEST(Comments, LineCommentFallsBackToBlocks) {
    runTable({{"a {|}", "/* a {|} */"}}, toggleComment, "CSS");
    // No language is given here, so both toggles decline before they look for markers.
    auto e = drawnEditor("a|");
    EXPECT_FALSE(toggleComment(*e));
    EXPECT_FALSE(toggleBlockComment(*e));
}

TEST(Comments, BlockComments) {
    runTable(
        {
            {"  foo|", "  /* foo */|"},
            {"  /* foo| */", "  foo|"},
            {"x «a» y", "x /* «a» */ y"},
            {"«/* a */»", "«a»"},
            {"«/*a*/»", "«a»"},
            // a single space stays
            {"«/* a*/»", "« a»"},
            {"«/**/»", "|"},
            {"«/*/»", "/* «/*/» */"},
            {"|", "/*  */|"},
            {"ab|c|", "/* ab|c */|"},
        },
        toggleBlockComment, "Go");
    runTable({{"«x»", "<!-- «x» -->"}}, toggleBlockComment, "HTML");
    runTable({{"x|", "x|", false}}, toggleBlockComment, "Python");
}

}  // namespace
}  // namespace tolva::editor
