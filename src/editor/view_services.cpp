/*
 * Places text on a plain grid: a row is a line, and a column is one character as the UTF-8 decoder
 * counts it. Points become byte offsets through offsetAt and offsetInLine, and caretRect goes the
 * other way. verticalMove uses both directions, so its results agree with clicks and carets.
 */
#include "editor/view_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/utf8.h"

namespace tolva::editor {

int64_t fixedLayout::offsetInLine(const rope::Text& text, int64_t line, float x) const {
    const std::string s = text.Line(line);
    // Rounds to the nearer column edge: at width 8, x = 11 gives column 1 and x = 13 gives column
    // 2.
    const double wanted = std::max(0.0, std::round(static_cast<double>(x) / charWidth_));
    size_t at = 0;
    // Steps over whole characters, so the offset never splits one; past the line's end it stays
    // there.
    for (double col = 0; col < wanted && at < s.size(); col++) {
        at += static_cast<size_t>(utf8::decode(std::string_view(s).substr(at)).size);
    }
    return text.LineStart(line) + static_cast<int64_t>(at);
}

int64_t fixedLayout::offsetAt(const rope::Text& text, float x, float y) const {
    const double row = std::floor(static_cast<double>(y) / lineHeight_);
    const auto last = static_cast<double>(text.LineCount() - 1);
    return offsetInLine(text, static_cast<int64_t>(std::clamp(row, 0.0, last)), x);
}

caretBox fixedLayout::caretRect(const rope::Text& text, int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, text.Len());
    const int64_t line = text.LineOf(offset);
    const int64_t runes = utf8::count(text.Slice(text.LineStart(line), offset)).runes;
    return {true, static_cast<float>(runes) * charWidth_, static_cast<float>(line) * lineHeight_, 1,
            lineHeight_};
}

verticalTarget fixedLayout::verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                         float goal) const {
    // The goal is returned unchanged, so passing it back keeps the column across shorter lines.
    if (goal < 0) goal = caretRect(text, offset).x;
    const int64_t line = text.LineOf(std::clamp<int64_t>(offset, 0, text.Len()));
    const int64_t last = text.LineCount() - 1;
    // Bounded before adding so that huge counts cannot overflow.
    const int64_t target = line + std::clamp<int64_t>(rows, -(last + 1), last + 1);
    if (target < 0) return {0, goal};
    if (target > last) return {text.Len(), goal};
    return {offsetInLine(text, target, goal), goal};
}

}  // namespace tolva::editor
