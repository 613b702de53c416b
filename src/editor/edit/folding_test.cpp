/*
 * Runs the fold rules and the fold commands on small texts and compares the regions, folds and
 * carets that come out. The first tests ask foldEnd, importsEnd and trailingOpener about single
 * lines and read the whole document through regionsOf; the middle ones call the commands and look
 * at the editor's folds, where a "|" in the text is a caret that showMarks writes back. A small
 * highlighter then supplies its own regions, and the last test checks foldRanges and foldAt on
 * random documents against a plain loop over foldEnd.
 */
#include "editor/edit/folding.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "base/random_testing.h"
#include "editor/document/changelog.h"
#include "editor/edit/editing_testing.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;
using testing::showMarks;

using Region = std::tuple<int64_t, int64_t, int>;  // start, end, depth

// Joins the parallel vectors regions and depths into tuples, so one EXPECT_EQ checks bounds,
// nesting and line order together.
std::vector<Region> regionsOf(Editor& e) {
    const FoldRegions found = foldRanges(e);
    std::vector<Region> out;
    for (size_t i = 0; i < found.regions.size(); i++)
        out.emplace_back(found.regions[i].start, found.regions[i].end, found.depths[i]);
    return out;
}

// The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value;
// on an unknown name the test goes on with a null language.
const Language* named(std::string_view name) {
    const Language* l = LanguageNamed(name);
    EXPECT_NE(l, nullptr) << name;
    return l;
}

TEST(Folding, GoRegions) {
    auto e = drawnEditor(
        "package main\n"            // 0
        "\n"                        // 1
        "import (\n"                // 2
        "\t\"fmt\"\n"               // 3
        "\t\"os\"\n"                // 4
        ")\n"                       // 5
        "\n"                        // 6
        "func main() { // entry\n"  // 7
        "\tif x {\n"                // 8
        "\t\tfmt.Println(\"{\")\n"  // 9
        "\t}\n"                     // 10
        "}\n"                       // 11
        "var t = a <\n"             // 12
        "\tb\n",                    // 13
        named("Go"));
    // a lone import is no imports region: the bracket rule folds it
    EXPECT_EQ(regionsOf(*e), (std::vector<Region>{{2, 4, 1}, {7, 10, 1}, {8, 9, 2}, {12, 13, 1}}));
    EXPECT_EQ(importsEnd(*e, 2), std::nullopt);
    // The column counts from 0, and the comment after the bracket is ignored: "func main() " takes
    // columns 0 to 11.
    EXPECT_EQ(trailingOpener(*e, 7, e->view.text.Line(7)), 12);
    EXPECT_EQ(trailingOpener(*e, 12, e->view.text.Line(12)), std::nullopt);
    EXPECT_EQ(foldEnd(*e, 14), std::nullopt);  // the last line
    EXPECT_EQ(foldEnd(*e, 99), std::nullopt);
    EXPECT_EQ(foldEnd(*e, -1), std::nullopt);
}

TEST(Folding, GoImportBlocks) {
    const Language* go = named("Go");
    auto e = drawnEditor(
        "import \"fmt\"\n"      // 0
        "import \"os\"\n"       // 1
        "\n"                    // 2
        "import \"strings\"\n"  // 3
        "func f() {}\n"         // 4
        "x",
        go);
    EXPECT_EQ(importsEnd(*e, 0), 3);
    EXPECT_EQ(importsEnd(*e, 1), std::nullopt);
    EXPECT_EQ(importsEnd(*e, 3), std::nullopt);
    EXPECT_TRUE(foldable(*e, 0));
    EXPECT_EQ(regionsOf(*e), (std::vector<Region>{{0, 3, 1}}));

    // the last import's bracket runs the region to its closer, which is hidden too
    e = drawnEditor(
        "import \"fmt\"\n"  // 0
        "import (\n"        // 1
        "\t\"os\"\n"        // 2
        ")\n"               // 3
        "import \"x\"\n"    // 4
        "var x\n"           // 5
        "y",
        go);
    EXPECT_EQ(importsEnd(*e, 0), 4);
    EXPECT_EQ(importEnd(*e, 1), 3);
    EXPECT_EQ(importsEnd(*e, 4), std::nullopt);  // after a multi-line import's closer
    EXPECT_TRUE(isImport(*e, go, 4));
    EXPECT_FALSE(isImport(*e, go, 5));
    EXPECT_FALSE(isImport(*e, nullptr, 4));
}

TEST(Folding, PythonRegions) {
    auto e = drawnEditor(
        "import os\n"               // 0
        "import sys\n"              // 1
        "\n"                        // 2
        "def f(x):\n"               // 3
        "    if x:\n"               // 4
        "        return 1\n"        // 5
        "\n"                        // 6
        "    return 2\n"            // 7
        "\n"                        // 8
        "\n"                        // 9
        "items = [  # the items\n"  // 10
        "    1,\n"                  // 11
        "]\n"                       // 12
        "s = '# ['\n"               // 13
        "class C:\n"                // 14
        "\tpass\n"                  // 15
        "x",
        named("Python"));
    EXPECT_EQ(regionsOf(*e),
              (std::vector<Region>{{0, 1, 1}, {3, 7, 1}, {4, 5, 2}, {10, 11, 1}, {14, 15, 1}}));
    EXPECT_EQ(trailingOpener(*e, 10, e->view.text.Line(10)), 8);
    // "#" inside a string is no comment, and the line ends in a quote
    EXPECT_EQ(trailingOpener(*e, 13, e->view.text.Line(13)), std::nullopt);
}

TEST(Folding, JavaScriptRegions) {
    auto e = drawnEditor(
        "import { a } from \"a\";\n"  // 0
        "import b from \"b\";\n"      // 1
        "// import c from \"c\";\n"   // 2
        "function f() {\n"            // 3
        "  const o = {\n"             // 4
        "    k: [\n"                  // 5
        "    ],\n"                    // 6
        "  };\n"                      // 7
        "  return \"(\";\n"           // 8
        "}\n"                         // 9
        "g(\n"                        // 10
        "  1)\n"                      // 11
        "end",
        named("JavaScript"));
    // openers closed on the very next line have nothing to fold, whatever
    // the indentation says
    EXPECT_EQ(regionsOf(*e), (std::vector<Region>{{0, 1, 1}, {3, 8, 1}, {4, 6, 2}}));
    EXPECT_EQ(foldEnd(*e, 5), std::nullopt);
    EXPECT_EQ(foldEnd(*e, 10), std::nullopt);
    EXPECT_FALSE(isImport(*e, e->view.buf->Language(), 2));
}

TEST(Folding, RegionEdgeCases) {
    // a document of one line has no regions
    auto e = drawnEditor("{", named("Go"));
    EXPECT_TRUE(regionsOf(*e).empty());

    // an opener without a closer falls through to the indentation rule
    e = drawnEditor("f(\n  a\n  b", named("Go"));
    // With no closer to stop before, the region runs to the last line of the text, 2.
    EXPECT_EQ(foldEnd(*e, 0), 2);

    // trailing blank lines after an indented block stay out, inner ones belong
    e = drawnEditor("a\n  b\n\n  c\n\n \nd");
    EXPECT_EQ(foldEnd(*e, 0), 3);
    EXPECT_EQ(foldEnd(*e, 1), std::nullopt);
    EXPECT_EQ(foldEnd(*e, 2), std::nullopt);  // a blank line

    // tabs reach the next tab stop
    e = drawnEditor("  a\n\tb\n    c\nd");
    e->options.tabSize = 4;
    EXPECT_EQ(foldEnd(*e, 0), 2);
    EXPECT_EQ(foldEnd(*e, 1), std::nullopt);
}

TEST(Folding, FoldableLooksFortyNineLinesAhead) {
    for (int blanks : {48, 49}) {
        SCOPED_TRACE(blanks);
        auto e = drawnEditor("a\n" + std::string(static_cast<size_t>(blanks), '\n') + "  b\nc");
        EXPECT_EQ(foldable(*e, 0), blanks == 48);
        EXPECT_EQ(foldEnd(*e, 0), blanks + 1);
    }
    auto e = drawnEditor("a\n\n\n");
    // Blank lines alone make no region, however many follow.
    EXPECT_FALSE(foldable(*e, 0));
    EXPECT_FALSE(foldable(*e, 3));
}

TEST(Folding, FoldAtFoldsTheInnermostUnfoldedRegion) {
    auto e = drawnEditor("a\n  b\n    c|\n    d\n  e\nf");
    EXPECT_TRUE(foldAt(*e, e->sels[0].head));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 3}}));
    // the caret was hidden: it goes to the end of the fold's line
    EXPECT_EQ(showMarks(*e), "a\n  b|\n    c\n    d\n  e\nf");
    EXPECT_TRUE(e->needsBuild);

    // on a line that already starts a fold, the enclosing region folds
    EXPECT_TRUE(foldAt(*e, e->sels[0].head));
    // The new fold is appended, so the list is in the order of folding and not of lines; the inner
    // fold stays in it.
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 3}, {0, 4}}));
    EXPECT_EQ(showMarks(*e), "a|\n  b\n    c\n    d\n  e\nf");
    EXPECT_FALSE(foldAt(*e, e->sels[0].head));
    EXPECT_FALSE(foldAt(*e, e->view.text.Len()));
}

TEST(Folding, LevelFoldsReplaceFolds) {
    const std::string text =
        "a\n"      // 0
        "  b\n"    // 1
        "    c\n"  // 2
        "  d\n"    // 3
        "    e\n"  // 4
        "f\n"      // 5
        "  g\n"    // 6
        "h";
    auto e = drawnEditor(text);
    EXPECT_EQ(regionsOf(*e), (std::vector<Region>{{0, 4, 1}, {1, 2, 2}, {3, 4, 2}, {5, 6, 1}}));
    e->folds = {{5, 6}};
    EXPECT_TRUE(foldLevel(*e, 2));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 2}, {3, 4}}));
    EXPECT_TRUE(foldLevel(*e, 1));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{0, 4}, {5, 6}}));
    // No region is 7 deep, so the old folds are replaced by none, and the call still returns true.
    EXPECT_TRUE(foldLevel(*e, 7));
    EXPECT_TRUE(e->folds.empty());

    // after folding everything, carets sit at the end of the outermost
    // region's first line and merge there
    e = drawnEditor("a\n  b\n    c|\n  d|\n    e\nf|\n  g\nh");
    EXPECT_TRUE(foldLevel(*e, 0));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{0, 4}, {1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(showMarks(*e), "a|\n  b\n    c\n  d\n    e\nf|\n  g\nh");
}

TEST(Folding, RecursiveFoldAndUnfold) {
    const std::string text = "a|\n  b\n    c\n  d\n    e\nf\n  g\nh";
    auto e = drawnEditor(text);
    EXPECT_TRUE(foldRecursive(*e, 0));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{0, 4}, {1, 2}, {3, 4}}));
    EXPECT_FALSE(foldRecursive(*e, e->view.text.Len()));

    // plain unfold removes only the outer fold; the inner ones stay folded
    std::vector<FoldedRegion> folded = e->folds;
    EXPECT_TRUE(unfoldAt(*e, 0, false));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 2}, {3, 4}}));
    EXPECT_FALSE(unfoldAt(*e, e->view.text.LineStart(5), false));

    e->folds = folded;
    EXPECT_TRUE(unfoldAt(*e, 0, true));
    EXPECT_TRUE(e->folds.empty());

    // unfolding inside a region removes every fold around the line
    e->folds = {{0, 4}, {3, 4}, {5, 6}};
    EXPECT_TRUE(unfoldAt(*e, e->view.text.LineStart(4), false));
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{5, 6}}));
}

TEST(Folding, ToggleFoldLine) {
    auto e = drawnEditor("a\n  b|\nc");
    toggleFoldLine(*e, 0);
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{0, 1}}));
    EXPECT_EQ(showMarks(*e), "a|\n  b\nc");
    // Cleared by hand so that the check after the second toggle shows that unfolding sets it
    // again.
    e->needsBuild = false;
    toggleFoldLine(*e, 0);
    EXPECT_TRUE(e->folds.empty());
    EXPECT_TRUE(e->needsBuild);

    e->needsBuild = false;
    toggleFoldLine(*e, 1);  // no region there
    toggleFoldLine(*e, -5);
    toggleFoldLine(*e, 50);
    EXPECT_TRUE(e->folds.empty());
    EXPECT_FALSE(e->needsBuild);
}

TEST(Folding, FoldsFollowEdits) {
    auto e = drawnEditor("a|\n  b\n  c\nd");
    // An ASSERT, since the rest of the test has no meaning without the fold {0, 2}.
    ASSERT_TRUE(foldAt(*e, 0));
    e->insert("\n  z");
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{0, 3}}));
    // a fold whose lines are deleted goes
    e->sels = {{0, static_cast<int64_t>(e->view.text.LineEnd(3)), -1, 9}};
    e->insert("q");
    EXPECT_TRUE(e->folds.empty());
}

// Folds every line up to the one its number names, when that line is later.
class LineNumberFolder final : public Highlighter, public Folder {
public:
    explicit LineNumberFolder(const Snapshot& s) : text_(s.Text()) {}
    void Edit(const Snapshot&, const Snapshot& now, std::span<const Change>) override {
        text_ = now.Text();
    }
    bool Highlight(int64_t, Clock::Duration) override { return true; }
    bool Tokens(int64_t, std::string_view, std::vector<Token>&) override { return true; }
    // Only the first character counts, and the digit is returned even if it names an earlier line
    // or one past the text, so foldEnd has to reject such ends itself.
    std::optional<int64_t> FoldEnd(int64_t line) override {
        const std::string l = text_.Line(line);
        if (l.empty() || l[0] < '0' || l[0] > '9') return std::nullopt;
        return l[0] - '0';
    }

private:
    rope::Text text_;
};

TEST(Folding, TheHighlightersRegionsWin) {
    // Declared before the editor that receives its address, so it is destroyed after it.
    Language language;
    language.Name = "Numbered";
    language.Highlighter = [](const Snapshot& s, std::function<void()>) {
        return std::make_unique<LineNumberFolder>(s);
    };
    auto e = drawnEditor("3\n  x\n  y\nz\n", &language);
    EXPECT_EQ(foldEnd(*e, 0), 3);
    EXPECT_EQ(foldEnd(*e, 1), std::nullopt);
    EXPECT_TRUE(foldable(*e, 0));
    EXPECT_FALSE(foldable(*e, 1));
    // lines outside the text or before their own start are no region
    e = drawnEditor("9\n0\nx", &language);
    EXPECT_EQ(foldEnd(*e, 0), std::nullopt);
    EXPECT_EQ(foldEnd(*e, 1), std::nullopt);
}

// Whole-document runs, and long walks, take the indentation of every line in
// one pass; the regions must be those the rules give line by line.
TEST(Folding, DocumentRunsAgreeWithLineByLineRules) {
    const char* const pieces[] = {"", " ", "  ", "\t", "    ", "\t ", " \t"};
    const char* const bodies[] = {"x",           "f(",    ")", "",         " ",
                                  "# c",         "g() {", "}", "import a", "from b import (",
                                  "\"import c\""};
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 random(static_cast<uint32_t>(seed));
        for (int round = 0; round < 60; round++) {
            std::string text;
            // At most 40 lines, so the 49-line limit of foldable never decides a result here.
            const int lines = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < lines; i++) {
                if (i > 0) text += '\n';
                const int depth = static_cast<int>(random() % 4);
                for (int d = 0; d < depth; d++)
                    text += pieces[random() % std::size(pieces)];
                text += bodies[random() % std::size(bodies)];
            }
            SCOPED_TRACE(text);
            auto e = drawnEditor(text, round % 2 ? named("Python") : nullptr);
            // Tab sizes run from 1 to 4 along with the language: even rounds have no language and
            // sizes 1 or 3, odd rounds have Python and sizes 2 or 4.
            e->options.tabSize = 1 + round % 4;
            std::vector<Region> want;
            std::vector<int64_t> open;
            for (int64_t line = 0; line + 1 < e->view.text.LineCount(); line++) {
                while (!open.empty() && open.back() < line)
                    open.pop_back();
                // foldable ignores the bracket rule, so a line is passed over only when it has no
                // trailing opener either.
                if (!foldable(*e, line) && !trailingOpener(*e, line, e->view.text.Line(line)))
                    continue;
                if (auto end = foldEnd(*e, line)) {
                    want.emplace_back(line, *end, static_cast<int>(open.size()) + 1);
                    open.push_back(*end);
                }
            }
            EXPECT_EQ(regionsOf(*e), want);

            // folding at the last line walks up over many regions
            const int64_t below = e->view.text.LineCount() - 1;
            // Walking up from the last line, the first region that reaches it is the innermost
            // one, which is what foldAt must pick while nothing is folded.
            std::optional<FoldedRegion> expected;
            for (int64_t line = below; line >= 0 && !expected; line--) {
                if (auto end = foldEnd(*e, line); end && *end >= below)
                    expected = FoldedRegion{line, *end};
            }
            EXPECT_EQ(foldAt(*e, e->view.text.Len()), expected.has_value());
            EXPECT_EQ(e->folds, expected ? std::vector<FoldedRegion>{*expected}
                                         : std::vector<FoldedRegion>{});
        }
    }
}

}  // namespace
}  // namespace tolva::editor
