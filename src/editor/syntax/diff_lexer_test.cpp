/*
 * Runs single diff lines through tokenizeDiff, wrapped as a TokenizerFunc, and compares the
 * resulting spans. A second test calls the function directly to see what it does with tokens
 * already in the vector.
 */
#include "editor/syntax/diff_lexer.h"

#include <gtest/gtest.h>

#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::Spans;

TEST(DiffTokenizer, LineClasses) {
    const TokenizerFunc diff(tokenizeDiff);
    struct Case {
        std::string line;
        Spans want;
    };
    // Three leading dashes decide for Meta whatever follows, so "--removed" is Deleted but "----
    // removed text" is Meta. "diff" without its trailing blank is no header and stays Text, and
    // "@@@" has no second "@@" after offset 2, so it is one Keyword.
    const Case cases[] = {
        {"diff --git a/x b/x", {{"diff --git a/x b/x", K::Meta}}},
        {"index 83db48f..bf269f4 100644", {{"index 83db48f..bf269f4 100644", K::Meta}}},
        {"--- a/x", {{"--- a/x", K::Meta}}},
        {"+++ b/x", {{"+++ b/x", K::Meta}}},
        {"new file mode 100644", {{"new file mode 100644", K::Meta}}},
        {"deleted file mode 100644", {{"deleted file mode 100644", K::Meta}}},
        {"similarity index 90%", {{"similarity index 90%", K::Meta}}},
        {"rename from x", {{"rename from x", K::Meta}}},
        {"old mode 100644", {{"old mode 100644", K::Meta}}},
        {"new mode 100755", {{"new mode 100755", K::Meta}}},
        {"@@ -1,2 +1,3 @@ func main() {",
         {{"@@ -1,2 +1,3 @@", K::Keyword}, {" func main() {", K::Function}}},
        {"@@ -1 +1 @@", {{"@@ -1 +1 @@", K::Keyword}}},
        {"@@ -1 +1", {{"@@ -1 +1", K::Keyword}}},
        {"@@@", {{"@@@", K::Keyword}}},
        {"+added", {{"+added", K::Inserted}}},
        {"> added", {{"> added", K::Inserted}}},
        {"-removed", {{"-removed", K::Deleted}}},
        {"--removed", {{"--removed", K::Deleted}}},
        {"---- removed text starting with dashes",
         {{"---- removed text starting with dashes", K::Meta}}},
        {"< removed", {{"< removed", K::Deleted}}},
        {"\\ No newline at end of file", {{"\\ No newline at end of file", K::Comment}}},
        {" context", {{" context", K::Text}}},
        {"diff", {{"diff", K::Text}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The start states 12345 and 777 are arbitrary nonzero values: neither may change the
        // spans or come back as the result.
        EXPECT_EQ(testing::lexLine(diff, c.line, 12345), c.want);
        std::vector<Token> toks;
        EXPECT_EQ(diff.Tokenize(c.line, 777, toks), 0u);
    }
}

TEST(DiffTokenizer, AppendsWithoutMerging) {
    // The new token ends at 2, counted from the start of its own line, although the token before
    // it ends at 5 and has the same kind.
    std::vector<Token> toks{{5, K::Inserted}};
    tokenizeDiff("+x", 0, toks);
    EXPECT_EQ(toks, (std::vector<Token>{{5, K::Inserted}, {2, K::Inserted}}));
}

}  // namespace
}  // namespace tolva::editor
