#include "editor/view/paint/guides.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/rows.h"
#include "editor/view/paint/paint.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// How far a blank line looks for the indentation it shows.
constexpr int64_t kBlankReach = 49;
// How far the active guide walks each way.
constexpr int64_t kGuideReach = 2000;

bool blank(uint8_t c) {
    return c == ' ' || c == '\t';
}

// The columns a leading blank brings the line to from `cols`.
int64_t afterBlank(int64_t cols, char c, int64_t tab) {
    return c == ' ' ? cols + 1 : (cols / tab + 1) * tab;
}

// The columns of the line's leading blanks, or -1 for a line of blanks only;
// read by chunks, since a lookup per byte walks the tree each time.
int64_t leading(const rope::Text& t, int64_t line, int64_t tab) {
    int64_t cols = 0, found = -1;
    t.Chunks(t.LineStart(line), t.Len(), [&](std::string_view chunk) {
        for (const char c : chunk) {
            if (!blank(uint8_t(c))) {
                if (c != '\n') found = cols;
                return false;
            }
            cols = afterBlank(cols, c, tab);
        }
        return true;
    });
    return found;
}

// The active guide reads the lines around the caret no further than this.
constexpr int64_t kGuideBytes = int64_t{1} << 20;

// The columns of the leading blanks of lines first, first + 1 …, -1 for a
// line of blanks only; read in one pass by chunks, since a tree lookup per
// line costs milliseconds a frame in a large file. At most `count` lines,
// fewer where the text or `maxBytes` ends first.
std::vector<int64_t> leadingOfLines(const rope::Text& t, int64_t first, int64_t count, int64_t tab,
                                    int64_t maxBytes) {
    std::vector<int64_t> own;
    own.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
    int64_t cols = 0, read = 0;
    bool lead = true;  // still in the line's leading blanks
    const bool whole = t.Chunks(t.LineStart(first), t.Len(), [&](std::string_view c) {
        size_t i = 0;
        while (i < c.size() && std::ssize(own) < count) {
            if (lead) {
                const char ch = c[i];
                if (blank(uint8_t(ch))) {
                    cols = afterBlank(cols, ch, tab);
                    i++;
                    continue;
                }
                own.push_back(ch == '\n' ? -1 : cols);
                lead = ch == '\n';
                cols = 0;
                i++;
                if (lead) continue;
            }
            const void* nl = std::memchr(c.data() + i, '\n', c.size() - i);
            if (!nl) {
                i = c.size();
                break;
            }
            i = static_cast<size_t>(static_cast<const char*>(nl) - c.data()) + 1;
            lead = true;
        }
        read += static_cast<int64_t>(c.size());
        return std::ssize(own) < count && read <= maxBytes;
    });
    // The text's last line has no break: blank when it ended in its blanks.
    if (whole && lead && std::ssize(own) < count) own.push_back(-1);
    return own;
}

// The indentation line i shows, given `own` (the lines' leading blanks, as
// leadingOfLines) over the lines [lo, hi): a blank line shows the deeper of
// the nearest non-blank lines within reach above and below it.
template <typename Own>
int64_t indentWithin(int64_t i, int64_t lo, int64_t hi, Own own) {
    if (const int64_t c = own(i); c >= 0) return c;
    int64_t above = 0, below = -1;
    for (int64_t j = i - 1; j >= lo && j >= i - kBlankReach; j--)
        if (const int64_t c = own(j); c >= 0) {
            above = c;
            break;
        }
    for (int64_t j = i + 1; j < hi && j <= i + kBlankReach; j++)
        if (const int64_t c = own(j); c >= 0) {
            below = c;
            break;
        }
    return below < 0 ? above : std::max(above, below);
}

// x rounded to a whole pixel, halves away from zero.
float snap(float x) {
    return std::round(x);
}

}  // namespace

int64_t lineIndent(Editor& e, int64_t line) {
    const rope::Text& t = e.view.text;
    const int64_t n = t.LineCount();
    if (line < 0 || line >= n) return 0;
    const int64_t tab = std::max<int64_t>(1, e.tabSize());
    return indentWithin(line, 0, n, [&](int64_t i) { return leading(t, i, tab); });
}

void activeGuide(Editor& e, PaintFrame& f, int64_t line) {
    const int64_t indent = lineIndent(e, line);
    if (indent < 1) return;
    const rope::Text& t = e.view.text;
    const int64_t tab = std::max<int64_t>(1, e.tabSize());
    const int64_t level = (indent - 1) / tab;
    const int64_t deeper = level * tab;
    // Every line the walk may reach, with the blank lines' reach around them,
    // read once in order.
    const int64_t lo = std::max<int64_t>(0, line - kGuideReach - kBlankReach);
    const std::vector<int64_t> own =
        leadingOfLines(t, lo, line + kGuideReach + kBlankReach + 1 - lo, tab, kGuideBytes);
    const int64_t hi = lo + std::ssize(own);  // past the last line read
    auto indentOf = [&](int64_t i) {
        return indentWithin(i, lo, hi, [&](int64_t j) { return own[size_t(j - lo)]; });
    };
    int64_t first = line, last = line;
    for (int64_t i = 0; i < kGuideReach && first > lo && indentOf(first - 1) > deeper; i++)
        first--;
    for (int64_t i = 0; i < kGuideReach && last + 1 < hi && indentOf(last + 1) > deeper; i++)
        last++;
    f.guideLevel = level;
    f.guideFirst = first;
    f.guideLast = last;
}

void paintGuides(Editor& e, ui::Painter& p, const PaintFrame& f, int64_t line, int64_t rows,
                 float x0, float y) {
    const Theme& t = e.view.theme;
    const int64_t indent = lineIndent(e, line);
    const int64_t tab = std::max<int64_t>(1, e.tabSize());
    const float height = float(rows) * e.lineHeights().rowHeight(line);
    const float cw = e.view.charWidth;
    const bool inGuide = f.guideFirst <= line && line <= f.guideLast;
    for (int64_t i = 0; i * tab < indent && i * tab <= kMaxGuideColumn; i++) {
        const Color c = i == f.guideLevel && inGuide ? t.ActiveIndentGuide : t.IndentGuide;
        p.fill({snap(x0 + float(i * tab) * cw), y, 1, height}, c);
    }
    for (const int column : e.options.wrapGuides) {
        if (column < 0 || column > kMaxGuideColumn) continue;
        p.fill({snap(x0 + float(column) * cw), y, 1, height}, t.WrapGuide);
    }
}

void paintWhitespace(Editor& e, ui::Painter& p, LineLayout& l, RowLayout& row, float x0, float y) {
    const Whitespace mode = e.options.whitespace;
    if (mode == Whitespace::never || int(mode) > int(Whitespace::boundary)) return;
    const auto len = int64_t(l.text.size());
    const int64_t from = std::clamp<int64_t>(l.fromDisp(row.from), 0, len);
    const int64_t to = std::clamp<int64_t>(l.fromDisp(row.to), from, len);
    if (mode == Whitespace::inSelection) {
        const bool touched = std::ranges::any_of(e.sels, [&](const Sel& s) {
            return !s.empty() && s.start() < l.start + to && s.end() > l.start + from;
        });
        if (!touched) return;
    }
    int64_t trail = len;
    while (trail > 0 && blank(uint8_t(l.text[size_t(trail - 1)])))
        trail--;
    int64_t i = from;
    if (mode == Whitespace::trailing) i = std::max(i, trail);
    const float rowH = l.rowHeight > 0 ? l.rowHeight : e.view.lineHeight;
    const float cy = y + rowH / 2;
    const float cw = e.view.charWidth;
    const Color c = e.view.theme.Whitespace;
    for (; i < to; i++) {
        const auto ch = uint8_t(l.text[size_t(i)]);
        if (!blank(ch)) continue;
        const bool replaced = std::ranges::any_of(l.segs, [i](const DispSeg& s) {
            return s.kind == SegKind::replacement && s.from <= i && i < s.to;
        });
        if (replaced) continue;
        bool marked = true;
        switch (mode) {
            case Whitespace::inSelection:
                marked = std::ranges::any_of(e.sels, [&](const Sel& s) {
                    return s.start() <= l.start + i && l.start + i < s.end();
                });
                break;
            case Whitespace::trailing:
                marked = i >= trail;
                break;
            case Whitespace::boundary:
                marked =
                    !(ch == ' ' && i > 0 && i + 1 < len && !blank(uint8_t(l.text[size_t(i - 1)])) &&
                      !blank(uint8_t(l.text[size_t(i + 1)])));
                break;
            default:
                break;
        }
        if (!marked) continue;
        const int64_t d = l.toDisp(i, false);
        if (d < row.from || d >= row.to) continue;
        const float xa = x0 + xOf(e.view, l, row, d);
        const float xb = x0 + xOf(e.view, l, row, l.toDisp(i + 1, false));
        if (ch == ' ') {
            p.fill({(xa + xb) / 2 - 1, cy - 1, 2, 2}, c, ui::Radii{1, 1, 1, 1});
            continue;
        }
        const float tip = xa + 2 + std::min(xb - xa - 4, 2 * cw);
        const ui::Point shaft[] = {{xa + 2, cy}, {tip, cy}};
        const ui::Point head[] = {{tip - 3, cy - 3}, {tip, cy}, {tip - 3, cy + 3}};
        p.stroke(shaft, 1, c);
        p.stroke(head, 1, c);
    }
}

void squiggle(ui::Painter& p, float x, float y, float width, Color c) {
    if (!(width > 0)) return;
    // One point per 2 px; a wave wider than the window is cut by the clip.
    const float w = std::min(width, 1.0e5F);
    // Kept across calls: a warm frame allocates nothing.
    static thread_local std::vector<ui::Point> pts;
    pts.clear();
    pts.push_back({x, y});
    for (int d = 0; float(d) < w; d += 2)
        pts.push_back(
            {std::min(x + float(d) + 2, x + w), (d / 2) % 2 == 0 ? y + 1.25F : y - 1.25F});
    p.stroke(pts, 1, c);
}

}  // namespace tolva::editor
