/*
 * Answers position queries over shaped lines: caret to x, x to index, and selection rectangles.
 * The constructor derives the overall size, the character start table and, for lines with level
 * runs, cluster boxes in logical order; the const queries only read these. Character indices are
 * turned into bytes first, since glyph clusters are byte positions. A line with boxes then goes
 * through the bidi functions, while any other line is walked glyph by glyph from left to right.
 */
#include "platform/text/layout.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace tolva::platform::text {
namespace {

// Walks the clusters of a line: runs of consecutive glyphs with one cluster value.
template <typename Fn>
void forEachCluster(const Line& line, Fn&& fn) {
    const auto& g = line.glyphs;
    size_t i = 0;
    while (i < g.size()) {
        int32_t start = g[i].cluster;
        float width = 0;
        size_t j = i;
        while (j < g.size() && g[j].cluster == start) {
            width += g[j].advance;
            ++j;
        }
        // A cluster ends where the next one starts, or at the line's end for the last. The
        // callback returns false to stop the walk, and the end passed to it is never below the
        // start.
        int32_t end = j < g.size() ? g[j].cluster : line.end;
        if (!fn(start, std::max(end, start), g[i].x, width)) return;
        i = j;
    }
}

}  // namespace

Layout::Layout(std::string text, std::vector<Line> lines)
    : text_(std::move(text)), lines_(std::move(lines)) {
    // The queries index lines_ without checking for emptiness, so there must be at least one line.
    if (lines_.empty()) lines_.push_back(Line{});
    for (const Line& l : lines_) {
        width_ = std::max(width_, l.width);
        height_ = std::max(height_, l.top + l.height);
    }
    // boxes_ is either empty or as long as lines_, so a line's index serves for both.
    if (std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return !l.runs.empty(); })) {
        boxes_.resize(lines_.size());
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (!lines_[i].runs.empty()) boxes_[i] = boxesFor(lines_[i]);
        }
    }
    std::string_view rest = text_;
    // In ASCII text byte and character indices are equal. The table stays empty, which the
    // conversions below take as the sign to return the index unchanged.
    if (utf8::isAscii(rest)) {
        chars_ = static_cast<int>(text_.size());
        return;
    }
    // Records the first byte of each character: "a世b" gives 0, 1, 4.
    int32_t at = 0;
    while (!rest.empty()) {
        charStarts_.push_back(at);
        int n = utf8::decode(rest).size;
        at += n;
        rest.remove_prefix(static_cast<size_t>(n));
    }
    chars_ = static_cast<int>(charStarts_.size());
}

bool Layout::truncated() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.ellipsis; });
}

int Layout::byteOfChar(int charIndex) const {
    charIndex = std::clamp(charIndex, 0, chars_);
    // The table has no entry for the end of the text, so that index must be answered before the
    // lookup.
    if (charStarts_.empty() || charIndex == chars_) {
        return charStarts_.empty() ? charIndex : static_cast<int>(text_.size());
    }
    return charStarts_[static_cast<size_t>(charIndex)];
}

int Layout::charOfByte(int byteIndex) const {
    byteIndex = std::clamp(byteIndex, 0, static_cast<int>(text_.size()));
    if (charStarts_.empty()) return byteIndex;
    if (byteIndex == static_cast<int>(text_.size())) return chars_;
    // The character holding a byte is the last one starting at or before it. With starts 0, 1, 4,
    // byte 2 finds the 4 at position 2 and gives character 1.
    auto it = std::upper_bound(charStarts_.begin(), charStarts_.end(), byteIndex);
    return static_cast<int>(it - charStarts_.begin()) - 1;
}

int Layout::charsBetween(int from, int to) const {
    return charOfByte(to) - charOfByte(from);
}

// Joins glyphs of one cluster within a run into a box, then reorders the boxes from visual to
// logical order so that the queries can search them by byte.
std::vector<Layout::Box> Layout::boxesFor(const Line& line) {
    std::vector<Box> boxes;
    const auto& g = line.glyphs;
    for (const LevelRun& run : line.runs) {
        // Both bounds are cut to the glyph count, so a run that reaches past the glyphs reads
        // nothing out of range.
        size_t end = std::min(size_t{run.first} + run.count, g.size());
        for (size_t i = std::min(size_t{run.first}, g.size()); i < end;) {
            Box box{g[i].cluster, g[i].cluster, g[i].x, 0, run.level};
            for (; i < end && g[i].cluster == box.start; ++i)
                box.width += g[i].advance;
            // The ellipsis has no caret positions.
            if (box.start < line.end) boxes.push_back(box);
        }
    }
    // The sort must be stable: among boxes with one start, the part from the earlier run has to
    // stay in front for the removal below.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box& a, const Box& b) { return a.start < b.start; });
    // A cluster split over two runs keeps its first part.
    boxes.erase(std::unique(boxes.begin(), boxes.end(),
                            [](const Box& a, const Box& b) { return a.start == b.start; }),
                boxes.end());
    // Ends can be set only after sorting, since clusters in a right-to-left run descend visually.
    // Starts 0, 3, 5 on a line ending at 7 get the ends 3, 5, 7.
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i].end =
            i + 1 < boxes.size() ? boxes[i + 1].start : std::max(line.end, boxes[i].start);
    return boxes;
}

const std::vector<Layout::Box>* Layout::boxesOf(const Line& line) const {
    // The index comes from the address, so the argument must be an element of lines_, not a copy.
    // A null result sends the caller down the left-to-right path.
    auto i = static_cast<size_t>(&line - lines_.data());
    return i < boxes_.size() && !boxes_[i].empty() ? &boxes_[i] : nullptr;
}

// For left 30, width 20 and two characters, boundary 1 is at 40 on any level, but boundary 0 is at
// 30 on an even level and at 50 on an odd one. With n = 0 it gives the leading edge.
float Layout::edge(const Box& box, int k, int n) {
    float along = n > 0 ? box.width * static_cast<float>(k) / static_cast<float>(n) : 0;
    return box.level % 2 ? box.left + box.width - along : box.left + along;
}

namespace {

// Where the text before an ellipsis ends: the ellipsis glyphs come last.
float contentRight(const Line& line) {
    const auto& g = line.glyphs;
    size_t i = g.size();
    while (i > 0 && g[i - 1].cluster >= line.end && line.ellipsis)
        --i;
    return i < g.size() ? g[i].x : line.width;
}

}  // namespace

float Layout::bidiX(const Line& line, const std::vector<Box>& boxes, int byte) const {
    if (byte <= line.start) return 0;
    if (byte >= line.end) return contentRight(line);
    // Boxes ascend by start, so the one before the upper bound is the last that starts at or
    // before the byte.
    auto at =
        static_cast<size_t>(std::upper_bound(boxes.begin(), boxes.end(), byte,
                                             [](int b, const Box& box) { return b < box.start; }) -
                            boxes.begin());
    if (at == 0) return 0;
    const Box& cur = boxes[at - 1];
    if (byte > cur.start)
        return edge(cur, charsBetween(cur.start, byte), charsBetween(cur.start, cur.end));
    // Between two clusters: the caret takes the side of the lower level, the line's own
    // level (0) standing before the first and after the last.
    const Box* prev = at >= 2 ? &boxes[at - 2] : nullptr;
    // Take "a" at 0 to 10 on level 0, then two level 1 clusters, the first drawn at 20 to 30 and
    // the second at 10 to 20. Before the first of them the level rises, so the caret sits at the
    // right edge of "a", 10. Between the two the levels are equal, so it sits at the second's
    // leading edge, 20.
    if (cur.level <= (prev ? prev->level : 0)) return edge(cur, 0, 1);
    return prev ? edge(*prev, 1, 1) : 0;
}

// Along such a line x does not grow steadily with the index, so the caret positions are tried in
// turn and the nearest is kept. The line's start at x = 0 is the first candidate, and on a tie the
// earlier candidate wins.
int Layout::bidiIndexAt(const Line& line, const std::vector<Box>& boxes, float x) const {
    int best = charOfByte(line.start);
    float bestDistance = std::abs(x);
    auto consider = [&](float at, int index) {
        float d = std::abs(x - at);
        if (d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    };
    for (size_t j = 0; j < boxes.size(); ++j) {
        const Box& box = boxes[j];
        int first = charOfByte(box.start);
        int n = charOfByte(box.end) - first;
        if (box.start > line.start) consider(bidiX(line, boxes, box.start), first);
        // Boundaries inside a cluster of several characters are candidates too; its two outer ones
        // come from the box starts and the line's end.
        for (int k = 1; k < n; ++k)
            consider(edge(box, k, n), first + k);
    }
    consider(contentRight(line), charOfByte(line.end));
    return best;
}

void Layout::bidiRects(const Line& line, const std::vector<Box>& boxes, int from, int to,
                       std::vector<Rect>& out) const {
    std::vector<std::pair<float, float>> spans;
    auto it = std::upper_bound(boxes.begin(), boxes.end(), from,
                               [](int b, const Box& box) { return b < box.start; });
    // Steps back to the box that holds `from`, which may begin before it.
    if (it != boxes.begin()) --it;
    for (; it != boxes.end() && it->start < to; ++it) {
        int lo = std::max(from, it->start);
        int hi = std::min(to, it->end);
        if (lo >= hi) continue;
        int n = charsBetween(it->start, it->end);
        // On an odd level b lies left of a, hence the min and max when the span is stored.
        float a = edge(*it, charsBetween(it->start, lo), n);
        float b = edge(*it, charsBetween(it->start, hi), n);
        if (a != b) spans.emplace_back(std::min(a, b), std::max(a, b));
    }
    // Spans arrive in logical order; sorting by left edge lets neighbours merge in one pass. Spans
    // 0 to 10, 20 to 30 and 10 to 20 become one rectangle from 0 to 30.
    std::sort(spans.begin(), spans.end());
    constexpr float kTouching = 1e-3f;
    // `out` already holds the rectangles of earlier lines; merging must not reach back into those.
    size_t first = out.size();
    for (auto [a, b] : spans) {
        if (out.size() > first && a <= out.back().x + out.back().width + kTouching) {
            out.back().width = std::max(out.back().width, b - out.back().x);
        } else {
            out.push_back({a, line.top, b - a, line.height});
        }
    }
}

float Layout::xInLine(const Line& line, int byte) const {
    if (const auto* boxes = boxesOf(line)) return bidiX(line, *boxes, byte);
    if (byte <= line.start) return 0;
    // Stands when the walk finds no cluster holding the byte, as at the end of a line without an
    // ellipsis.
    float x = line.width;
    forEachCluster(line, [&](int32_t start, int32_t end, float left, float width) {
        // A cluster at or past the line's end is the ellipsis, which no caret enters.
        if (byte < start || start >= line.end) {
            x = left;
            return false;
        }
        if (byte < end) {
            int n = charsBetween(start, end);
            int k = charsBetween(start, byte);
            x = n > 0 ? left + width * static_cast<float>(k) / static_cast<float>(n) : left;
            return false;
        }
        return true;
    });
    return x;
}

Caret Layout::caretAtByte(int byteIndex) const {
    byteIndex = std::clamp(byteIndex, 0, static_cast<int>(text_.size()));
    int line = 0;
    // The last line starting at or before the byte wins. A byte at a line's start belongs to that
    // line, and one in the spaces dropped by a wrap to the line before.
    for (size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i].start <= byteIndex) line = static_cast<int>(i);
    }
    return {xInLine(lines_[static_cast<size_t>(line)], byteIndex), line};
}

Caret Layout::caretAt(int charIndex) const {
    return caretAtByte(byteOfChar(charIndex));
}

int Layout::indexAt(float x, int lineIndex) const {
    const Line& line =
        lines_[static_cast<size_t>(std::clamp(lineIndex, 0, static_cast<int>(lines_.size()) - 1))];
    if (const auto* boxes = boxesOf(line)) return bidiIndexAt(line, *boxes, x);
    int result = charOfByte(line.end);
    // Written as a negation so that NaN also goes to the line's start.
    if (!(x > 0)) return charOfByte(line.start);
    forEachCluster(line, [&](int32_t start, int32_t end, float left, float width) {
        if (start >= line.end) return false;
        // Clusters without width are passed over, which also keeps the division below from
        // dividing by zero.
        if (width > 0 && x < left + width) {
            int n = charsBetween(start, end);
            // Rounds to the nearest character boundary. In a three-character cluster at 10 to 20,
            // x = 14 gives 1.2, so one character in. The clamp covers an x left of the cluster.
            long k = std::lround((x - left) / width * static_cast<float>(n));
            result = charOfByte(start) + static_cast<int>(std::clamp(k, 0L, long{n}));
            return false;
        }
        return true;
    });
    return result;
}

int Layout::byteAt(float x, int line) const {
    return byteOfChar(indexAt(x, line));
}

int Layout::lineAt(float y) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (y < lines_[i].top + lines_[i].height) return static_cast<int>(i);
    }
    return static_cast<int>(lines_.size()) - 1;
}

std::vector<Rect> Layout::selectionRects(int fromChar, int toChar) const {
    std::vector<Rect> rects;
    int from = byteOfChar(fromChar);
    int to = byteOfChar(toChar);
    if (from >= to) return rects;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        // A line also owns the bytes up to the next line's start (the spaces a wrap dropped).
        int reach = i + 1 < lines_.size() ? lines_[i + 1].start : static_cast<int>(text_.size());
        if (to <= line.start || from >= std::max(reach, line.start + 1)) continue;
        if (const auto* boxes = boxesOf(line)) {
            bidiRects(line, *boxes, std::max(from, static_cast<int>(line.start)),
                      std::min(to, reach), rects);
            continue;
        }
        float x0 = xInLine(line, std::max(from, static_cast<int>(line.start)));
        // `reach` may lie past the line's end, where xInLine stops at the end of the content.
        // Dropped spaces thus add no width, and a selection of nothing else gives no rectangle.
        float x1 = xInLine(line, std::min(to, reach));
        if (x1 > x0) rects.push_back({x0, line.top, x1 - x0, line.height});
    }
    return rects;
}

}  // namespace tolva::platform::text
