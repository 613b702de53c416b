// Edits from outside the editor's views, and moving the undo history across them.

#include "editor/document/remote.h"

#include <algorithm>

#include "editor/document/buffer.h"
#include "editor/document/sel_map.h"

namespace tolva::editor {
namespace {

// The change a step's batch reverses, in the offsets of the text it produces.
std::vector<ChangeSpan> changeOf(const std::vector<Edit>& batch) {
    std::vector<ChangeSpan> out;
    out.reserve(batch.size());
    int64_t delta = 0;
    // The batch's offsets are on the text before it, so delta shifts them to the text after.
    // Replacing [2, 5) by one byte and inserting two at 8 gives {2, 3, 3} and {6, 8, 0}.
    for (const Edit& e : batch) {
        auto len = static_cast<int64_t>(e.Text.size());
        out.push_back({e.Start + delta, e.Start + delta + len, e.End - e.Start});
        delta += len - (e.End - e.Start);
    }
    return out;
}

}  // namespace

// Walks both sorted lists in one pass. dE is the growth from edits already taken and shifts the
// spans; dS is the growth from spans and shifts the edits.
std::optional<Rebased> rebaseEdits(const std::vector<Edit>& batch,
                                   const std::vector<ChangeSpan>& spans) {
    Rebased out;
    out.batch.reserve(batch.size());
    out.spans.reserve(spans.size());
    size_t i = 0, j = 0;
    int64_t dE = 0, dS = 0;
    while (i < batch.size() || j < spans.size()) {
        // The edit goes first when it starts before the span's end, and then must also end by the
        // span's start. Touching ranges pass; for two insertions at the same offset the span goes
        // first, so the edit lands behind its text.
        if (i < batch.size() && (j == spans.size() || batch[i].Start < spans[j].end)) {
            const Edit& e = batch[i++];
            if (j < spans.size() && spans[j].start < e.End) return std::nullopt;
            out.batch.push_back({e.Start + dS, e.End + dS, e.Text});
            dE += static_cast<int64_t>(e.Text.size()) - (e.End - e.Start);
        } else {
            const ChangeSpan& s = spans[j++];
            out.spans.push_back({s.start + dE, s.end + dE, s.n});
            dS += s.n - (s.end - s.start);
        }
    }
    return out;
}

// Merges spans that overlap or touch on T1, the text between a and b. For a = {5, 7, 4} and b =
// {8, 10, 1} the group covers [5, 10) on T1, c is 2 and grow is -1, which gives {5, 8, 4}.
std::vector<ChangeSpan> composeSpans(const std::vector<ChangeSpan>& a,
                                     const std::vector<ChangeSpan>& b) {
    std::vector<ChangeSpan> out;
    size_t i = 0, j = 0;
    int64_t d = 0;  // T1 offset minus T0 offset after the spans of a taken so far
    while (i < a.size() || j < b.size()) {
        bool fromB = j < b.size() && (i == a.size() || b[j].start < a[i].start + d);
        int64_t start = fromB ? b[j].start : a[i].start + d;
        int64_t end = start, c = d, grow = 0;
        // Each span taken can push end further and so reach another from either list; the group
        // closes when neither has one left in reach.
        for (;;) {
            if (i < a.size() && a[i].start + c <= end) {
                end = std::max(end, a[i].start + c + a[i].n);
                c += a[i].n - (a[i].end - a[i].start);
                ++i;
            } else if (j < b.size() && b[j].start <= end) {
                end = std::max(end, b[j].end);
                grow += b[j].n - (b[j].end - b[j].start);
                ++j;
            } else {
                break;
            }
        }
        out.push_back({start - d, end - c, end - start + grow});
        d = c;
    }
    return out;
}

std::any moveSaved(const std::any& saved, const std::vector<ChangeSpan>& spans) {
    const auto* sels = std::any_cast<std::vector<Sel>>(&saved);
    if (!sels) return saved;
    std::vector<AppliedChange> changes;
    changes.reserve(spans.size());
    int64_t delta = 0;
    for (const ChangeSpan& s : spans) {
        AppliedChange c;
        c.oldStart = s.start;
        c.oldEnd = s.end;
        // Spans carry only old offsets; the growth of the earlier ones gives the new start.
        c.newStart = s.start + delta;
        c.newEnd = c.newStart + s.n;
        changes.push_back(c);
        delta += s.n - (s.end - s.start);
    }
    std::vector<Sel> moved;
    moved.reserve(sels->size());
    for (const Sel& s : *sels)
        moved.push_back(mapSel(s, changes));
    return moved;
}

bool rebase(std::deque<Transaction>& steps, const std::vector<ChangeSpan>& spans, bool redo) {
    if (steps.empty()) return false;
    // r is always the set on the text the current step applies to. Going from newest to oldest, it
    // passes each batch, last one first, and ends up on the text the step produces, where the next
    // older step begins.
    std::vector<ChangeSpan> r = spans;
    bool dropped = false;
    bool newestKept = true;
    for (size_t idx = steps.size(); idx-- > 0;) {
        Transaction& step = steps[idx];
        std::vector<ChangeSpan> k = r;
        // Results are kept aside, since a later batch may still overlap and the dropping path
        // needs the original edits.
        std::vector<std::vector<Edit>> moved(step.edits.size());
        bool fits = true;
        for (size_t b = step.edits.size(); b-- > 0;) {
            std::optional<Rebased> res = rebaseEdits(step.edits[b], r);
            if (!res) {
                fits = false;
                break;
            }
            moved[b] = std::move(res->batch);
            r = std::move(res->spans);
        }
        if (fits) {
            step.edits = std::move(moved);
            // The selection on the text the step starts from moves with k, the one on its result
            // with r. Undo starts from the after side, redo from the before side.
            std::any& first = redo ? step.selBefore : step.selAfter;
            std::any& second = redo ? step.selAfter : step.selBefore;
            first = moveSaved(first, k);
            second = moveSaved(second, r);
            continue;
        }
        // The text this step would produce will never exist: older steps
        // move across its change too.
        dropped = true;
        if (idx + 1 == steps.size()) newestKept = false;
        // Back to the set before this step, as some batches may already have moved r. Say the step
        // deletes [0, 3) and the set replaces [1, 2) by five bytes: changeOf gives {0, 0, 3}, and
        // composed with the set it is {0, 0, 7}, an insertion of seven bytes for the older steps.
        r = std::move(k);
        for (size_t b = step.edits.size(); b-- > 0;)
            r = composeSpans(changeOf(step.edits[b]), r);
        step.edits.clear();
        step.ends.clear();
    }
    if (dropped) {
        // Dropped steps are recognised by their emptied edits.
        std::erase_if(steps, [](const Transaction& t) { return t.edits.empty(); });
    }
    return newestKept;
}

void Buffer::EditRemote(std::span<const editor::Edit> batch) {
    Locked l(*this);
    Replaced r = replace(l, batch, {});
    if (r.changes.empty()) return;
    // Built before store takes r. Both histories start from the text before this edit, so the same
    // spans serve for undo and redo.
    std::vector<ChangeSpan> spans;
    spans.reserve(r.changes.size());
    for (const AppliedChange& c : r.changes)
        spans.push_back({c.oldStart, c.oldEnd, c.newEnd - c.newStart});
    store(std::move(r));
    bool kept = rebase(undo_, spans, false);
    rebase(redo_, spans, true);
    // Also reached when there was no undo history at all; the redo result does not matter here.
    if (!kept) {
        openTx_ = false;
        lastEdit_.reset();
    }
}

}  // namespace tolva::editor
