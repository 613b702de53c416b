/*
 * Answers an editor's questions about the side of a comparison it shows: line colours, changed
 * words, the painting of fillers and removed lines, and line selection from the gutter. bind hands
 * these answers to the SideDecor hooks. In the unified layout the removed lines are one block
 * inside the new side's editor, so painting and presses there are turned towards the old text. A
 * gutter press runs from blockInput to pressLine, which leaves dragLine on the editor's gesture to
 * extend the selection.
 */
#include "editor/diffview/diff_decor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// Weighs the channels by how bright they look, green the most. The weights add up to 1, so a grey
// of 100 gives 100 and counts as dark.
bool darkTheme(const Theme& t) {
    const Color b = t.Background;
    return 0.2126 * b.r + 0.7152 * b.g + 0.0722 * b.b < 128;
}

// The look of a changed line of one side; `Indicators` other than bars
// clears the bar, `NoBackground` the fills.
LineLook changedLook(const DiffState& d, const Editor& e, bool old) {
    const DiffColors c = diffColorsOf(e);
    LineLook look;
    look.bg = old ? c.deletedBg : c.addedBg;
    look.gutter = old ? c.deletedGutterBg : c.addedGutterBg;
    look.number = look.bar = old ? e.theme.Deleted : e.theme.Added;
    look.stripes = old;
    look.sign = old ? "-" : "+";
    if (d.NoBackground) look.bg = look.gutter = {};
    if (d.Indicators != DiffIndicators::bars) look.bar = {};
    return look;
}

}  // namespace

DiffColors diffColorsOf(const Editor& e) {
    // Every line painted asks, nearly always with the theme of the last ask,
    // and the tints take cube roots and powers.
    struct Tints {
        // The theme colours that decide whether the stored tints still hold. A colour that
        // Theme::diff reads must be among them, or a change to it would leave the old tints in
        // use.
        Color background, added, deleted, modified;
        DiffColors colors;
    };
    // Holds one entry per thread and so needs no lock; editors with different themes painted in
    // turn replace it at each switch.
    thread_local std::optional<Tints> last;
    const Theme& t = e.theme;
    if (!last || last->background != t.Background || last->added != t.Added ||
        last->deleted != t.Deleted || last->modified != t.Modified)
        last = Tints{t.Background, t.Added, t.Deleted, t.Modified, t.diff(darkTheme(t))};
    return last->colors;
}

LineLook selectedLook(const DiffState& d, const Editor& e, DiffSide side, int64_t line,
                      LineLook look) {
    if (!d.hasSel || d.selected.Side != side || line < d.selected.Start || line > d.selected.End)
        return look;
    const Color base = e.theme.Background;
    // Blends into the tint the line already has, so a changed line still looks changed while
    // selected; a line without one starts from the theme's background. The gutter gets the larger
    // factor.
    look.bg = mixLab(look.bg.set() ? look.bg : base, e.theme.Modified, 0.18F);
    look.gutter = mixLab(look.gutter.set() ? look.gutter : base, e.theme.Modified, 0.30F);
    return look;
}

void DiffDecor::bind(DiffState& state, bool oldSide, bool unifiedSide) {
    d = &state;
    old = oldSide;
    unified = unifiedSide;
    // The fields above are refreshed at each bind, the hooks installed once. They hold `this`, so
    // the object must stay at its address while they are in use.
    if (SideDecor::lineStyle) return;
    SideDecor::lineStyle = [this](int64_t line) { return lineStyle(line); };
    SideDecor::words = [this](int64_t line) { return words(line); };
    SideDecor::paintBlock = [this](ui::Painter& p, Editor& e, const LineBlock& b, ui::Rect r,
                                   double top) { paintBlock(p, e, b, r, top); };
    SideDecor::blockInput = [this](Editor& e, const LineBlock* b, const ui::Event& ev, ui::Rect r) {
        return blockInput(e, b, ev, r);
    };
}

LineLook DiffDecor::lineStyle(int64_t line) const {
    const size_t i = old ? 0 : 1;
    const Editor* e = d->eds[i].get();
    if (!e) return {};
    const LineLook look = hunkOf(line) >= 0 ? changedLook(*d, *e, old) : LineLook{};
    return selectedLook(*d, *e, side(), line, look);
}

std::vector<std::pair<int64_t, int64_t>> DiffDecor::words(int64_t line) const {
    const int64_t h = hunkOf(line);
    if (d->Inline == DiffInline::None || h < 0 || size_t(h) >= d->model->hunks.size()) return {};
    // The model gives the words of a whole hunk keyed by line; a line without an entry has no
    // changed words and yields an empty list.
    const HunkWords& w = d->model->wordsOf(h, d->Inline);
    const auto& lines = old ? w.oldWords : w.newWords;
    const auto it = lines.find(line);
    std::vector<std::pair<int64_t, int64_t>> out;
    if (it == lines.end()) return out;
    for (const diff::Range& r : it->second)
        out.emplace_back(r.Start, r.End);
    return out;
}

void DiffDecor::paintBlock(ui::Painter& p, Editor& e, const LineBlock& b, ui::Rect r,
                           double top) const {
    if (b.kind == uint8_t(DiffBlock::removed)) {
        // deletedTops is filled by unifiedBands, one list per hunk. A band whose index lies
        // outside it has no line tops to be painted from.
        if (!d->oldView || b.hunk < 0 || size_t(b.hunk) >= d->deletedTops.size()) return;
        const DiffColors c = diffColorsOf(e);
        DeletedBand band;
        band.from = b.from;
        band.to = b.to;
        band.rect = r;
        band.tops = d->deletedTops[size_t(b.hunk)];
        // The bar is set whatever `Indicators` says, unlike in changedLook, since band.indicators
        // passes that setting on to paintDeleted. The callback refers to locals of this call and
        // must not be kept beyond it.
        band.look = [&](int64_t line) {
            LineLook look;
            look.bar = e.theme.Deleted;
            look.number = e.theme.Deleted;
            look.stripes = true;
            if (!d->NoBackground) {
                look.bg = c.deletedBg;
                look.gutter = c.deletedGutterBg;
            }
            return selectedLook(*d, e, DiffSide::oldSide, line, look);
        };
        const int64_t hunk = b.hunk;
        band.words = [this, hunk](int64_t line) {
            std::vector<std::pair<int64_t, int64_t>> out;
            // The model may have moved on since the layout made the band.
            if (d->Inline == DiffInline::None || size_t(hunk) >= d->model->hunks.size()) return out;
            const HunkWords& w = d->model->wordsOf(hunk, d->Inline);
            if (auto it = w.oldWords.find(line); it != w.oldWords.end())
                for (const diff::Range& x : it->second)
                    out.emplace_back(x.Start, x.End);
            return out;
        };
        const std::vector<ExcerptStart>& starts = oldExcerpts;
        band.number = [&starts](int64_t line) { return excerptNumber(starts, line); };
        band.numbers = !d->NoLineNumbers;
        band.indicators = int(d->Indicators);
        band.deleted = e.theme.Deleted;
        band.deletedWords = c.deletedWords;
        if (!paintDeleted(e, *d->oldView, p, band)) d->paintUnfinished = true;
        return;
    }
    if (b.kind != uint8_t(DiffBlock::filler) || b.from == 0) return;
    const ui::Rect area{r.x + e.frame.gutterW, r.y, r.w - e.frame.gutterW, r.h};
    const ui::Rect vis = p.visible();
    // Cuts the area down to what is visible, so the number of stripes follows the window and not
    // the height of a very tall filler.
    const float x0 = std::max(area.x, vis.x), y0 = std::max(area.y, vis.y);
    const float x1 = std::min(area.x + area.w, vis.x + vis.w);
    const float y1 = std::min(area.y + area.h, vis.y + vis.h);
    if (x1 <= x0 || y1 <= y0) return;
    const Color ink = scaleAlpha(e.theme.Text, 0.07F);
    // Anchors the stripes to the bottom of the whole filler and not to the visible part, so the
    // pattern scrolls with the text. The sum is done in double and narrowed last, which keeps it
    // exact far down a long document.
    const float ax = area.x, ay = float(double(e.frame.box.y) + top + b.height - e.scroll.y);
    p.pushClip(area);
    fillerStripes(
        [&](ui::Point a, ui::Point z) {
            const ui::Point pts[2] = {a, z};
            p.stroke(pts, 1, ink);
        },
        {x0, y0, x1 - x0, y1 - y0}, ax, ay);
    p.popClip();
}

// Returns whether the event was consumed. A removed band consumes everything, even a press outside
// its gutter or with line selection off, while the other blocks decline. Without a block, a press
// selects the line of this side found at its document y.
bool DiffDecor::blockInput(Editor& e, const LineBlock* b, const ui::Event& ev, ui::Rect r) const {
    const auto* press = std::get_if<ui::PointerDown>(&ev);
    if (b && b->kind == uint8_t(DiffBlock::removed)) {
        if (press && press->pos.x < e.frame.gutterW && d->LineSelection)
            pressLine(e, DiffSide::oldSide, d->deletedLineAt(*b, press->pos.y - r.y), press->mods);
        return true;
    }
    if (b) return false;
    if (!press || !d->LineSelection || empty()) return false;
    pressLine(e, side(), e.lineHeights().lineAt(press->pos.y + e.scroll.y), press->mods);
    return true;
}

void DiffDecor::pressLine(Editor& e, DiffSide s, int64_t line, ui::Mods mods) const {
    d->selectLine(s, line, (mods & ui::mods::Shift) != 0);
    // selectLine can leave nothing selected, and then no drag is started.
    if (!d->hasSel) return;
    e.gesture.active = true;
    // The gesture keeps `this` and the editor by address, so both must outlive the drag.
    e.gesture.drag = [this, &e](float, double y) { dragLine(e, y); };
}

void DiffDecor::dragLine(Editor& e, double y) const {
    const Heights& h = e.lineHeights();
    // Between lines the y may fall on a block instead of a line. Over a removed band the drag goes
    // on with old line numbers; over other blocks the selection stays as it was.
    const std::optional<BlockBand> at = blockInSlot(h, h.lineAt(y), y);
    if (!at) {
        if (!empty()) d->dragLine(side(), h.lineAt(y));
        return;
    }
    if (at->row.kind == uint8_t(DiffBlock::removed))
        d->dragLine(DiffSide::oldSide, d->deletedLineAt(at->row, y - at->top));
}

}  // namespace tolva::editor
