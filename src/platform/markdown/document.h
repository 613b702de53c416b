#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markdown/tree.h"

// A parsed Markdown text: CommonMark with tables, task lists, strikethrough,
// extended autolinks, footnotes and the filter of disallowed raw HTML tags
// (cmark-gfm), then our passes for "$$" math, the five alerts, @-mentions
// and "#123" issue references. Raw HTML is never let through as markup.
namespace tolva::platform::markdown {

// A top-level block, or at index 0 the root, by byte offsets into the text.
struct BlockSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // past its last byte
    std::uint32_t next =
        0;  // index of the next sibling; the root's and the last block's: the count
    bool heading = false;
    int level = 0;
    std::string plain;  // a heading's inline content as plain text
};

class Document {
public:
    // `full` also keeps the tree the view draws; without it only the blocks.
    explicit Document(bool full = true) : full_(full) {}

    // Parses `text` again.
    void setText(std::string_view text);

    std::span<const BlockSpan> blocks() const { return blocks_; }
    bool isHeading(std::size_t block) const;
    int level(std::size_t block) const;
    // The plain text of a heading's inline content; empty for other blocks.
    std::string_view plainText(std::size_t block) const;
    // The drawn tree (empty unless `full`); its blocks()[i] is tree().blocks[i - 1].
    const Tree& tree() const { return tree_; }

private:
    bool full_;
    std::vector<BlockSpan> blocks_;
    Tree tree_;
};

// Whether `text` parses into no block at all: it is empty, blank, or holds
// only link reference definitions.
bool hasNoBlock(std::string_view text);

// A heading's anchor as GitHub makes it: lower case, punctuation dropped
// except "-" and "_", spaces turned into "-".
std::string slug(std::string_view text);

}  // namespace tolva::platform::markdown
