/*
 * Turns a rope text into the lines a comparison works on. lineCount sets the bounds that
 * sliceLines clamps to and sameLine checks against, so the three agree on where the last line is.
 * sliceLines walks the rope chunk by chunk and hands out views, while textEndsOf sums up how a
 * text ends.
 */
#include "editor/diffview/diff_lines.h"

#include <algorithm>

namespace tolva::editor {

// "a\nb\n" has two breaks, so it counts 3 lines in Plain, the last one empty, and 2 with ends.
// "a\nb" counts 2 in both.
int64_t lineCount(const rope::Text& text, LineMode mode) {
    const int64_t len = text.Len();
    if (len == 0) return 0;
    const int64_t breaks = text.LineCount() - 1;
    if (mode == LineMode::Plain) return breaks + 1;
    return text.ByteAt(len - 1) == '\n' ? breaks : breaks + 1;
}

LineSlices sliceLines(const rope::Text& text, int64_t from, int64_t to, LineMode mode) {
    LineSlices out;
    to = std::min(to, lineCount(text, mode));
    from = std::max<int64_t>(from, 0);
    if (from >= to) return out;
    out.views.reserve(static_cast<size_t>(to - from));
    const int64_t start = text.LineStart(from);
    // Plain lines stop before the last line's break; with ends they take it.
    const int64_t end = mode == LineMode::Plain || to >= text.LineCount() ? text.LineEnd(to - 1)
                                                                          : text.LineStart(to);
    const bool withEnds = mode == LineMode::WithEnds;
    // A line's head at the end of a chunk: a view until the next chunk shows
    // that the line goes on, then a copy.
    std::string_view tail;
    bool tailed = false;
    std::string pending;
    bool spanning = false;
    text.Chunks(start, end, [&](std::string_view chunk) {
        if (tailed) {
            pending.assign(tail);
            spanning = true;
            tailed = false;
        }
        size_t pos = 0;
        while (pos < chunk.size()) {
            const size_t nl = chunk.find('\n', pos);
            if (nl == std::string_view::npos) {
                if (spanning) {
                    pending.append(chunk.substr(pos));
                } else {
                    tail = chunk.substr(pos);
                    tailed = true;
                }
                break;
            }
            const size_t stop = withEnds ? nl + 1 : nl;
            if (spanning) {
                pending.append(chunk.substr(pos, stop - pos));
                // The view points into the string just stored in the deque, which never moves its
                // elements as it grows at the end. A vector would move short strings and leave
                // earlier views dangling.
                out.views.push_back(out.owned.emplace_back(std::move(pending)));
                pending.clear();
                spanning = false;
            } else {
                out.views.push_back(chunk.substr(pos, stop - pos));
            }
            pos = nl + 1;
        }
        return true;
    });
    // The last line runs to `end` without a break of its own in the range.
    if (static_cast<int64_t>(out.views.size()) < to - from) {
        if (tailed) {
            out.views.push_back(tail);
        } else {
            out.views.push_back(out.owned.emplace_back(std::move(pending)));
        }
    }
    return out;
}

bool sameLine(const rope::Text& text, int64_t i, int64_t j, LineMode mode) {
    const int64_t n = lineCount(text, mode);
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    if (i == j) return true;
    if (mode == LineMode::WithEnds) {
        const int64_t breaks = text.LineCount() - 1;
        if (i >= breaks || j >= breaks) return false;  // the unbroken last line
    }
    // Unequal lengths settle the answer before any line text is fetched.
    const int64_t li = text.LineEnd(i) - text.LineStart(i);
    const int64_t lj = text.LineEnd(j) - text.LineStart(j);
    return li == lj && text.Line(i) == text.Line(j);
}

diff::TextEnds textEndsOf(const rope::Text& text) {
    const int64_t len = text.Len();
    // The length test comes first because an empty text has no last byte to read.
    return diff::TextEnds{text.LineCount() - 1, len == 0, len > 0 && text.ByteAt(len - 1) == '\n'};
}

}  // namespace tolva::editor
