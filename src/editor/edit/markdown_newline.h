#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::editor {

class Editor;

// The structural prefix of one Markdown line: quote markers and a list item.
struct MarkdownLine {
    std::string indent;  // leading spaces and tabs
    std::string quote;   // ">" markers, each with one optional space or tab
    std::string gap;     // spaces and tabs after the quote markers
    // The bullet and the blanks after it; for a task the bullet, blanks and
    // box; for a numbered item the digits and the delimiter.
    std::string marker;
    int64_t ordinal = 0;
    char delim = 0;  // "." or ")"
    bool task = false;
    bool ordered = false;
    bool list = false;
    int64_t content = 0;  // byte index where the content starts

    // The prefix of the new line that continues this one.
    std::string continuation() const;
    // Whether this item or quote really is one: an item indented four columns
    // or more may be indented code unless a list item above leads to it.
    bool active(Editor& e, int64_t line) const;
};

// Parses a line; none unless it has quote markers or is a list item.
std::optional<MarkdownLine> parseMarkdownLine(std::string_view line);

// A thematic break, which is never a list item.
bool markdownBreak(std::string_view text);

// Whether the line lies inside a fenced code block.
bool markdownFenced(Editor& e, int64_t line);

// Enter in a Markdown buffer: continues the list item or quote of every
// caret's line, or ends it on a line without content. Declines, changing
// nothing, unless every caret qualifies.
bool markdownNewline(Editor& e);

}  // namespace tolva::editor
