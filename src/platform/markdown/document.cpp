/*
 * Parses a text into a flat list of top-level blocks with byte offsets, plus the drawn tree when
 * asked for. setText() maps cmark's lines and columns to offsets through a table of line starts,
 * then links siblings by index and builds the tree while the nodes are still alive. Index 0 is the
 * root, so the first block is at 1. The queries answer an index out of range as they do a block
 * that is no heading.
 */
#include "platform/markdown/document.h"

#include <algorithm>
#include <cctype>

#include "platform/markdown/build_tree.h"
#include "platform/markdown/cmark.h"

namespace tolva::platform::markdown {
namespace {

// Byte offsets of line starts, with "\n", "\r\n" and a lone "\r" ending lines as cmark reads them.
std::vector<std::uint32_t> lineStarts(std::string_view text) {
    std::vector<std::uint32_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool end =
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        // In "a\r\nb" only the "\n" ends the line, so the starts are 0 and 3.
        if (end) starts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return starts;
}

// The byte of cmark's 1-based line and byte column, inside the text.
std::uint32_t offsetOf(const std::vector<std::uint32_t>& starts, std::size_t size, int line,
                       int column) {
    if (line < 1) return 0;
    std::size_t l = std::min(static_cast<std::size_t>(line), starts.size()) - 1;
    std::size_t at = starts[l] + static_cast<std::size_t>(std::max(column, 1) - 1);
    return static_cast<std::uint32_t>(std::min(at, size));
}

std::string plainOf(cmark_node* heading) {
    std::string out;
    cmark_iter* it = cmark_iter_new(heading);
    for (cmark_event_type e; (e = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
        if (e != CMARK_EVENT_ENTER) continue;
        cmark_node* n = cmark_iter_get_node(it);
        switch (cmark_node_get_type(n)) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_CODE:
            case CMARK_NODE_HTML_INLINE:
                if (const char* s = cmark_node_get_literal(n)) out += s;
                break;
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK:
                out += ' ';
                break;
            default:
                break;
        }
    }
    cmark_iter_free(it);
    return out;
}

}  // namespace

void Document::setText(std::string_view text) {
    blocks_.clear();
    tree_ = {};
    detail::NodePtr root = detail::parseCmark(text);
    std::vector<std::uint32_t> starts = lineStarts(text);
    blocks_.push_back({0, static_cast<std::uint32_t>(text.size()), 0, false, 0, {}});
    if (!root) return;
    for (cmark_node* n = cmark_node_first_child(root.get()); n; n = cmark_node_next(n)) {
        BlockSpan b;
        b.start = offsetOf(starts, text.size(), cmark_node_get_start_line(n),
                           cmark_node_get_start_column(n));
        // cmark's end column is that of the last byte, so one more gives the offset past it: "#
        // Title" ends at column 7, and column 8 maps to offset 7.
        b.end = offsetOf(starts, text.size(), cmark_node_get_end_line(n),
                         cmark_node_get_end_column(n) + 1);
        // Some blocks end past their last line's break: the break is not theirs.
        while (b.end > b.start && (text[b.end - 1] == '\n' || text[b.end - 1] == '\r'))
            --b.end;
        b.end = std::max(b.end, b.start);
        b.heading = cmark_node_get_type(n) == CMARK_NODE_HEADING;
        if (b.heading) {
            b.level = cmark_node_get_heading_level(n);
            b.plain = plainOf(n);
        }
        blocks_.push_back(std::move(b));
    }
    auto count = static_cast<std::uint32_t>(blocks_.size());
    // With two blocks the count is 3: the root's next is 3, the first block's 2 and the last one's
    // 3.
    blocks_[0].next = count;
    for (std::uint32_t i = 1; i < count; ++i)
        blocks_[i].next = i + 1;
    if (full_) tree_ = detail::buildTree(root.get());
}

bool Document::isHeading(std::size_t block) const {
    return block < blocks_.size() && blocks_[block].heading;
}

int Document::level(std::size_t block) const {
    return block < blocks_.size() ? blocks_[block].level : 0;
}

std::string_view Document::plainText(std::size_t block) const {
    return block < blocks_.size() ? std::string_view(blocks_[block].plain) : std::string_view();
}

bool hasNoBlock(std::string_view text) {
    detail::NodePtr root = detail::parseCmark(text);
    return !root || !cmark_node_first_child(root.get());
}

std::string slug(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The character functions need a value in the range of unsigned char. Bytes from 0x80 up
        // are kept, so that UTF-8 letters survive.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_')
            out += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

}  // namespace tolva::platform::markdown
