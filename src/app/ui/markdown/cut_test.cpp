/*
 * Checks how a Markdown text is cut into parts that can be parsed one by one. A part ends where a
 * heading begins or at the first block past kPartBytes, and the texts in the keys, joined, give
 * back the source. Random documents test these rules over many seeds, and fixed texts pin the
 * length of a part, the numbering of equal parts and the link definitions. Such definitions are
 * added to a part's `text` but kept out of its key.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ui/markdown/preview.h"
#include "base/random_testing.h"

namespace tolva::app::markdown {
namespace {

std::vector<MdPart> cut(const std::string& text) {
    // The document must be parsed from the very text that is cut, since its blocks are offsets
    // into it.
    md::Document doc(false);
    doc.setText(text);
    return cutParts(text, doc);
}

// A document of random top-level blocks: paragraphs, headings, lists,
// fences, quotes and link definitions, with blank lines between.
std::string generate(testing::TestRng& rng) {
    std::string out;
    int blocks = int(rng.between(1, 120));
    for (int i = 0; i < blocks; ++i) {
        switch (rng.below(7)) {
            case 0:
                out += std::string(std::size_t(rng.between(1, 3)), '#') + " Heading " +
                       std::to_string(i) + "\n";
                break;
            case 1:
                // The fence may hold lines that begin with "#". They look like headings but are
                // code, so no part may begin there; having no backtick to draw from, the contents
                // cannot close the fence early.
                out += "```\n" + rng.text(rng.between(0, 600), "ab \n#") + "\n```\n";
                break;
            case 2:
                for (int j = int(rng.between(1, 5)); j > 0; --j)
                    out += "- item " + rng.text(rng.between(1, 80), "xy ") + "\n";
                break;
            case 3:
                out += "> " + rng.text(rng.between(1, 200), "qu ") + "\n";
                break;
            case 4:
                out += "[d" + std::to_string(i) + "]: /target" + std::to_string(i) + "\n";
                break;
            default:
                for (int j = int(rng.between(1, 12)); j > 0; --j)
                    out += rng.text(rng.between(1, 90), "abcde ") + "\n";
                break;
        }
        // Now and then the blank line is left out, so that a block meets the next one directly and
        // may run on into it.
        out += rng.chance(0.9) ? "\n" : "";
    }
    return out;
}

TEST(MarkdownCut, PartsKeepTheirInvariants) {
    for (uint64_t seed : testing::seeds(1, 60)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        const std::string text = generate(rng);
        md::Document doc(false);
        doc.setText(text);
        const std::vector<MdPart> parts = cutParts(text, doc);
        ASSERT_FALSE(parts.empty());
        std::string joined;
        std::set<std::size_t> starts;
        for (const MdPart& p : parts) {
            // The length joined so far is the offset at which this part begins in the text; the
            // headings are looked up in these offsets at the end.
            starts.insert(joined.size());
            joined += p.key.text;
        }
        // Without their definitions the parts are the text.
        EXPECT_EQ(joined, text);
        std::size_t at = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const MdPart& p = parts[i];
            // Cut at line starts.
            if (at > 0) {
                EXPECT_EQ(text[at - 1], '\n') << i;
            }
            // Long enough, unless a heading follows or it is the last.
            bool headingNext = i + 1 < parts.size() && parts[i + 1].head > 0;
            // Two kinds of part may be shorter than kPartBytes: one that is ended by a heading,
            // and the last one, which ends with the text.
            if (i + 1 < parts.size() && !headingNext) {
                EXPECT_GE(p.key.text.size(), kPartBytes) << i;
            }
            // `head` is the index of the heading block that begins the part, and 0 stands for
            // none. The block's own start must then be the offset reached by adding up the parts
            // before it.
            if (p.head > 0) {
                EXPECT_TRUE(doc.isHeading(std::size_t(p.head)));
                EXPECT_EQ(doc.blocks()[std::size_t(p.head)].start, at);
            }
            at += p.key.text.size();
        }
        // Every top-level heading begins a part.
        for (std::size_t i = 1; i < doc.blocks().size(); ++i) {
            // The other direction: the check above shows that heads are headings, this one that no
            // heading lies in the middle of a part.
            if (!doc.isHeading(i)) continue;
            std::size_t s = doc.blocks()[i].start;
            EXPECT_TRUE(starts.contains(s)) << "heading at " << s;
        }
    }
}

TEST(MarkdownCut, ShortParagraphsAreCutAtTheFirstBlockPast4096Bytes) {
    std::string text;
    while (text.size() < 20000)
        text += "A short paragraph of forty-odd bytes.\n\n";
    const std::vector<MdPart> parts = cut(text);
    ASSERT_GE(parts.size(), 4u);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // A paragraph with its blank line has 39 bytes. 105 of them make 4095, one short of 4096,
        // so a part takes 106 and has 4134, less than one paragraph over the limit.
        EXPECT_GE(parts[i].key.text.size(), kPartBytes);
        EXPECT_LT(parts[i].key.text.size(), kPartBytes + 40);
    }
}

TEST(MarkdownCut, EqualPartsAreCountedInTheirKeys) {
    const std::string part = "# Same\n\nbody\n\n";
    // These parts are far below kPartBytes, so the headings alone cut them. The second of two
    // equal texts gets the number 1, which keeps the keys and the row hashes apart; a text that
    // occurs once has 0.
    const std::vector<MdPart> parts = cut(part + part + "# Other\n");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].key, (PartKey{part, 0}));
    EXPECT_EQ(parts[1].key, (PartKey{part, 1}));
    EXPECT_NE(parts[0].row.hash(), parts[1].row.hash());
    EXPECT_EQ(parts[2].key, (PartKey{"# Other\n", 0}));
}

TEST(MarkdownCut, ADefinitionAtTheEndResolvesInTheFirstPart) {
    std::string text = "See [the site][site].\n\n";
    // The filler pushes the definition into a much later part, so the first part cannot resolve
    // its link from its own piece of the source.
    while (text.size() < 30000)
        text += "# Section\n\nfiller text\n\n";
    text += "[site]: https://example.com/\n";
    const std::vector<MdPart> parts = cut(text);
    ASSERT_GT(parts.size(), 2u);
    md::Document first;
    // Parsed on its own, as a part is: the link resolves only because cutParts added the
    // definition to `text`.
    first.setText(parts[0].text);
    EXPECT_EQ(first.tree().links, (std::vector<std::string>{"https://example.com/"}));
    // The definitions are not part of the keys.
    EXPECT_EQ(parts[0].key.text, "See [the site][site].\n\n");
}

}  // namespace
}  // namespace tolva::app::markdown
