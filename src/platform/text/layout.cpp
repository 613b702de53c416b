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
        int32_t end = j < g.size() ? g[j].cluster : line.end;
        if (!fn(start, std::max(end, start), g[i].x, width)) return;
        i = j;
    }
}

}  // namespace

Layout::Layout(std::string text, std::vector<Line> lines)
    : text_(std::move(text)), lines_(std::move(lines)) {
    if (lines_.empty()) lines_.push_back(Line{});
    for (const Line& l : lines_) {
        width_ = std::max(width_, l.width);
        height_ = std::max(height_, l.top + l.height);
    }
    std::string_view rest = text_;
    if (utf8::isAscii(rest)) {
        chars_ = static_cast<int>(text_.size());
        return;
    }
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
    if (charStarts_.empty() || charIndex == chars_) {
        return charStarts_.empty() ? charIndex : static_cast<int>(text_.size());
    }
    return charStarts_[static_cast<size_t>(charIndex)];
}

int Layout::charOfByte(int byteIndex) const {
    byteIndex = std::clamp(byteIndex, 0, static_cast<int>(text_.size()));
    if (charStarts_.empty()) return byteIndex;
    if (byteIndex == static_cast<int>(text_.size())) return chars_;
    auto it = std::upper_bound(charStarts_.begin(), charStarts_.end(), byteIndex);
    return static_cast<int>(it - charStarts_.begin()) - 1;
}

int Layout::charsBetween(int from, int to) const {
    return charOfByte(to) - charOfByte(from);
}

float Layout::xInLine(const Line& line, int byte) const {
    if (byte <= line.start) return 0;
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
    int result = charOfByte(line.end);
    if (!(x > 0)) return charOfByte(line.start);
    forEachCluster(line, [&](int32_t start, int32_t end, float left, float width) {
        if (start >= line.end) return false;
        if (width > 0 && x < left + width) {
            int n = charsBetween(start, end);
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
        float x0 = xInLine(line, std::max(from, static_cast<int>(line.start)));
        float x1 = xInLine(line, std::min(to, reach));
        if (x1 > x0) rects.push_back({x0, line.top, x1 - x0, line.height});
    }
    return rects;
}

}  // namespace tolva::platform::text
