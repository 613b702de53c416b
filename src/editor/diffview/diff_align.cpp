/*
 * Keeps the two editors of a split comparison level, by giving the shorter side of a row the
 * height it lacks as a filler block. alignSides walks the hunks in order and hands the unchanged
 * lines before each one to run and the hunk's own lines to hunk, which leaves height still owed at
 * its end to rest. The SideLayouts must already hold their collapsed spans and annotation heights.
 * Blocks are only appended here; setSide sorts them into position later.
 */
#include <algorithm>

#include "editor/diffview/diff_layout.h"

namespace tolva::editor::detail {

namespace {

bool inSpans(const std::vector<LineSpan>& spans, int64_t line) {
    const auto it = std::ranges::lower_bound(spans, line, {}, &LineSpan::to);
    return it != spans.end() && it->from <= line;
}

// `from` is 1 for a filler that stands for missing lines and 0 for plain padding; paintBlock draws
// stripes on the first kind only.
LineBlock filler(int64_t line, bool below, float height, bool missing, int64_t hunk) {
    LineBlock f = band(DiffBlock::filler, line, below, height);
    f.from = missing ? 1 : 0;
    f.hunk = missing ? hunk : 0;
    return f;
}

LineBlock note(int64_t line, float height) {
    LineBlock n = band(DiffBlock::annotation, line, true, height);
    n.id = line;
    return n;
}

struct Aligner {
    DiffState& d;
    SideLayout& a;
    SideLayout& b;
    ViewState& ov;
    ViewState& nv;
    float lh;
    bool wrapsDiffer;

    // Pads each unchanged pair to the taller of the two, annotations included.
    void run(int64_t p, int64_t q, int64_t n) {
        if (n <= 0 || (a.notes.empty() && b.notes.empty() && !wrapsDiffer)) return;
        for (int64_t k = 0; k < n; k++) {
            const int64_t i = p + k, j = q + k;
            // A gap hides the same number of lines on both sides, so the old line answers for the
            // pair.
            if (inSpans(a.spans, i)) continue;
            const float ea = a.noteOf(i), eb = b.noteOf(j);
            float ha = 0, hb = 0;
            // Both heights stay 0 when the sides wrap alike: equal rows would cancel out, and only
            // the annotations can differ.
            if (wrapsDiffer) {
                ha = rowHeight(ov, i, lh);
                hb = rowHeight(nv, j, lh);
            }
            if (ea == 0 && eb == 0 && ha == hb) continue;
            // With rows 40 and 20 high and a note of 30 on the new line, r is 50: the old line
            // gets 10 of padding, the new one just its note.
            const float r = std::max(ha + ea, hb + eb);
            if (ea > 0) a.blocks.push_back(note(i, ea));
            if (eb > 0) b.blocks.push_back(note(j, eb));
            if (r - ha - ea > 0) a.blocks.push_back(filler(i, true, r - ha - ea, false, 0));
            if (r - hb - eb > 0) b.blocks.push_back(filler(j, true, r - hb - eb, false, 0));
        }
    }

    struct Side {
        SideLayout& s;
        ViewState& v;
        int64_t start, count;
        // Height of missing rows not yet placed; the next line of this side takes it as one filler
        // above itself.
        float pending = 0;
        int64_t last = -1;
    };

    // Rows of a hunk: lines paired by the similarity offset, the missing
    // ones of the shorter side given as fillers.
    void hunk(int64_t index, const diff::Hunk& h) {
        const int64_t e = h.A1 - h.A0, f = h.B1 - h.B0, g = std::max(e, f);
        int64_t offset = 0;
        if (e >= 1 && f >= 1 && e != f) offset = d.model->wordsOf(index, d.Inline).offset;
        Side sides[2] = {{a, ov, h.A0, e}, {b, nv, h.B0, f}};
        for (int64_t k = 0; k < g; k++) {
            int64_t lines[2] = {-1, -1};
            float heights[2] = {0, 0};
            for (int s = 0; s < 2; s++) {
                const Side& x = sides[s];
                // Only the shorter side is shifted. With 2 old lines, 5 new ones and an offset of
                // 1, the old lines fall on rows 1 and 2, and rows 0, 3 and 4 are missing on the
                // old side.
                const int64_t at = x.count < g ? k - offset : k;
                if (at < 0 || at >= x.count) continue;
                lines[s] = x.start + at;
                heights[s] = rowHeight(x.v, lines[s], lh) + x.s.noteOf(lines[s]);
            }
            const float r = std::max(heights[0], heights[1]);
            for (int s = 0; s < 2; s++) {
                Side& x = sides[s];
                if (lines[s] < 0) {
                    x.pending += r;
                    continue;
                }
                const int64_t line = lines[s];
                if (x.pending > 0) {
                    x.s.blocks.push_back(filler(line, false, x.pending, true, index));
                    x.pending = 0;
                }
                // The note goes in before the padding, as the later sort is stable and keeps this
                // order for blocks at equal positions.
                if (const float n = x.s.noteOf(line); n > 0) x.s.blocks.push_back(note(line, n));
                if (r > heights[s])
                    x.s.blocks.push_back(filler(line, true, r - heights[s], false, 0));
                x.last = line;
            }
        }
        for (int s = 0; s < 2; s++)
            rest(sides[s], s == 0, index);
    }

    // A side left with missing lines after the hunk's rows.
    void rest(Side& x, bool old, int64_t index) {
        if (x.pending <= 0) return;
        const int64_t breaks = x.v.text.LineCount() - 1;
        const bool none = d.noLines(x.v.text, old);
        const int64_t shown = d.shownLines(x.v.text, old);
        LineBlock f = filler(x.start, false, x.pending, true, index);
        if (x.last >= 0) {
            f.line = x.last;
            f.below = true;
        } else if (shown == 0) {
            f.line = 0;
        } else if (x.start >= shown || (old && none && x.start == breaks)) {
            // Past the lines the side shows: a filler on the hidden empty
            // line after a final break would vanish with it.
            f.line = shown - 1;
            f.below = true;
        }
        x.s.blocks.push_back(f);
    }
};

}  // namespace

void alignSides(DiffState& d, SideLayout& a, SideLayout& b, float lh) {
    ViewState& ov = d.editorOf(DiffSide::oldSide).view;
    ViewState& nv = d.editorOf(DiffSide::newSide).view;
    // Unchanged lines have the same text, so their rows need comparing only when the two wrap
    // widths differ.
    Aligner al{d, a, b, ov, nv, lh, d.Wrap && ov.wrapWidth != nv.wrapWidth};
    int64_t p = 0, q = 0;
    const std::vector<diff::Hunk>& hunks = d.model->hunks;
    for (size_t i = 0; i < hunks.size(); i++) {
        const diff::Hunk& h = hunks[i];
        al.run(p, q, h.A0 - p);
        al.hunk(int64_t(i), h);
        p = h.A1;
        q = h.B1;
    }
    al.run(p, q, std::min(ov.text.LineCount() - p, nv.text.LineCount() - q));
}

}  // namespace tolva::editor::detail
