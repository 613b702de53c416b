/*
 * Keeps the view's replacements sorted by start and free of overlaps, and answers how motions and
 * hidden lines deal with them. setReplacements takes a new list and moveRepls carries the present
 * one through edits; both keep replCross parallel to repls and invalidate the cached hidden spans
 * when needed. replacedLines rebuilds those spans on demand. stepTo and deletion run a motion,
 * then use passHidden and overReplacements so that it doesn't end inside a replacement.
 */
#include "editor/view/decorations/replacements.h"

#include <algorithm>

#include "editor/document/changelog.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

bool invisible(const Replacement& r) {
    return !r.Content && r.Text.empty();
}

void finishChange(ViewState& v) {
    v.replVersion++;
    v.replHiddenOK = false;
    v.contents = static_cast<int>(
        std::ranges::count_if(v.repls, [](const Replacement& r) { return bool(r.Content); }));
}

}  // namespace

// Content is compared only by presence. A new callback with all else equal is still taken over by
// setReplacements, but no line is laid out again for it.
bool sameLayout(const Replacement& a, const Replacement& b) {
    return a.Start == b.Start && a.End == b.End && a.Text == b.Text && a.Color == b.Color &&
           a.Width == b.Width && bool(a.Content) == bool(b.Content);
}

void setReplacements(Editor& e, std::vector<Replacement> list) {
    ViewState& v = e.view;
    const int64_t len = v.text.Len();
    for (Replacement& r : list) {
        r.Start = std::clamp<int64_t>(r.Start, 0, len);
        r.End = std::clamp<int64_t>(r.End, 0, len);
    }
    std::erase_if(list, [](const Replacement& r) { return r.Start >= r.End; });
    std::ranges::stable_sort(list, {}, &Replacement::Start);

    std::vector<Replacement>& next = v.replScratch;
    std::vector<bool>& cross = v.crossScratch;
    next.clear();
    cross.clear();
    for (Replacement& r : list) {
        // The earlier start wins an overlap, and at equal starts the one given first, since the
        // sort is stable. Touching is allowed: [6, 12) and [12, 16) both stay.
        if (!next.empty() && r.Start < next.back().End) continue;
        next.push_back(std::move(r));
        // True means the replacement may cross a line break; replacedLines looks at the text and
        // clears it if not.
        cross.push_back(true);
    }

    const std::vector<Replacement>& cur = v.repls;
    bool changed = false;
    auto forget = [&](const Replacement& r) {
        forgetLines(v, r.Start, r.End);
        changed = true;
    };
    size_t i = 0, j = 0;
    // Walks both sorted lists by start. A replacement found in one list only, or differing in
    // layout, has its lines forgotten; the others cost nothing.
    while (i < cur.size() || j < next.size()) {
        if (j == next.size() || (i < cur.size() && cur[i].Start < next[j].Start)) {
            forget(cur[i++]);
        } else if (i == cur.size() || next[j].Start < cur[i].Start) {
            forget(next[j++]);
        } else {
            if (!sameLayout(cur[i], next[j])) {
                forget(cur[i]);
                forget(next[j]);
            }
            // The same range over the same text keeps what was already found out about line
            // breaks.
            if (cur[i].End == next[j].End) cross[j] = v.replCross[i];
            i++;
            j++;
        }
    }
    v.repls.swap(next);
    v.replCross.swap(cross);
    next.clear();
    cross.clear();
    if (changed) finishChange(v);
}

void moveRepls(ViewState& v, const std::vector<AppliedChange>& changes) {
    if (v.repls.empty()) return;
    size_t c = 0;
    size_t kept = 0;
    for (size_t i = 0; i < v.repls.size(); i++) {
        Replacement& r = v.repls[i];
        // The changes must be in ascending order, since c never goes back. An insertion exactly at
        // the start is skipped here, and one at the end fails the test below, so neither counts as
        // crossing; one inside does.
        while (c < changes.size() && changes[c].oldEnd <= r.Start)
            c++;
        const bool crossed = c < changes.size() && changes[c].oldStart < r.End;
        const int64_t start = mapOffset(r.Start, changes, true);
        const int64_t end = mapOffset(r.End, changes, false);
        // A replacement whose whole text was deleted is dropped.
        if (start >= end) continue;
        const bool flag = crossed || v.replCross[i];
        r.Start = start;
        r.End = end;
        // Survivors are packed to the front; kept never exceeds i, so no unread entry is
        // overwritten.
        if (kept != i) v.repls[kept] = std::move(r);
        v.replCross[kept] = flag;
        kept++;
    }
    v.repls.resize(kept);
    v.replCross.resize(kept);
    finishChange(v);
}

void forgetLines(ViewState& v, int64_t a, int64_t b) {
    for (StyleView& s : v.styleViews)
        forgetLines(*s.view, a, b);
    const int64_t first = v.text.LineOf(a), last = v.text.LineOf(b);
    v.layout->forget(first, last);
    v.layout->lineHeights().wraps.forget(first, last);
    v.measured.forget(first, last);
    // Pulls the wrap scan back so that it covers the forgotten lines again.
    v.wrapScan.at = std::min(v.wrapScan.at, first);
    v.replHiddenOK = false;
}

// Without overlaps both starts and ends ascend, so each bound is a binary search. A replacement
// ending at a is left out, one starting at b is included. The span points into repls and must not
// be used after the list changes.
std::span<const Replacement> replsIn(const ViewState& v, int64_t a, int64_t b) {
    const auto& rs = v.repls;
    auto lo = std::ranges::partition_point(rs, [a](const Replacement& r) { return r.End <= a; });
    auto hi = std::ranges::partition_point(rs, [b](const Replacement& r) { return r.Start <= b; });
    if (hi <= lo) return {};
    return {lo, hi};
}

const std::vector<LineSpan>& replacedLines(ViewState& v) {
    if (v.replHiddenOK) return v.replHidden;
    v.replHidden.clear();
    for (size_t i = 0; i < v.repls.size(); i++) {
        if (!v.replCross[i]) continue;
        const Replacement& r = v.repls[i];
        const int64_t l0 = v.text.LineOf(r.Start);
        const int64_t l1 = v.text.LineOf(r.End);
        if (l0 == l1) {
            // Later calls skip this one until moveRepls sees an edit inside it.
            v.replCross[i] = false;
            continue;
        }
        const int64_t first = r.Start == v.text.LineStart(l0) && invisible(r) ? l0 : l0 + 1;
        const int64_t last = l1 - 1;
        if (first > last) continue;
        // Adjacent spans are joined, so 3 to 5 and 6 to 7 become 3 to 7.
        if (!v.replHidden.empty() && v.replHidden.back().to + 1 >= first) {
            v.replHidden.back().to = std::max(v.replHidden.back().to, last);
        } else {
            v.replHidden.push_back({first, last});
        }
    }
    v.replHiddenOK = true;
    v.replHiddenGen++;
    return v.replHidden;
}

// Both ends are outside: for [6, 12) offset 8 is replaced, but 6 and 12 are not.
const Replacement* replaced(const ViewState& v, int64_t offset) {
    auto it = std::ranges::partition_point(
        v.repls, [offset](const Replacement& r) { return r.Start < offset; });
    if (it == v.repls.begin()) return nullptr;
    --it;
    return offset < it->End ? &*it : nullptr;
}

const Replacement* replacementAt(const ViewState& v, int64_t offset) {
    auto it = std::ranges::partition_point(
        v.repls, [offset](const Replacement& r) { return r.Start < offset; });
    return it != v.repls.end() && it->Start == offset ? &*it : nullptr;
}

bool hides(const ViewState& v, const Replacement& r) {
    return invisible(r) && v.text.LineOf(r.Start) == v.text.LineOf(r.End);
}

Passed passHidden(const ViewState& v, int64_t offset, bool forward) {
    Passed out{offset, false};
    const auto& rs = v.repls;
    // Follows a chain of touching hidden replacements: with [2, 4) and [4, 5), forward from 2
    // gives 5 and backward from 5 gives 2. Each can be passed once, which bounds the loop.
    for (size_t n = 0; n < rs.size(); n++) {
        const int64_t at = out.offset;
        if (forward) {
            auto it = std::ranges::partition_point(
                rs, [at](const Replacement& r) { return r.Start < at; });
            if (it == rs.end() || it->Start != at || !hides(v, *it)) break;
            out.offset = it->End;
        } else {
            auto it =
                std::ranges::partition_point(rs, [at](const Replacement& r) { return r.End < at; });
            if (it == rs.end() || it->End != at || !hides(v, *it)) break;
            out.offset = it->Start;
        }
        out.any = true;
    }
    return out;
}

int64_t overReplacements(const Editor& e, int64_t from, int64_t target) {
    const Replacement* r = replaced(e.view, target);
    if (!r) return target;
    return from < target ? r->End : r->Start;
}

int64_t stepTo(const Editor& e, int64_t anchor, int64_t head, int64_t id, MotionRule m, float goal,
               HiddenLinesRule overHidden) {
    int64_t t = m(anchor, head, id, goal);
    if (t == head) return t;
    const bool forward = t > head;
    int64_t base = head;
    // A hidden replacement beside the head would swallow the step, so the motion is run again from
    // its far side. An anchor on either side of it counts as no selection.
    if (Passed p = passHidden(e.view, head, forward); p.any) {
        const int64_t d = p.offset;
        t = m(anchor == head || anchor == d ? d : anchor, d, id, goal);
        base = d;
    }
    // Leaving a fold can land in a replacement and the other way round, so both rules repeat until
    // the target settles, at most four rounds.
    for (int round = 0; round < 4; round++) {
        int64_t out = overReplacements(e, base, overHidden(base, t));
        if (out != base && (out > base) == forward) out = passHidden(e.view, out, forward).offset;
        if (out == t) break;
        t = out;
    }
    return t;
}

std::pair<int64_t, int64_t> deletion(const Editor& e, int64_t anchor, int64_t head, int64_t id,
                                     MotionRule m, float goal) {
    int64_t t = m(anchor, head, id, goal);
    if (t != head) {
        if (Passed p = passHidden(e.view, head, t > head); p.any) {
            // Starting beyond the hidden replacement keeps it out of the deleted range.
            head = p.offset;
            t = m(head, head, id, goal);
        }
    }
    // A target inside a replacement takes all of it: backward from 12 to 11 with text shown for
    // [6, 12) deletes 6 to 12.
    t = overReplacements(e, head, t);
    return {std::min(head, t), std::max(head, t)};
}

}  // namespace tolva::editor
