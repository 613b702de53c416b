/*
 * Measures how many rows lines take under soft wrap, a slice at a time. Each call first measures
 * the lines around an anchor whatever the budget, then walks on from scan.at, which is kept
 * between calls, until the time is spent or the text ends. Hidden lines are passed over, and
 * measured ones are not measured again. The result is false while the scan has further to go.
 */
#include "editor/view/measure_wraps.h"

#include <algorithm>
#include <ranges>

#include "editor/editor.h"
#include "editor/view/line_layout.h"
#include "editor/view/line_view.h"
#include "editor/view/rows.h"
#include "editor/view/wrap_rows.h"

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

bool isHidden(std::span<const LineSpan> hidden, int64_t line) {
    auto it = spanFrom(hidden, line);
    return it != hidden.end() && it->from <= line;
}

}  // namespace

int64_t estimateRows(ViewState& v, int64_t line) {
    LineLayout l{.n = line, .start = v.text.LineStart(line)};
    l.text = v.text.Slice(l.start, v.text.LineEnd(line));
    display(v, l);
    if (!l.reps.empty()) facesOf(v, l, l.faces);  // no tokens: objects only
    return static_cast<int64_t>(wrapBreaks(v, l.disp, l.faces, false).size()) + 1;
}

bool measureWraps(WrapRows& counts, WrapScan& scan, const rope::Text& text,
                  std::span<const LineSpan> hidden, int64_t anchor, Clock::Duration budget,
                  const Clock& clock, FunctionRef<int64_t(int64_t)> rows) {
    if (!counts.on()) return true;
    if (!std::ranges::equal(hidden, scan.hidden)) {
        scan.hidden.assign(hidden.begin(), hidden.end());
        // Lines passed over as hidden may show now, so the scan starts again; counts already
        // measured are kept.
        scan.at = 0;
    }
    const int64_t n = counts.lines();
    if (counts.known() >= n || scan.at >= n) return true;
    const Clock::Duration started = clock.now();
    auto measure = [&](int64_t line) {
        if (!counts.measured(line)) counts.set(line, rows(line));
    };

    // n is at least 1 here, since an empty list has returned above, so the clamp has a valid
    // range.
    anchor = std::clamp<int64_t>(anchor, 0, n - 1);
    const int64_t at = text.LineStart(anchor);
    const int64_t lo =
        std::max(anchor - kWindowLines, text.LineOf(std::max<int64_t>(0, at - kWindowBytes)));
    const int64_t hi =
        std::min(text.LineOf(std::min(text.Len(), at + kWindowBytes)) + 1, anchor + kWindowLines);
    for (int64_t line = std::max<int64_t>(lo, 0); line < std::min(hi, n); line++)
        if (!isHidden(hidden, line)) measure(line);

    int64_t passed = 0, bytes = 0;
    while (scan.at < n) {
        auto span = spanFrom(hidden, scan.at);
        if (span != hidden.end() && span->from <= scan.at) {
            scan.at = span->to + 1;
            continue;
        }
        const int64_t end = span != hidden.end() ? std::min(span->from, n) : n;
        for (; scan.at < end; scan.at++) {
            if (!counts.measured(scan.at)) {
                bytes += text.LineEnd(scan.at) - text.LineStart(scan.at);
                measure(scan.at);
            }
            passed++;
            // The clock is read only after 256 lines or 64 KiB of newly measured text, so even a
            // budget of zero gets that far.
            if (passed % kCheckLines != 0 && bytes < kCheckBytes) continue;
            bytes = 0;
            if (budget <= Clock::Duration::zero() || clock.now() - started > budget) {
                // Returning skips the loop's own step, so this moves past the line just handled.
                scan.at++;
                return scan.at >= n;
            }
        }
    }
    return true;
}

bool measureWraps(ViewState& v, int64_t anchor, Clock::Duration budget, const Clock& clock) {
    Heights& h = v.layout->lineHeights();
    const LineView* lines = lineViewOf(v);
    // A line with a style counts the rows its line view laid out; the others are estimated from
    // their text.
    auto rows = [&v, lines](int64_t line) -> int64_t {
        if (lines && lineStyle(v, line)) return static_cast<int64_t>(lines->line(line).rows.size());
        return estimateRows(v, line);
    };
    return measureWraps(h.wraps, v.wrapScan, v.text, h.hidden(), anchor, budget, clock, rows);
}

}  // namespace tolva::editor
