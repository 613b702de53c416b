/*
 * Breaks a text already shaped on one line into the lines a Fit asks for, and measures how narrow
 * and how wide such a text can be. opportunities lists the places where a line may end, and both
 * contentWidths and Fitter::wrap walk that list, so measuring and wrapping agree. Fitter does not
 * shape again: it cuts the shaped glyphs at cluster boundaries, shifts them to the start of their
 * new line and appends ellipsis glyphs shaped beforehand. fitLines is the way in. A Fitter serves
 * one call, as wrap and single move its lines out.
 */
#include "platform/text/fit.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/text/chars.h"
#include "platform/text/content_widths.h"

namespace tolva::platform::text::detail {
namespace {

struct Opportunity {
    int end;   // where the line may end (before the spaces that precede a break)
    int next;  // where the next line starts
    bool forced;
};

int trimSpaces(std::string_view text, int at) {
    while (at > 0 && text[static_cast<size_t>(at) - 1] == ' ')
        --at;
    return at;
}

// A run of spaces gives one break, at the character after it: "ab  cd" yields end 2 and next 4, so
// the spaces belong to neither line. Wide characters may be parted from their neighbours without a
// space.
std::vector<Opportunity> opportunities(std::string_view text) {
    std::vector<Opportunity> ops;
    char32_t prev = 0;
    int size = static_cast<int>(text.size());
    for (int p = 0; p < size;) {
        auto d = utf8::decode(text.substr(static_cast<size_t>(p)));
        char32_t c = d.rune;
        if (c == '\n') {
            ops.push_back({trimSpaces(text, p), p + 1, true});
        } else if (c != ' ' && p > 0 && (prev == ' ' || isWide(c) || isWide(prev))) {
            ops.push_back({trimSpaces(text, p), p, false});
        }
        prev = c;
        p += d.size;
    }
    // The end of the text counts as a hard break, so the list is not empty even for an empty text
    // and hardEnd finds a forced entry from any valid index.
    ops.push_back({trimSpaces(text, size), size, true});
    return ops;
}

class Fitter {
public:
    Fitter(std::string_view text, const LineShape& shaped, const std::vector<Glyph>& ellipsis)
        : text_(text), shaped_(shaped), ellipsis_(ellipsis) {}

    // Position of the first glyph at or after a byte.
    size_t glyphAt(int byte) const {
        // The binary search needs the glyphs sorted by cluster.
        const auto& g = shaped_.glyphs;
        return static_cast<size_t>(
            std::lower_bound(g.begin(), g.end(), byte,
                             [](const Glyph& gl, int b) { return gl.cluster < b; }) -
            g.begin());
    }

    float xAt(int byte) const {
        size_t i = glyphAt(byte);
        // Past the last glyph the position is the end of the shaped line, so width(from, size)
        // takes in the last glyph's advance.
        return i < shaped_.glyphs.size() ? shaped_.glyphs[i].x : shaped_.width;
    }

    float width(int from, int to) const { return xAt(to) - xAt(from); }

    // The furthest cluster boundary in (from, to] whose text fits `avail`; `from` when none.
    int lastFitting(int from, int to, float avail) const {
        // With cells of 5 and 12 available, "abcd" has boundaries at 5, 10 and 15: the walk keeps
        // byte 2 and stops at 15. Glyphs that share a cluster add no boundary, so a letter is not
        // parted from its marks.
        int best = from;
        float x0 = xAt(from);
        for (size_t i = glyphAt(from); i < shaped_.glyphs.size(); ++i) {
            int c = shaped_.glyphs[i].cluster;
            if (c >= to) break;
            if (c > best && shaped_.glyphs[i].x - x0 <= avail) best = c;
            if (shaped_.glyphs[i].x - x0 > avail) return best;
        }
        return width(from, to) <= avail ? to : best;
    }

    // The first cluster boundary after `from`, before `to`.
    int firstBoundary(int from, int to) const {
        for (size_t i = glyphAt(from); i < shaped_.glyphs.size(); ++i) {
            if (shaped_.glyphs[i].cluster > from) return std::min(shaped_.glyphs[i].cluster, to);
        }
        return to;
    }

    void emit(int from, int to, bool withEllipsis) {
        Line line;
        line.start = from;
        line.end = to;
        line.ascent = shaped_.ascent;
        line.descent = shaped_.descent;
        line.height = shaped_.height;
        // The lines share one height, so the top follows from how many were emitted before; lines
        // must be emitted from top to bottom.
        line.top = static_cast<float>(lines_.size()) * shaped_.height;
        float x0 = xAt(from);
        for (size_t i = glyphAt(from); i < shaped_.glyphs.size(); ++i) {
            if (shaped_.glyphs[i].cluster >= to) break;
            Glyph g = shaped_.glyphs[i];
            g.x -= x0;
            line.glyphs.push_back(g);
        }
        line.width = width(from, to);
        if (withEllipsis) {
            int charIndex =
                static_cast<int>(utf8::count(text_.substr(0, static_cast<size_t>(to))).runes);
            // The ellipsis glyphs take the cut as their cluster and sit after the text. Their own
            // width is added after the loop, or it would shift them too.
            for (Glyph g : ellipsis_) {
                g.cluster = to;
                g.charIndex = charIndex;
                g.x += line.width;
                line.glyphs.push_back(g);
            }
            line.width += ellipsisWidth();
            line.ellipsis = true;
        }
        lines_.push_back(std::move(line));
    }

    float ellipsisWidth() const {
        float w = 0;
        for (const Glyph& g : ellipsis_)
            w += g.advance;
        return w;
    }

    // The text [from, to) on one line, cut to `avail` with "…" when it does not fit or
    // when `always` asks for it.
    void ellipsize(int from, int to, float avail, bool always) {
        if (!always && width(from, to) <= avail) {
            emit(from, to, false);
            return;
        }
        // Room for the ellipsis is set aside first. If it is wider than the line itself, nothing
        // fits, the cut stays at `from` and the line holds the ellipsis alone.
        int cut = lastFitting(from, to, avail - ellipsisWidth());
        // Trimming drops spaces before the ellipsis but could run back past the start of the line,
        // hence the max.
        emit(from, std::max(from, trimSpaces(text_, cut)), true);
    }

    std::vector<Line> wrap(float avail, int maxLines) {
        auto ops = opportunities(text_);
        int size = static_cast<int>(text_.size());
        int start = 0;
        size_t k = 0;
        while (start < size || lines_.empty()) {
            // Breaks at or behind the start are used up. The exception keeps the final entry for
            // an empty text, which still gets its one empty line.
            while (k < ops.size() && ops[k].next <= start &&
                   !(ops[k].next == size && start == size))
                ++k;
            if (k >= ops.size()) break;
            bool last = maxLines > 0 && static_cast<int>(lines_.size()) + 1 >= maxLines;
            size_t best = ops.size();
            int firstEnd = size;
            // Takes the furthest break that fits, stopping at a hard one. With cells of 5 and 26
            // available, "ab cd ef" measures 10, 25 and 40 at its breaks: the line ends at byte 5
            // and the next starts at 6.
            for (size_t j = k; j < ops.size(); ++j) {
                // Spaces at the start of a line give no break of their own.
                if (!ops[j].forced && ops[j].end <= start) continue;
                if (firstEnd == size) firstEnd = std::max(ops[j].end, start);
                if (width(start, std::max(ops[j].end, start)) > avail) break;
                best = j;
                if (ops[j].forced) break;
            }
            if (best == ops.size()) {
                // Not even the first word fits: break inside it, keeping at least one cluster.
                int cut = lastFitting(start, firstEnd, avail);
                // A cluster wider than the line is placed anyway; without this the start would not
                // move and the loop would not end.
                if (cut <= start) cut = firstBoundary(start, firstEnd);
                if (last) {
                    ellipsize(start, hardEnd(ops, k, start), avail, true);
                    break;
                }
                emit(start, cut, false);
                start = cut;
                continue;
            }
            const Opportunity& op = ops[best];
            // Text is left over after the last permitted line, so it ends in an ellipsis even if
            // its own paragraph would fit. A newline that closes the text leaves nothing over and
            // brings none.
            if (last && op.next < size) {
                ellipsize(start, hardEnd(ops, k, start), avail, true);
                break;
            }
            emit(start, std::max(op.end, start), false);
            start = op.next;
            k = best + 1;
        }
        return std::move(lines_);
    }

    std::vector<Line> single(float avail) {
        ellipsize(0, static_cast<int>(text_.size()), avail, false);
        return std::move(lines_);
    }

private:
    // The end of the text up to the next hard break at or after `k`.
    static int hardEnd(const std::vector<Opportunity>& ops, size_t k, int start) {
        for (size_t j = k; j < ops.size(); ++j) {
            if (ops[j].forced) return std::max(ops[j].end, start);
        }
        return start;
    }

    std::string_view text_;
    const LineShape& shaped_;
    const std::vector<Glyph>& ellipsis_;
    std::vector<Line> lines_;
};

}  // namespace

}  // namespace tolva::platform::text::detail

namespace tolva::platform::text {

ContentWidths contentWidths(const Layout& oneLine) {
    const std::string_view text = oneLine.text();
    // Advances summed by the byte their cluster starts at, so a piece's width
    // is a difference of two sums whatever the glyphs' visual order.
    std::vector<float> before(text.size() + 1, 0.f);
    // The sum is stored one place after the cluster's byte, so once added up, before[i] holds the
    // advances of the clusters that start ahead of byte i. Clusters outside the text are passed
    // over to stay within the array.
    for (const Line& line : oneLine.lines())
        for (const Glyph& g : line.glyphs)
            if (g.cluster >= 0 && static_cast<size_t>(g.cluster) < text.size())
                before[static_cast<size_t>(g.cluster) + 1] += g.advance;
    for (size_t i = 1; i < before.size(); ++i)
        before[i] += before[i - 1];
    const auto width = [&](int from, int to) {
        return to > from ? before[static_cast<size_t>(to)] - before[static_cast<size_t>(from)]
                         : 0.f;
    };
    ContentWidths w;
    int piece = 0, line = 0;
    // With cells of 5, "ab cd" has pieces of 10 and 10, so least is 10; natural runs from the
    // line's start to the hard break and keeps the space, giving 25.
    for (const detail::Opportunity& op : detail::opportunities(text)) {
        w.least = std::max(w.least, width(piece, op.end));
        piece = op.next;
        if (!op.forced) continue;
        w.natural = std::max(w.natural, width(line, op.end));
        line = op.next;
    }
    return w;
}

}  // namespace tolva::platform::text

namespace tolva::platform::text::detail {

std::vector<Line> fitLines(std::string_view text, LineShape shaped,
                           const std::vector<Glyph>& ellipsis, const Fit& fit) {
    // Written as a negation so that a NaN width, like zero or a negative one, means no limit.
    if (!(fit.width > 0) || (fit.maxLines == 1 && shaped.width <= fit.width)) {
        // The whole text on one line: its glyphs move as they are.
        Line line;
        line.end = static_cast<int32_t>(text.size());
        line.width = shaped.width;
        line.ascent = shaped.ascent;
        line.descent = shaped.descent;
        line.height = shaped.height;
        line.glyphs = std::move(shaped.glyphs);
        std::vector<Line> lines;
        lines.push_back(std::move(line));
        return lines;
    }
    Fitter fitter(text, shaped, ellipsis);
    // With a single line allowed, newlines are not treated as breaks: the text is cut wherever the
    // width runs out.
    if (fit.maxLines == 1) return fitter.single(fit.width);
    // A negative count becomes 0, which wrap takes as no limit on the lines.
    return fitter.wrap(fit.width, std::max(fit.maxLines, 0));
}

}  // namespace tolva::platform::text::detail
