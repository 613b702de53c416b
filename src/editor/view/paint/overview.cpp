/*
 * Paints both scroll bars and lays small marks over the vertical track. paintScrollbars builds one
 * TrackMap from the content height and the editor's box and hands it to the mark painters, which
 * turn lines into heights on the track through it. The order of painting is the stacking: track,
 * changes, finds, diagnostics, heads, then the thumb on top. Change marks are kept between frames
 * in the editor's paint scratch; the others are worked out at each paint.
 */
#include "editor/view/paint/overview.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "editor/editor.h"
#include "editor/view/input/scroll_bar.h"
#include "editor/view/paint/paint.h"
#include "platform/ui/display_list.h"
#include "platform/ui/widgets/scrollbar.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

// Keeps marks visible in long texts: a 20 px row of 20,000 px of content is only 0.2 px on a 200
// px track.
constexpr float kMinMark = 2;
constexpr float kChangeW = 3;
// Starts where the change column ends, so with a 10 px track the columns 0-3, 3-7 and 7-10 fill it
// without overlapping.
constexpr float kFindX = 3, kFindW = 4;
constexpr float kDiagnosticW = 3;
// A find mark starting closer than this below the last one drawn is dropped.
constexpr float kFindGap = 2;

// Maps content y onto the track.
struct TrackMap {
    const Heights& heights;
    // Must be positive and finite, since `offset` divides by it.
    double total;
    float y, h;
    // The track's left edge and width.
    float tx, track;

    // From the track's top, and in the window.
    float offset(int64_t line) const { return float(heights.top(line) / total * h); }
    float at(int64_t line) const { return y + offset(line); }
    // Has a lower bound only, so a mark at the very end may reach a little past the track.
    float span(double content) const { return std::max(kMinMark, float(content / total * h)); }
};

// Which lines of a hunk this editor shows, or false when it skips the hunk.
bool changeSpan(const Editor& e, const diff::Hunk& k, int64_t& start, int64_t& end,
                ChangeMarks::Kind& kind) {
    using Kind = ChangeMarks::Kind;
    // The old side counts in old lines (A), where an insertion has nothing to show.
    if (e.options.decor && e.options.decor->old) {
        if (k.A0 == k.A1) return false;
        start = k.A0, end = k.A1, kind = Kind::deleted;
        return true;
    }
    // Outside a comparison a pure deletion passes with start equal to end; placeChangeMarks then
    // widens it to one line.
    if (e.options.decor && k.B0 == k.B1) return false;
    start = k.B0, end = k.B1;
    kind = k.A0 == k.A1 ? Kind::added : k.B0 == k.B1 ? Kind::deleted : Kind::modified;
    return true;
}

// The hunks come in order, so a mark that starts inside the last one of its
// kind only lengthens it: the same pixels in fewer fills.
void placeChangeMarks(Editor& e, const TrackMap& m, std::vector<ChangeMarks::Mark>& out) {
    out.clear();
    const std::span<const diff::Hunk> hunks = e.hooks->hunks();
    const int64_t lines = e.view.text.LineCount();
    // Limits the hunks looked at, so skipped ones count too.
    const size_t count = std::min<size_t>(hunks.size(), kMaxChangeMarks);
    for (size_t i = 0; i < count; i++) {
        int64_t start = 0, end = 0;
        ChangeMarks::Kind kind{};
        if (!changeSpan(e, hunks[i], start, end, kind)) continue;
        start = std::clamp<int64_t>(start, 0, lines - 1);
        end = std::clamp<int64_t>(end, start + 1, lines);
        const float top = m.offset(start);
        const float bottom = top + m.span(m.heights.top(end) - m.heights.top(start));
        // Both bottoms include the minimum height, so hunks that are apart in the text still join
        // when their marks touch. Only the last mark is compared; one of another kind ends the
        // run.
        if (!out.empty() && out.back().kind == kind && top <= out.back().bottom) {
            out.back().bottom = std::max(out.back().bottom, bottom);
        } else {
            out.push_back({top, bottom, kind});
        }
    }
}

// Kept marks are relative to the track's top and hold a kind, not a colour, so moving the box or
// changing the theme needs no new placing.
void changeMarks(Editor& e, ui::Painter& p, const TrackMap& m) {
    if (!e.paintScratch) e.paintScratch = std::make_shared<PaintScratch>();
    ChangeMarks& kept = e.paintScratch->changeMarks;
    const ChangeMarks::Key key{e.hooks->hunksVersion(),
                               m.heights.version(),
                               m.total,
                               m.h,
                               e.view.text.LineCount(),
                               e.options.decor != nullptr,
                               e.options.decor && e.options.decor->old};
    // A fresh cache has `hunks` 0 in its key, so it never matches a real version.
    if (key.hunks == 0 || key != kept.key) {
        placeChangeMarks(e, m, kept.marks);
        kept.key = key;
    }
    const Theme& t = e.theme;
    for (const ChangeMarks::Mark& k : kept.marks) {
        const ui::Color c = k.kind == ChangeMarks::Kind::added      ? t.Added
                            : k.kind == ChangeMarks::Kind::modified ? t.Modified
                                                                    : t.Deleted;
        p.fill({m.tx, m.y + k.top, kChangeW, k.bottom - k.top}, c);
    }
}

// The first line after `line` whose mark starts at least `y` down the track.
int64_t firstLineFrom(const TrackMap& m, int64_t line, float y, int64_t lines) {
    // Inverts the mapping for a first guess, then the loops correct it by what `at` really
    // returns, as float rounding can put the guess a line off. The result is at least `line + 1`,
    // so the caller advances, and `lines` when no line is left.
    int64_t next = std::max(line + 1, m.heights.lineAt((y - m.y) / m.h * m.total));
    while (next > line + 1 && m.at(next - 1) >= y)
        next--;
    while (next < lines && m.at(next) < y)
        next++;
    return next;
}

// The matches are sorted, so their marks go down the track: after each mark
// drawn, the matches that would start less than the gap below it are passed
// over by a search, without finding their lines.
void findMarks(Editor& e, ui::Painter& p, const TrackMap& m) {
    if (!e.find.open) return;
    const rope::Text& text = e.view.text;
    const int64_t lines = text.LineCount();
    const float h = m.span(e.view.lineHeight);
    // The limit cuts the matches before any are passed over, so later ones get no mark even if few
    // were drawn.
    const auto matches = std::span<const FindMatch>(e.find.matches)
                             .first(std::min<size_t>(e.find.matches.size(), kMaxFindMarks));
    for (auto it = matches.begin(); it != matches.end();) {
        // LineOf gets only offsets within the text; one equal to its length is allowed.
        if (it->start < 0 || it->start > text.Len()) {
            ++it;
            continue;
        }
        const int64_t line = text.LineOf(it->start);
        const float y = m.at(line);
        p.fill({m.tx + kFindX, y, kFindW, h}, e.theme.CurrentMatch);
        const int64_t next = firstLineFrom(m, line, y + kFindGap, lines);
        if (next >= lines) break;
        // Searching from `it + 1` guarantees progress, and also passes over further matches on the
        // line just marked.
        it = std::lower_bound(it + 1, matches.end(), text.LineStart(next),
                              [](const FindMatch& f, int64_t at) { return f.start < at; });
    }
}

// Marks are not merged, so of several at one height the last in the list is on top.
void diagnosticMarks(Editor& e, ui::Painter& p, const TrackMap& m, SeverityColors severity) {
    const rope::Text& text = e.view.text;
    const float h = m.span(e.view.lineHeight);
    const size_t count = std::min<size_t>(e.diags.size(), kMaxDiagnosticMarks);
    for (size_t i = 0; i < count; i++) {
        const Diagnostic& d = e.diags[i];
        if (d.Start < 0 || d.Start > text.Len()) continue;
        p.fill({m.tx + m.track - kDiagnosticW, m.at(text.LineOf(d.Start)), kDiagnosticW, h},
               severity(d.Severity));
    }
}

void headMarks(Editor& e, ui::Painter& p, const TrackMap& m) {
    // Beyond the limit no head is marked at all, rather than the first hundred.
    if (int64_t(e.sels.size()) > kMaxHeadSelections) return;
    const rope::Text& text = e.view.text;
    const ui::Color c = scaleAlpha(e.theme.Text, 0.5F);
    // Two content pixels shrink on a track shorter than the content, so the minimum height takes
    // over.
    const float h = m.span(2);
    for (const Sel& s : e.sels)
        p.fill({m.tx, m.at(text.LineOf(std::clamp<int64_t>(s.head, 0, text.Len()))), m.track, h},
               c);
}

}  // namespace

bool scrollbarsVisible(const Editor& e) {
    // A drag counts by itself, so the bars stay when the pointer leaves the box while dragging.
    return e.pointer.inside || e.scrollbar.active || e.options.keepScrollbars;
}

void paintScrollbars(Editor& e, ui::Painter& p, ui::Rect box, SeverityColors severity) {
    const auto [vertical, horizontal] = scrollbars(e);
    const bool visible = scrollbarsVisible(e);
    const ui::Point at{box.x, box.y};
    if (vertical) {
        widgets::ScrollbarBar b = bar(e, false);
        // `bar` answers relative to the editor's box; painting needs the box's own place added.
        b.box = b.box.translated(at);
        widgets::paintScrollbar(p, b, widgets::BarParts::Track);
        const ui::Rect track = widgets::trackRect(b);
        // The content down to the view's bottom at full scroll: with scrollMax 1800 and a 200 px
        // view it is 2000, and content y 1000 lands halfway down.
        const double total = e.scrollMax() + e.frame.viewH;
        // Guards the divisions by `total` and by the track height in the mapping.
        if (total > 0 && std::isfinite(total) && box.h > 0) {
            const TrackMap m{e.lineHeights(), total, box.y, box.h, track.x, track.w};
            changeMarks(e, p, m);
            findMarks(e, p, m);
            diagnosticMarks(e, p, m, severity);
            if (visible) headMarks(e, p, m);
        }
        if (visible) {
            // Set after the track is painted, so hovering affects the thumb alone.
            b.hovered = e.pointer.inside && e.pointer.region == PointerRegion::verticalBar;
            widgets::paintScrollbar(p, b, widgets::BarParts::Thumb);
        }
    }
    if (horizontal && visible) {
        widgets::ScrollbarBar b = bar(e, true);
        b.box = b.box.translated(at);
        b.hovered = e.pointer.inside && e.pointer.region == PointerRegion::horizontalBar;
        widgets::paintScrollbar(p, b, widgets::BarParts::Both);
    }
}

}  // namespace tolva::editor
