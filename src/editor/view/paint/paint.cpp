#include "editor/view/paint/paint.h"

#include <algorithm>
#include <chrono>

#include "editor/edit/brackets.h"
#include "editor/editor.h"
#include "editor/view/blocks/block_elements.h"
#include "editor/view/blocks/stand_ins.h"
#include "editor/view/input/gesture.h"
#include "editor/view/measure/line_styles.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/measure_wraps.h"
#include "editor/view/overlays/find_bar.h"
#include "editor/view/paint/guides.h"
#include "editor/view/paint/gutter.h"
#include "editor/view/paint/overview.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

namespace tolva::editor {

namespace ui = platform::ui;
using std::chrono::milliseconds;

namespace {

// Highlighting up to the lines in view gets this much of a frame; measuring
// wraps ahead of them takes what the window's frame has spare, which every
// editor of the window shares, once every `kOnwardGap`: far lines count their
// guess meanwhile, so a large file's rows are measured without holding a
// core; a frame between two steps measures near the view and one stretch.
constexpr Clock::Duration kFrameBudget = milliseconds(4);
// `caretsShown` and `nextBlink` both count in this unit from `blink.start`, so a frame asked for
// by one lands where the other flips.
constexpr Clock::Duration kBlinkHalf = milliseconds(500);
// The longest selection whose other occurrences are highlighted.
constexpr int64_t kWordMost = 200;

bool allBlank(std::string_view s) {
    return std::ranges::all_of(s, [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// An unfocused block caret stays on without blinking; the other shapes vanish with the focus. With
// `blink.start` at 1000 ms and `now` at 1700 ms, one whole half has passed, which is odd, so the
// caret is hidden; `nextBlink` then gives 1000 + 2 * 500 = 2000 ms.
bool caretsShown(const Editor& e, Clock::Duration now) {
    if (e.options.cursorShape == CursorShape::none) return false;
    if (!e.focused) return e.options.cursorShape == CursorShape::block;
    if (e.gesture.active) return true;
    const auto halves = (now - e.blink.start) / kBlinkHalf;
    return halves % 2 == 0;
}

std::optional<Clock::Duration> nextBlink(const Editor& e, Clock::Duration now) {
    if (e.options.cursorShape == CursorShape::none || !e.focused || e.gesture.active) return {};
    const auto halves = (now - e.blink.start) / kBlinkHalf;
    return e.blink.start + (halves + 1) * kBlinkHalf;
}

void prepare(Editor& e, PaintFrame& f) {
    const rope::Text& t = e.view.text;
    // Both line numbers are clamped because an empty view carries last = -1. `a` and `b` are then
    // the byte offsets that bound what can be seen.
    const int64_t a = t.LineStart(std::clamp<int64_t>(f.first, 0, t.LineCount() - 1));
    const int64_t b = t.LineEnd(std::clamp<int64_t>(f.last, 0, t.LineCount() - 1));
    f.matches = {};
    f.currentMatch.reset();
    if (e.find.open) {
        e.find.search(e);
        const std::vector<FindMatch>& m = e.find.matches;
        // Matches are in order, so two binary searches cut out the slice, and matches that just
        // touch an edge stay in. For a = 100 and b = 180, a match [90, 100) is kept and one
        // starting at 181 is not. The span points into `e.find.matches`, which must stay unchanged
        // until the lines are painted.
        auto lo = std::ranges::lower_bound(m, a, {}, &FindMatch::end);
        auto hi = std::ranges::upper_bound(lo, m.end(), b, {}, &FindMatch::start);
        f.matches = std::span<const FindMatch>(lo, hi);
        if (e.find.current >= 0 && e.find.current < int64_t(m.size()))
            f.currentMatch = m[size_t(e.find.current)];
    }
    f.textBackgrounds.clear();
    for (const TextBackground& bg : e.options.textBgs)
        if (bg.Start < bg.End && bg.End > a && bg.Start < b && bg.Color.set())
            f.textBackgrounds.push_back(bg);
    f.word.clear();
    const Sel& p = e.primary();
    const int64_t ps = std::clamp<int64_t>(p.start(), 0, t.Len());
    const int64_t pe = std::clamp<int64_t>(p.end(), 0, t.Len());
    // The length is tested before the text is sliced, so a huge selection is not copied. A
    // selection across lines or of blanks alone leaves the word empty, which turns occurrence
    // highlighting off.
    if (pe > ps && pe - ps <= kWordMost && t.LineOf(ps) == t.LineOf(pe)) {
        f.word = t.Slice(ps, pe);
        if (allBlank(f.word)) f.word.clear();
    }
    f.hasBrackets = false;
    if (e.sels.size() == 1 && p.empty()) {
        if (const std::optional<BracketRanges> br = enclosingBrackets(e, p.head)) {
            f.openBracket = br->Open;
            f.closeBracket = br->Close;
            f.hasBrackets = true;
        }
    }
    f.caretLines.clear();
    for (const Sel& s : e.sels)
        f.caretLines.push_back(t.LineOf(std::clamp<int64_t>(s.head, 0, t.Len())));
    // `paintLine` looks lines up here by binary search. Two carets on one line leave a duplicate,
    // which does no harm to that search.
    std::ranges::sort(f.caretLines);
    // The record is reused between frames, so the guide is reset to an empty span, last before
    // first, in case `activeGuide` is not called.
    f.guideLevel = -1;
    f.guideFirst = 0;
    f.guideLast = -1;
    if (e.options.indentGuides && e.sels.size() == 1)
        activeGuide(e, f, t.LineOf(std::clamp<int64_t>(p.head, 0, t.Len())));
}

void blocksInView(Editor& e, FunctionRef<void(const LineBlock&, double)> visit) {
    const Heights& h = e.lineHeights();
    if (h.blocks().empty() || h.n == 0) return;
    double top = e.scroll.y, bottom = e.scroll.y + e.frame.viewH;
    // An editor that fits its content takes the band its elements were built for instead of the
    // scrolled view.
    if (e.options.fitContent) std::tie(top, bottom) = e.shown.builtY;
    eachBlock(h, h.lineAt(top), std::min(h.lineAt(bottom), h.n - 1), visit);
}

// Until a paint has run for the current build, `e.shown` describes an older one, so the whole
// content height is returned. Afterwards it is the painted band, widened on both sides by the pad.
std::pair<double, double> fitRange(const Editor& e) {
    if (e.paintedBuild == 0 || e.paintedBuild != e.builds) {
        const Heights& h = e.view.layout->lineHeights();
        return {0, h.top(h.n)};
    }
    return {e.shown.y.first - e.shown.pad, e.shown.y.second + e.shown.pad};
}

namespace {

void paintBlocks(Editor& e, ui::Painter& p, const PaintFrame& f) {
    const SideDecor* side = e.options.decor.get();
    if (!side || !side->paintBlock || e.lineHeights().blocks().empty() || f.last < f.first) return;
    const ui::Rect box = f.box, vis = f.visible;
    eachBlock(e.lineHeights(), f.first, f.last, [&](const LineBlock& b, double by) {
        // The subtraction is done in double and narrowed last, so blocks far down a long text keep
        // their pixel position.
        const auto top = float(double(box.y) + (by - e.scroll.y));
        if (top >= vis.y + vis.h || top + b.height <= vis.y) return;
        side->paintBlock(p, e, b, {box.x, top, box.w, b.height}, by);
    });
}

// The gutter of the lines in view, with a comparison side's looks and the
// styled lines' own rows.
void paintFrameGutter(Editor& e, ui::Painter& p, const PaintFrame& f) {
    ViewState& v = e.view;
    GutterFrame gutter{f.first, f.last, f.caretLines, {}, {}};
    if (const SideDecor* side = e.options.decor.get(); side && side->lineStyle)
        gutter.look = side->lineStyle;
    if (!v.lineStyles.empty()) {
        gutter.styledRow = [&v](int64_t line) -> std::optional<RowFont> {
            const AppLineStyle* style = lineStyle(v, line);
            if (!style) return std::nullopt;
            const ViewState& sub = styledView(v, style->style.Font, style->style.LineHeight);
            return RowFont{sub.lineHeight, sub.ascent, sub.descent};
        };
    }
    paintGutter(e, p, gutter, f.box);
}

}  // namespace

void paint(Editor& e, ui::Painter& p, const ui::PaintArgs& args) {
    if (!e.paintScratch) e.paintScratch = std::make_shared<PaintScratch>();
    PaintScratch& scratch = *e.paintScratch;
    PaintFrame& f = scratch.frame;
    ViewState& v = e.view;

    e.frameNow = args.now;
    // Restarting at this frame's time makes the count of halves zero, so the caret is visible at
    // once.
    if (e.blink.again) {
        e.blink.start = e.frameNow;
        e.blink.again = false;
    }
    const ui::Rect box = args.box;
    e.frame.box = box;
    measureBuiltBlocks(e, args);
    layout(e, box.w, box.h, args.scale);
    if (e.frame.viewH != e.frame.builtViewH && !e.options.fitContent) {
        // The new height is stored before the rebuild is requested, so the next frame with the
        // same height does not request it again.
        e.frame.builtViewH = e.frame.viewH;
        args.rebuild();
    }
    if (e.find.open && findBarWidthClass(box.w) != findBarWidthClass(e.find.builtW)) args.rebuild();

    Heights& heights = v.layout->lineHeights();
    bool wrapsDone = true;
    // The view's own scan position, which edits and resets move back.
    if (v.wrap) {
        // A step that is not yet due gets a zero budget, and far wraps wait for a later frame. A
        // due step moves the deadline on first, so `wrapScan.due` lies in the future either way
        // when it is used below to request a frame.
        const bool due = e.frameNow >= v.wrapScan.due;
        if (due) v.wrapScan.due = e.frameNow + kOnwardGap;
        wrapsDone = measureWraps(v, e.scroll.anchorLine,
                                 due ? args.spare() : Clock::Duration::zero(), Clock::system());
    }
    // Scroll changes come after layout and wrap measuring and before `visibleLines`, so the lines
    // chosen below match the final position.
    if (!e.options.sharedScroll) {
        e.restoreScroll();
        e.doReveal();
    }
    if (e.gesture.active && autoscroll(e)) args.requestFrame();

    const ui::Rect vis = args.visible;
    const float track =
        e.options.fitContent || e.options.hideScrollbars ? 0 : e.barStyle.trackWidth;
    // The visible part's lower edge, relative to the box. With the box at y = 100 and 600 high,
    // and a visible rectangle from 0 to 500, it is min(600, 400) = 400, and the horizontal bar
    // sits one track above that.
    const float bottom = std::min(box.h, vis.y + vis.h - box.y);
    e.frame.hbarY = std::max(bottom, 0.0F) - track;
    const double bandTop = e.scroll.y + std::max(vis.y - box.y, 0.0F);
    const double bandBottom = e.scroll.y + bottom;
    std::tie(f.first, f.last) = visibleLines(e, bandTop, bandBottom);
    e.shown.lines = {f.first, f.last};
    double s0 = std::clamp(bandTop, 0.0, double(box.h));
    double s1 = std::clamp(bandBottom, 0.0, double(box.h));
    if (s1 < s0) std::swap(s0, s1);
    e.shown.y = {s0, s1};
    e.shown.pad = std::max(double(vis.h), 400.0);
    e.paintedBuild = e.builds;
    if (e.options.fitContent && (s0 < e.shown.builtY.first || s1 > e.shown.builtY.second))
        args.rebuild();

    bool highlighted = true;
    if (v.highlighter) highlighted = v.highlighter->Highlight(f.last + 1, kFrameBudget);

    auto* lines = dynamic_cast<LineView*>(v.layout.get());
    // Laying out the shown lines first lets `widestLine` take them into account before the
    // sideways scroll is limited.
    if (lines) eachShownLine(heights, f.first, f.last, [&](int64_t line) { lines->line(line); });
    e.frame.paintedW = std::max(0.0F, v.layout->widestLine());
    // The scroll may run four characters past the widest line. For a width of 1000, characters of
    // 8, a box of 800 and text at 50, the limit is 1000 + 32 - 750 = 282.
    const float most = std::max(0.0F, e.frame.paintedW + 4 * v.charWidth - (box.w - e.frame.textX));
    e.scroll.x = std::min(e.scroll.x, most);

    if (v.theme.Background.set()) p.fill(box, v.theme.Background);
    f.box = box;
    f.visible = vis;
    prepare(e, f);
    f.caretOn = caretsShown(e, e.frameNow);
    if (const std::optional<Clock::Duration> at = nextBlink(e, e.frameNow))
        args.requestFrameAt(*at);
    if (elementsMoved(e)) args.rebuild();
    paintBlocks(e, p, f);

    p.pushClip({box.x + e.frame.gutterW, box.y, box.w - e.frame.gutterW, box.h});
    paintLines(e, p, f);
    paintStandIns(e, p, f.first, f.last, f.caretOn,
                  [&e](ui::Painter& painter, ui::Rect r) { paintCaret(e, painter, r); });
    p.popClip();
    paintFrameGutter(e, p, f);
    paintScrollbars(e, p, box, [&v](Severity s) { return v.theme.SeverityColor(int(s)); });

    if (!highlighted) args.requestFrame();
    if (!wrapsDone) args.requestFrameAt(v.wrapScan.due);
    if (lines) lines->cache().endFrame();
    v.shaped.endFrame();
}

}  // namespace tolva::editor
