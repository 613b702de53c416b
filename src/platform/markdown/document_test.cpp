/*
 * Checks the block list, heading text and slugs of a parsed document against texts small enough to
 * read. The main test lays out a text with many kinds of block and finds the wanted offsets by
 * searching it for each block's first and last words, so no offset is written by hand.
 */
#include "platform/markdown/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::platform::markdown {
namespace {

// Each top-level block by its first and last line, in order.
struct Expected {
    const char* first;
    const char* last;
    bool heading = false;
    int level = 0;
};

TEST(MarkdownDocument, OffsetsAndSiblingsOfEveryBlockKind) {
    const std::string text =
        "# Title\n"
        "\n"
        "Para *one*\r\n"
        "line two\n"
        "\n"
        "- a\n"
        "- [x] b\n"
        "\n"
        "> [!NOTE]\n"
        "> hi\n"
        "\n"
        "```go\n"
        "x := 1\n"
        "```\n"
        "\n"
        "| a | b |\n"
        "|---|:-:|\n"
        "| 1 | 2 |\n"
        "\n"
        "$$\n"
        "x^2\n"
        "$$\n"
        "\n"
        "---\n"
        "\n"
        "<div>hi</div>\n"
        "\n"
        "Setext\n"
        "======\n"
        "\n"
        "    indented\n";
    // The "$$" entry spans two lines on each side, as "$$" and a break alone would match its
    // opening line when the end is sought. The last entry starts past the indent, which is not
    // part of the block.
    const std::vector<Expected> want = {
        {"# Title", "# Title", true, 1},
        {"Para *one*", "line two"},
        {"- a", "- [x] b"},
        {"> [!NOTE]", "> hi"},
        {"```go", "```"},
        {"| a | b |", "| 1 | 2 |"},
        {"$$\nx^2", "x^2\n$$"},
        {"---", "---"},
        {"<div>hi</div>", "<div>hi</div>"},
        {"Setext", "======", true, 1},
        {"indented", "indented"},
    };
    Document doc;
    doc.setText(text);
    auto blocks = doc.blocks();
    ASSERT_EQ(blocks.size(), want.size() + 1);
    EXPECT_EQ(blocks[0].start, 0u);
    EXPECT_EQ(blocks[0].end, text.size());
    EXPECT_EQ(blocks[0].next, blocks.size());
    std::size_t after = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].first);
        const BlockSpan& b = blocks[i + 1];
        const std::string last = want[i].last;
        // Searching from the end of the block before keeps "---" from matching inside the table's
        // second row.
        EXPECT_EQ(b.start, text.find(want[i].first, after));
        after = b.end;
        EXPECT_EQ(b.end, text.find(last + "\n", b.start) + last.size());
        // Entry i sits at block index i + 1, so its next sibling is at i + 2, which for the last
        // one is the count.
        EXPECT_EQ(b.next, i + 2);
        EXPECT_EQ(doc.isHeading(i + 1), want[i].heading);
        EXPECT_EQ(doc.level(i + 1), want[i].level);
    }
    EXPECT_EQ(doc.plainText(1), "Title");
    EXPECT_EQ(doc.tree().blocks.size(), want.size());
}

TEST(MarkdownDocument, HeadingPlainTextDropsMarkup) {
    Document doc(false);
    doc.setText("## A *b* `c` [d](x)\n");
    EXPECT_EQ(doc.plainText(1), "A b c d");
    // Made without the full tree, so only the block list is filled.
    EXPECT_TRUE(doc.tree().blocks.empty());
}

TEST(MarkdownDocument, SlugsAsGitHubMakesThem) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Hello World", "hello-world"},
        {"What's new?", "whats-new"},
        {"a_b-c", "a_b-c"},
        {"C++ & Rust", "c--rust"},
        {"  lead", "--lead"},
        {"\u4E2D\u6587 Title", "\u4E2D\u6587-title"},
        {"1.2.3", "123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slug(c.in), c.out) << c.in;
}

TEST(MarkdownDocument, OnlyDefinitionsOrBlanksHaveNoBlock) {
    EXPECT_TRUE(hasNoBlock(""));
    EXPECT_TRUE(hasNoBlock("  \n\n"));
    EXPECT_TRUE(hasNoBlock("[a]: https://example.com\n[b]: /x \"t\""));
    EXPECT_FALSE(hasNoBlock("[a]: https://example.com\ntext"));
    // With no definition for it, "[a]" is plain text and so makes a paragraph.
    EXPECT_FALSE(hasNoBlock("[a]"));
}

}  // namespace
}  // namespace tolva::platform::markdown
