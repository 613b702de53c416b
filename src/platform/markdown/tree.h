#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a Markdown text parses into, as the view draws it: blocks holding
// blocks or inline runs. Nesting is capped (`kMaxNesting`): containers
// deeper than that are not made, and their content is laid flat into the
// deepest one, so no walk over a tree is deeper than the cap.
namespace tolva::platform::markdown {

inline constexpr int kMaxNesting = 32;

// How an inline run is marked beyond its styles.
enum class Mark : std::uint8_t { none, mention, issue, math };

enum class InlineKind : std::uint8_t { text, softBreak, lineBreak, image, footnoteRef };

struct Inline {
    InlineKind kind = InlineKind::text;
    std::string text;  // the text; an image's alt text; a footnote's label
    std::string src;   // an image's source
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    Mark mark = Mark::none;
    int link = -1;  // index into `Tree::links`
};

enum class BlockKind : std::uint8_t {
    paragraph,
    heading,
    quote,
    alert,
    list,
    item,
    code,
    math,
    html,
    rule,
    table,
    row,
    cell,
    footnote,
};

enum class Alert : std::uint8_t { note, tip, important, warning, caution };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    int level = 0;  // a heading's, 1 … 6
    int start = 1;  // an ordered list's first number
    bool ordered = false;
    bool tight = true;
    int task = -1;        // an item's box: -1 none, 0 open, 1 done
    bool header = false;  // a table's header row
    Alert alert = Alert::note;
    std::string info;         // a code block's language; a footnote's label
    std::string literal;      // a code, math or HTML block's text
    std::vector<char> align;  // a table's columns: 'l', 'c', 'r' or 0
    std::vector<Inline> inlines;
    std::vector<Block> children;
};

struct Tree {
    std::vector<Block> blocks;       // the top-level blocks in order
    std::vector<std::string> links;  // link targets by index
};

}  // namespace tolva::platform::markdown
