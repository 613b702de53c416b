#include "editor/view/measure/measure_wraps.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "editor/editor.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/rows.h"
#include "editor/view/measure/wrap_rows.h"

namespace tolva::editor {

namespace {

constexpr int64_t kWindowLines = 200;
constexpr int64_t kWindowBytes = 64 * 1024;
constexpr int64_t kCheckLines = 256;
constexpr int64_t kCheckBytes = 64 * 1024;

// The first hidden span ending at or after the line.
std::span<const LineSpan>::iterator spanFrom(std::span<const LineSpan> hidden, int64_t line) {
    return std::ranges::partition_point(hidden, [line](const LineSpan& s) { return s.to < line; });
}

// Where the stretch of shown lines at `line` ends, at most `limit`; `line`
// itself when it is hidden, and then `line` moves past the hidden span.
int64_t shownUntil(std::span<const LineSpan> hidden, int64_t& line, int64_t limit) {
    auto span = spanFrom(hidden, line);
    if (span != hidden.end() && span->from <= line) {
        const int64_t at = line;
        line = span->to + 1;
        return at;
    }
    return span != hidden.end() ? std::min(span->from, limit) : limit;
}

// Measures the unmeasured lines of [from, to) in order, reading in batches
// only the runs of them, never a line measured already. `after(bytes)` runs
// after every line with the bytes it read (0 for one measured already) and
// stops the walk by returning false. Returns the line after the last one
// walked.
int64_t measureRange(WrapRows& counts, const rope::Text& text, int64_t from, int64_t to,
                     RowCounter rows, FunctionRef<bool(int64_t bytes)> after) {
    to = std::min(to, text.LineCount());
    int64_t line = from;
    bool going = true;
    while (line < to && going) {
        if (counts.measured(line)) {
            line++;
            going = after(0);
            continue;
        }
        text.EachLine(line, to, [&](int64_t at, int64_t start, std::string_view s) {
            if (counts.measured(at)) return false;
            counts.set(at, rows(at, start, s));
            line = at + 1;
            going = after(static_cast<int64_t>(s.size()));
            return going;
        });
    }
    return line;
}

// Whether a line surely stays one row by the estimate below, told from its
// bytes alone: no inlay and no replacement in it, a monospaced face, and even
// with every tab at its widest the text within the wrap width. Most lines of a
// large file end here, without being copied and laid out.
bool fitsOnSums(const ViewState& v, int64_t start, std::string_view text) {
    const float mono = v.widths.mono();
    if (!v.wrap || !(v.wrapWidth > 0) || !(mono > 0)) return false;
    const auto tabs = static_cast<int64_t>(std::ranges::count(text, '\t'));
    const int64_t widest = static_cast<int64_t>(text.size()) + tabs * (std::max(1, v.tabSize) - 1);
    if (static_cast<float>(widest) * mono > v.wrapWidth) return false;
    const int64_t end = start + static_cast<int64_t>(text.size());
    return inlaysIn(v, start, end).empty() && replsIn(v, start, end).empty();
}

}  // namespace

int64_t guessExtraRows(const ViewState& v) {
    const int64_t lines = v.text.LineCount();
    if (!v.wrap || lines <= 0 || !(v.charWidth > 0) || !(v.wrapWidth > 0)) return 0;
    const auto columns = static_cast<int64_t>(std::floor(v.wrapWidth / v.charWidth));
    if (columns < 1) return 0;
    // The bytes of the text but its line breaks, per line, rounded up.
    const int64_t content = v.text.Len() - (lines - 1);
    const int64_t bytes = (content + lines - 1) / lines;
    return std::max<int64_t>(0, (bytes + columns - 1) / columns - 1);
}

int64_t estimateRows(ViewState& v, int64_t line) {
    const int64_t start = v.text.LineStart(line);
    return estimateRows(v, line, start, v.text.Slice(start, v.text.LineEnd(line)));
}

int64_t estimateRows(ViewState& v, int64_t line, int64_t start, std::string_view text) {
    if (fitsOnSums(v, start, text)) return 1;
    LineLayout& l = v.rowScratch;
    l.n = line;
    l.start = start;
    l.text.assign(text);
    display(v, l);
    l.faces.clear();
    if (!l.reps.empty()) facesOf(v, l, l.faces);  // no tokens: objects only
    return static_cast<int64_t>(wrapBreaks(v, l.disp, l.faces, false).size()) + 1;
}

bool measureWraps(WrapRows& counts, WrapScan& scan, const rope::Text& text,
                  std::span<const LineSpan> hidden, int64_t anchor, Clock::Duration budget,
                  const Clock& clock, RowCounter rows) {
    if (!counts.on()) return true;
    if (!std::ranges::equal(hidden, scan.hidden)) {
        scan.hidden.assign(hidden.begin(), hidden.end());
        scan.at = 0;
    }
    const int64_t n = counts.lines();
    if (counts.known() >= n || scan.at >= n) return true;
    const Clock::Duration started = clock.now();

    anchor = std::clamp<int64_t>(anchor, 0, n - 1);
    const int64_t at = text.LineStart(anchor);
    const int64_t lo =
        std::max(anchor - kWindowLines, text.LineOf(std::max<int64_t>(0, at - kWindowBytes)));
    const int64_t hi =
        std::min(text.LineOf(std::min(text.Len(), at + kWindowBytes)) + 1, anchor + kWindowLines);
    for (int64_t line = std::max<int64_t>(lo, 0); line < std::min(hi, n);) {
        const int64_t end = shownUntil(hidden, line, std::min(hi, n));
        if (end <= line) continue;
        measureRange(counts, text, line, end, rows, [](int64_t) { return true; });
        line = end;
    }

    int64_t passed = 0, bytes = 0;
    bool stopped = false;
    auto goOn = [&](int64_t read) {
        bytes += read;
        passed++;
        if (passed % kCheckLines != 0 && bytes < kCheckBytes) return true;
        bytes = 0;
        stopped = budget <= Clock::Duration::zero() || clock.now() - started > budget;
        return !stopped;
    };
    while (scan.at < n) {
        const int64_t end = shownUntil(hidden, scan.at, n);
        if (end <= scan.at) continue;
        scan.at = measureRange(counts, text, scan.at, end, rows, goOn);
        if (stopped) return scan.at >= n;
        // Past the text's last line when the counts run longer than it.
        scan.at = end;
    }
    return true;
}

bool measureWraps(ViewState& v, int64_t anchor, Clock::Duration budget, const Clock& clock) {
    Heights& h = v.layout->lineHeights();
    const LineView* lines = lineViewOf(v);
    auto rows = [&v, lines](int64_t line, int64_t start, std::string_view text) -> int64_t {
        if (lines && lineStyle(v, line)) return static_cast<int64_t>(lines->line(line).rows.size());
        return estimateRows(v, line, start, text);
    };
    return measureWraps(h.wraps, v.wrapScan, v.text, h.hidden(), anchor, budget, clock, rows);
}

}  // namespace tolva::editor
