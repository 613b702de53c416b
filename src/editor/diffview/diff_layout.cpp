/*
 * Turns a comparison into what its editors lay out: the line spans to collapse, and the blocks
 * between lines such as separators, headers, annotations and removed lines. prepare drives the
 * work and returns early when its key of inputs equals the last one. Otherwise it fills one
 * SideLayout per side; the unified layout then gathers the blocks in the new side through
 * unifiedBands, while the split one levels both sides through detail::alignSides. setSide stores
 * the outcome and raises version counters only for what differs.
 */
#include "editor/diffview/diff_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "editor/diffview/diff_decor.h"

namespace tolva::editor {

using detail::SideLayout;

namespace detail {

LineBlock band(DiffBlock kind, int64_t line, bool below, float height) {
    LineBlock b;
    b.kind = uint8_t(kind);
    b.line = line;
    b.below = below;
    b.height = height;
    return b;
}

float rowHeight(const ViewState& v, int64_t line, float lh) {
    return float(rowsOfLine(v, line)) * lh;
}

}  // namespace detail

namespace {

constexpr float kSeparatorHeight = 32;

// The number of line breaks, which is also the index of the last line, counted from 0.
int64_t breaksOf(const rope::Text& t) {
    return t.LineCount() - 1;
}

// Hides lines [from, last] of a side: the last span grows when it ends just
// before them.
void hideTail(SideLayout& s, int64_t from, int64_t last) {
    if (from > last) return;
    // Growing the span keeps neighbours merged: 10-19 with a tail of 20-20 becomes 10-20. It works
    // only if the spans were added in line order.
    if (!s.spans.empty() && s.spans.back().to == from - 1)
        s.spans.back().to = last;
    else
        s.spans.push_back({from, last});
}

void separators(DiffState& d, SideLayout& a, SideLayout& b, int64_t oldShown, int64_t newShown) {
    for (size_t i = 0; i < d.gapList.size(); i++) {
        const DiffGap& g = d.gapList[i];
        if (g.hidden <= 0) continue;
        a.spans.push_back({g.hideA, g.hideA + g.hidden - 1});
        b.spans.push_back({g.hideB, g.hideB + g.hidden - 1});
        auto make = [&](SideLayout& s, int64_t first, int64_t shown) {
            const int64_t next = first + g.hidden;
            LineBlock sep = detail::band(DiffBlock::separator, next, false, kSeparatorHeight);
            sep.from = first;
            sep.to = next;
            sep.hunk = int64_t(i);
            // The gap's old start serves as the id because it stays put when revealing lines moves
            // the hidden part.
            sep.id = g.a;
            if (next < shown) {
                s.blocks.push_back(sep);
            } else {
                sep.line = std::max<int64_t>(first - 1, 0);
                sep.below = true;
                s.tail.push_back(sep);
            }
        };
        if (!d.unified()) make(a, g.hideA, oldShown);
        make(b, g.hideB, newShown);
    }
}

void headers(const DiffPartial& p, SideLayout& s, const std::vector<int64_t>& starts,
             int64_t breaks) {
    for (size_t l = 0; l < p.headers.size() && l < starts.size(); l++) {
        LineBlock h = detail::band(DiffBlock::header, starts[l], false, kSeparatorHeight);
        h.hunk = int64_t(l);
        h.id = p.headers[l];
        if (starts[l] <= breaks) {
            s.blocks.push_back(h);
        } else {
            // An excerpt starting past the last line has no line to sit above, so its header goes
            // below the last one.
            h.line = std::max<int64_t>(breaks, 0);
            h.below = true;
            s.tail.push_back(h);
        }
    }
}

// Unified: one band of removed lines per hunk in the new editor, with the
// tops of its lines; old annotations move to their new lines.
void unifiedBands(DiffState& d, SideLayout& a, SideLayout& b, int64_t newShown, float lh) {
    const std::vector<diff::Hunk>& hunks = d.model->hunks;
    ViewState& ov = d.oldLines();
    d.deletedTops.resize(hunks.size());
    for (size_t l = 0; l < hunks.size(); l++) {
        const diff::Hunk& h = hunks[l];
        std::vector<double>& tops = d.deletedTops[l];
        // Holds one entry more than the hunk has old lines, the last being the full height: lines
        // of 20, 40 and 20 give 0, 20, 60, 80. A hunk that removes nothing keeps an empty list, so
        // the lists still match the hunks by index.
        tops.clear();
        if (h.A0 >= h.A1) continue;
        double total = 0;
        for (int64_t m = h.A0; m < h.A1; m++) {
            tops.push_back(total);
            total += detail::rowHeight(ov, m, lh) + a.noteOf(m);
        }
        tops.push_back(total);
        LineBlock r = detail::band(DiffBlock::removed, h.B0, false, float(total));
        r.from = h.A0;
        r.to = h.A1;
        r.hunk = int64_t(l);
        if (h.B0 >= newShown && newShown > 0) {
            r.line = newShown - 1;
            r.below = true;
        } else if (h.B0 >= newShown) {
            r.line = 0;
        }
        b.blocks.push_back(r);
    }
    // Old annotations outside the hunks show under the new line they became.
    size_t next = 0;
    int64_t delta = 0;
    for (const auto& [line, height] : a.notes) {
        while (next < hunks.size() && hunks[next].A1 <= line) {
            delta = hunks[next].B1 - hunks[next].A1;
            next++;
        }
        // A removed line's note already counts inside its band.
        if (next < hunks.size() && hunks[next].A0 <= line) continue;
        // Adds to the new line's own note, so that one block has room for both.
        b.notes[line + delta] += height;
    }
    for (const auto& [line, height] : b.notes) {
        LineBlock n = detail::band(DiffBlock::annotation, line, true, height);
        n.id = line;
        b.blocks.push_back(n);
    }
}

std::vector<LineBlock> finish(SideLayout& s) {
    // Empties `blocks`; the tail follows, so that a stable sort leaves it behind blocks at the
    // same position.
    std::vector<LineBlock> out = std::move(s.blocks);
    out.insert(out.end(), s.tail.begin(), s.tail.end());
    for (LineBlock& b : out)
        b.sticky = b.kind != uint8_t(DiffBlock::annotation);
    return out;
}

std::vector<std::pair<int64_t, int64_t>> hunkLinesOf(const std::vector<diff::Hunk>& hunks,
                                                     bool old) {
    std::vector<std::pair<int64_t, int64_t>> out;
    out.reserve(hunks.size());
    for (const diff::Hunk& h : hunks)
        out.emplace_back(old ? h.A0 : h.B0, old ? h.A1 : h.B1);
    return out;
}

}  // namespace

// An FNV-1a hash over the count and each annotation's side, line and height, which makes their
// order matter too. Nothing else in an annotation enters it, so a change elsewhere does not cause
// a new layout by itself.
uint64_t annotationsKey(const std::vector<DiffAnnotation>& list) {
    uint64_t h = 14695981039346656037ULL;
    auto add = [&h](uint64_t v) {
        for (int i = 0; i < 8; i++) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    add(list.size());
    for (const DiffAnnotation& a : list) {
        add(uint64_t(a.Side));
        add(uint64_t(a.Line));
        add(std::bit_cast<uint32_t>(a.Height));
    }
    return h;
}

bool DiffState::noLines(const rope::Text& text, bool old) const {
    if (text.Len() > 0) return false;
    if (!partial) return true;
    // The recorded blank flags describe the texts as first loaded, so they count only while both
    // buffers are still at those versions. After an edit an empty text has no lines.
    if (partial->oldBuf->Version() != partial->oldVer ||
        partial->newBuf->Version() != partial->newVer)
        return true;
    return !(old ? partial->oldBlank : partial->newBlank);
}

int64_t DiffState::shownLines(const rope::Text& text, bool old) const {
    const int64_t breaks = breaksOf(text);
    if (Editable) return breaks + 1;
    if (noLines(text, old)) return 0;
    if (breaks == 0) return 1;
    // A final line break opens no further line: two lines that each end in a break have 2 breaks
    // and show 2 lines; without the last break there is 1, and still 2 lines. An editable
    // comparison also shows the empty line after the break.
    return text.Len() > 0 && text.ByteAt(text.Len() - 1) == '\n' ? breaks : breaks + 1;
}

bool DiffState::noNewlineAtEnd(const rope::Text& text, bool old) const {
    if (Editable || text.Len() == 0) return false;
    // The text of a partial comparison need not reach the end of its file, so the recorded flags
    // answer instead of its last character.
    if (partial) return old ? partial->oldNoEOL : partial->newNoEOL;
    return text.ByteAt(text.Len() - 1) != '\n';
}

void DiffState::markEnds() {
    if (eds[0]) markEnd(eds[0]->view, noNewlineAtEnd(eds[0]->view.text, true), endMark);
    if (oldView) markEnd(*oldView, noNewlineAtEnd(oldView->text, true), endMark);
    if (eds[1]) markEnd(eds[1]->view, noNewlineAtEnd(eds[1]->view.text, false), endMark);
}

void DiffState::setSide(int s, std::vector<LineSpan> spans, std::vector<LineBlock> blocks) {
    // Sorting comes before the comparison below, so equal layouts match whatever order their
    // blocks were built in, save for ties, which keep the order they were added in.
    std::stable_sort(blocks.begin(), blocks.end(), [](const LineBlock& a, const LineBlock& b) {
        return compareBlockPosition(a, b) < 0;
    });
    DiffDecor& side = *sides[size_t(s)];
    // The counters rise only on a real difference, so a rebuild with the same result gives their
    // readers nothing to redo.
    if (spans != side.hide) {
        side.hide = std::move(spans);
        side.hideV++;
    }
    if (blocks != side.blks) {
        side.blks = std::move(blocks);
        side.blksV++;
        blocksV++;
    }
}

std::vector<DiffGap> DiffState::gaps(int64_t oldShown, int64_t newShown) const {
    const std::vector<diff::Hunk>& hunks = model->hunks;
    if (hunks.empty() || partial) return {};
    const int64_t context = contextLines();
    std::vector<DiffGap> out;
    int64_t c = 0, d = 0;
    // Visits the unchanged runs before, between and after the hunks, one more than there are
    // hunks. Empty runs are listed too, so gap j is the one before hunk j.
    for (size_t j = 0; j <= hunks.size(); j++) {
        const bool last = j == hunks.size();
        const int64_t f = last ? oldShown : hunks[j].A0, e = last ? newShown : hunks[j].B0;
        const int64_t n = std::min(f - c, e - d);
        DiffGap g{c, d, n, 0, 0, 0, j == 0, last};
        if (!ExpandUnchanged && n > 0) {
            // The first run has no hunk above it and the last none below, so each keeps context at
            // one end only.
            int64_t lead = j == 0 ? 0 : context, trail = last ? 0 : context;
            auto holding = [&](int64_t line) {
                return std::ranges::find_if(
                    revealed, [line](const LineSpan& s) { return s.from <= line && line <= s.to; });
            };
            if (lead < n)
                if (auto it = holding(c + lead); it != revealed.end())
                    lead = std::min(it->to - c + 1, n);
            if (trail < n)
                if (auto it = holding(c + n - trail - 1); it != revealed.end())
                    trail = std::min(c + n - it->from, n);
            const int64_t hidden = n - lead - trail;
            // A single line is shown rather than replaced by a separator. With context 3 at both
            // ends, a run of 7 hides nothing and a run of 8 hides 2. Overlapping ends make the
            // count negative and also hide nothing.
            if (hidden >= 2) {
                g.hidden = hidden;
                g.hideA = c + lead;
                g.hideB = d + lead;
            }
        }
        out.push_back(g);
        if (!last) {
            c = hunks[j].A1;
            d = hunks[j].B1;
        }
    }
    return out;
}

void DiffState::prepare() {
    ensure();
    Editor& ne = editorOf(DiffSide::newSide);
    if (unified()) followEditorView(oldLines(), ne, Old);
    markEnds();
    ViewState& ov = oldLines();
    ViewState& nv = ne.view;
    const rope::Text oldText = Old->textAndVersion().first;
    const rope::Text newText = New->textAndVersion().first;
    // The inputs that decide whether the layout is built again. Anything new that the steps below
    // read must be added, or a change to it would be passed over.
    DiffPrepared key{model->version,
                     expandV,
                     Layout,
                     contextLines(),
                     annotationsKey(Annotations),
                     wrapVersion(ov),
                     wrapVersion(nv),
                     nv.lineHeight,
                     Wrap,
                     ExpandUnchanged,
                     Inline,
                     breaksOf(oldText) + 1,
                     breaksOf(newText) + 1,
                     Editable,
                     true};
    if (key == prepared) return;
    // Bands and fillers are sized from the rows of the hunks' lines, so these are wrapped before
    // any height is read.
    if (Wrap) {
        for (const diff::Hunk& h : model->hunks) {
            for (int64_t m = h.A0; m < h.A1; m++)
                wrapLineNow(ov, m);
            for (int64_t m = h.B0; m < h.B1; m++)
                wrapLineNow(nv, m);
        }
        // Wrapping may have raised these versions. Keeping the earlier values would make the next
        // call see a difference and lay everything out again.
        key.wrapsA = wrapVersion(ov);
        key.wrapsB = wrapVersion(nv);
    }
    prepared = key;
    const float lh = nv.lineHeight;
    const int64_t oldShown = shownLines(oldText, true), newShown = shownLines(newText, false);
    gapList = gaps(oldShown, newShown);

    SideLayout a, b;
    // The order matters: hideTail extends the last span that separators added, and the notes must
    // be summed before unifiedBands or alignSides reads them.
    separators(*this, a, b, oldShown, newShown);
    hideTail(a, oldShown, breaksOf(oldText));
    hideTail(b, newShown, breaksOf(newText));
    if (partial) {
        headers(*partial, a, partial->oldStarts, breaksOf(oldText));
        headers(*partial, b, partial->newStarts, breaksOf(newText));
    }
    // Several annotations on one line of a side add up to a single height.
    for (const DiffAnnotation& n : Annotations)
        (n.Side == DiffSide::oldSide ? a : b).notes[n.Line] += n.Height;

    for (size_t s = 0; s < 2; s++) {
        if (!sides[s]) sides[s] = std::make_shared<DiffDecor>();
        sides[s]->hunkLines = hunkLinesOf(model->hunks, s == 0);
        sides[s]->noLines = noLines(s == 0 ? oldText : newText, s == 0);
        sides[s]->excerpts.clear();
        if (partial) {
            const auto& starts = s == 0 ? partial->oldStarts : partial->newStarts;
            const auto& files = s == 0 ? partial->oldFile : partial->newFile;
            for (size_t k = 0; k < starts.size() && k < files.size(); k++)
                sides[s]->excerpts.push_back({starts[k], files[k]});
        }
    }
    // In the unified layout the new side paints the removed lines and needs the old excerpts to
    // number them.
    sides[1]->oldExcerpts = sides[0]->excerpts;
    if (unified()) {
        unifiedBands(*this, a, b, newShown, lh);
        sides[1]->deletedTops = deletedTops;
        sides[1]->oldText = oldText;
        setSide(1, std::move(b.spans), finish(b));
        return;
    }
    detail::alignSides(*this, a, b, lh);
    setSide(0, std::move(a.spans), finish(a));
    setSide(1, std::move(b.spans), finish(b));
}

}  // namespace tolva::editor
