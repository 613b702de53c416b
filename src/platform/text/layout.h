#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/style.h"

namespace tolva::platform::text {

// Face number of a glyph that draws nothing: an inline object, a tab, a control character.
inline constexpr uint32_t kNoFace = std::numeric_limits<uint32_t>::max();

struct Glyph {
    uint32_t id = 0;          // glyph index in its face
    uint32_t face = kNoFace;  // the text system's face number
    int32_t cluster = 0;      // byte index into the text of the first byte of its cluster
    int32_t charIndex = 0;    // character index of that byte
    float x = 0;              // pen position from the line's left edge
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;  // upwards
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const Rect&) const = default;
};

// Glyphs [first, first + count) of a line, in visual order, at one embedding level:
// even levels run left to right, odd ones right to left.
struct LevelRun {
    uint32_t first = 0;
    uint32_t count = 0;
    uint8_t level = 0;

    bool operator==(const LevelRun&) const = default;
};

// One line of a shaped text: the bytes [start, end) of the text, and, when it was cut
// short, the glyphs of "…" at its end (their cluster is `end`). Glyphs are in visual
// order, left to right; a line with right-to-left text lists its level runs.
struct Line {
    int32_t start = 0;
    int32_t end = 0;
    float top = 0;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    float height = 0;
    bool ellipsis = false;
    std::vector<Glyph> glyphs;
    std::vector<LevelRun> runs;  // empty when the whole line runs left to right

    float baseline() const { return top + ascent; }
};

struct Caret {
    float x = 0;
    int line = 0;
};

// A shaped text: its lines and the position queries over them. Characters are code
// points as the UTF-8 helpers decode them (an invalid byte is one character). Positions
// inside a cluster of several characters (a ligature) are spread evenly over its width.
// Lines run left to right with embedded right-to-left runs: where a caret index lies
// between characters of two levels, the caret sits at the edge of the one nearer the
// line's own level, so that every visual boundary belongs to one index.
class Layout {
public:
    Layout(std::string text, std::vector<Line> lines);

    const std::string& text() const { return text_; }
    std::span<const Line> lines() const { return lines_; }
    float width() const { return width_; }
    float height() const { return height_; }
    bool truncated() const;
    int charCount() const { return chars_; }

    int byteOfChar(int charIndex) const;
    int charOfByte(int byteIndex) const;

    Caret caretAt(int charIndex) const;
    float caretX(int charIndex) const { return caretAt(charIndex).x; }
    Caret caretAtByte(int byteIndex) const;

    // The character (or byte) index of the caret position nearest x on a line.
    int indexAt(float x, int line = 0) const;
    int byteAt(float x, int line = 0) const;
    int lineAt(float y) const;

    // Rectangles covering the characters [from, to): one per line touched, or several
    // where the range crosses a change of direction.
    std::vector<Rect> selectionRects(int fromChar, int toChar) const;

private:
    // A cluster of a line with right-to-left runs, kept in logical order.
    struct Box {
        int32_t start = 0;
        int32_t end = 0;  // the next box's start
        float left = 0;
        float width = 0;
        uint8_t level = 0;
    };

    float xInLine(const Line& line, int byte) const;
    int charsBetween(int from, int to) const;
    const std::vector<Box>* boxesOf(const Line& line) const;
    static std::vector<Box> boxesFor(const Line& line);
    // x of the boundary `k` of `n` characters into a box, from its leading edge.
    static float edge(const Box& box, int k, int n);
    float bidiX(const Line& line, const std::vector<Box>& boxes, int byte) const;
    int bidiIndexAt(const Line& line, const std::vector<Box>& boxes, float x) const;
    void bidiRects(const Line& line, const std::vector<Box>& boxes, int from, int to,
                   std::vector<Rect>& out) const;

    std::string text_;
    std::vector<Line> lines_;
    std::vector<int32_t> charStarts_;      // empty for ASCII text
    std::vector<std::vector<Box>> boxes_;  // per line; empty when no line has right-to-left runs
    float width_ = 0;
    float height_ = 0;
    int chars_ = 0;
};

using LayoutRef = std::shared_ptr<const Layout>;

}  // namespace tolva::platform::text
