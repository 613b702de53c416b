/*
 * Maintains the list of hunks between two buffers and the changed words inside them. update
 * compares the buffers' versions with the stored ones and picks the cheapest way forward: keep the
 * hunks, adopt a finished job, carry them through logged edits with follow and redo, or start over
 * with full. follow shifts the hunks in place and redo then diffs only a window around the edits,
 * falling back to full when that window is too large or its bounds do not fit. New lists go in
 * through replaceHunks, which renews the version and empties the word cache.
 */
#include "editor/diffview/diff_model.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/threads.h"
#include "diff/hunk_list.h"
#include "diff/lines.h"

namespace tolva::editor {
namespace {

// A function-local static is built on first use, so the hook can be set or read whatever order the
// program's statics start in.
DiffSpawn& spawnHook() {
    static DiffSpawn hook = [](std::function<void()> task) {
        programThreads().start(std::move(task));
    };
    return hook;
}

std::vector<diff::Hunk> diffSlices(const LineSlices& a, const LineSlices& b) {
    return diff::Lines(std::span<const std::string_view>(a.views),
                       std::span<const std::string_view>(b.views));
}

}  // namespace

void setDiffSpawn(DiffSpawn spawn) {
    spawnHook() = std::move(spawn);
}

const DiffSpawn& diffSpawn() {
    return spawnHook();
}

size_t WordKeyHash::operator()(const WordKey& k) const {
    size_t h = std::hash<int64_t>()(k.a0);
    for (int64_t v : {k.a1, k.b0, k.b1, static_cast<int64_t>(k.mode)})
        h = h * 1000003u ^ std::hash<int64_t>()(v);
    return h;
}

// The old hunks stay until the next update. A dropped job's task may still run, since it holds its
// own reference, but its result is no longer adopted.
void DiffModel::reset(std::shared_ptr<Buffer> oldSide, std::shared_ptr<Buffer> newSide,
                      LineMode lines) {
    oldBuffer = std::move(oldSide);
    newBuffer = std::move(newSide);
    mode = lines;
    oldVer.reset();
    newVer.reset();
    job.reset();
}

void DiffModel::dropWords() {
    words_.clear();
    wordsVersion_ = version;
}

void DiffModel::replaceHunks(std::vector<diff::Hunk> next) {
    static std::atomic<uint64_t> drawn{0};
    hunks = std::move(next);
    // The counter is shared by all models, so no two lists get the same number, and adding 1 keeps
    // 0 for a model that has had none. Relaxed order is enough because only uniqueness matters.
    version = drawn.fetch_add(1, std::memory_order_relaxed) + 1;
    dropWords();
}

bool DiffModel::update() {
    if (!oldBuffer || !newBuffer) {
        const bool had = !hunks.empty();
        job.reset();
        if (had) replaceHunks({});
        return had;
    }
    const bool same = oldBuffer == newBuffer;
    auto [oldNow, oldV] = oldBuffer->textAndVersion();
    auto [newNow, newV] = same ? std::pair(oldNow, oldV) : newBuffer->textAndVersion();

    bool adopted = false;
    if (job && !same) {
        // An old-side edit makes the job's result useless, since follow can only replay changes of
        // the new side. A new-side edit lets the job go on.
        if (oldV != job->oldVer) {
            full(std::move(oldNow), std::move(newNow), oldV, newV);
            return true;
        }
        if (!job->done.load(std::memory_order_acquire)) {
            oldText = std::move(oldNow);
            newText = std::move(newNow);
            return false;
        }
        const std::shared_ptr<DiffJob> finished = std::move(job);
        // Taking the job's own texts and versions, not the current ones, lets the code below
        // replay the edits made to the new side while it ran.
        oldText = finished->oldText;
        newText = finished->newText;
        oldVer = finished->oldVer;
        newVer = finished->newVer;
        replaceHunks(std::move(finished->hunks));
        adopted = true;
    }
    if (!same && oldVer == oldV && newVer == newV) return adopted;
    if (same) {
        job.reset();
        const bool had = !hunks.empty();
        oldText = oldNow;
        newText = std::move(newNow);
        oldVer = oldV;
        newVer = newV;
        if (had) replaceHunks({});
        return had;
    }
    // An empty text counts as no lines here but as one in the rope, so line shifts would not hold
    // across it and it gets a full diff.
    if (oldVer == oldV && newVer && newText.Len() > 0 && newNow.Len() > 0) {
        ChangesTo log = newBuffer->changesTo(*newVer);
        // The log must end at the version read above; if the buffer has moved on or the log does
        // not reach back far enough, the whole texts are compared.
        if (log.ok && log.version == newV) {
            return follow(log, std::move(log.text), log.version) || adopted;
        }
    }
    full(std::move(oldNow), std::move(newNow), oldV, newV);
    return true;
}

void DiffModel::full(rope::Text oldAt, rope::Text newAt, uint64_t oldV, uint64_t newV) {
    oldText = std::move(oldAt);
    newText = std::move(newAt);
    oldVer = oldV;
    newVer = newV;
    job.reset();
    const int64_t lines = oldText.LineCount() + newText.LineCount();  // breaks of both + 2
    const int64_t bytes = oldText.Len() + newText.Len();
    const bool small = lines <= kSyncLines && bytes <= kSyncBytes;
    // A background result shows up only when a watched buffer is invalidated, so without a watcher
    // even a large diff runs at once. With one, 6000 and 5000 breaks make 11002 lines, over the
    // limit, and go to a job.
    const bool woken = (oldBuffer && oldBuffer->watched()) || (newBuffer && newBuffer->watched());
    if (small || !woken) {
        replaceHunks(compare(oldText, newText));
        return;
    }
    // Hunks of the earlier texts would point at wrong lines while the job runs, so the list stays
    // empty until then.
    replaceHunks({});
    job = std::make_shared<DiffJob>();
    job->oldText = oldText;
    job->newText = newText;
    job->oldVer = oldV;
    job->newVer = newV;
    // The task owns what it reads: the job, immutable texts, a model of its
    // own; it reaches the buffers only to wake their views.
    auto task = [running = job, lineMode = mode, oldSide = std::weak_ptr<Buffer>(oldBuffer),
                 newSide = std::weak_ptr<Buffer>(newBuffer)] {
        DiffModel fresh;
        fresh.mode = lineMode;
        running->hunks = fresh.compare(running->oldText, running->newText);
        running->done.store(true, std::memory_order_release);
        for (const std::weak_ptr<Buffer>& side : {oldSide, newSide}) {
            if (std::shared_ptr<Buffer> b = side.lock()) b->invalidate();
        }
    };
    (spawn ? spawn : diffSpawn())(std::move(task));
}

std::vector<diff::Hunk> DiffModel::compare(const rope::Text& oldAt, const rope::Text& newAt) const {
    std::vector<diff::Hunk> out =
        diffSlices(lines(oldAt, 0, count(oldAt)), lines(newAt, 0, count(newAt)));
    diff::pairLastLines(out, textEndsOf(oldAt), textEndsOf(newAt));
    return out;
}

void DiffModel::setHunks(rope::Text oldAt, rope::Text newAt, std::vector<diff::Hunk> given) {
    // A job left in place would replace the given hunks once it finished.
    job.reset();
    oldText = std::move(oldAt);
    newText = std::move(newAt);
    replaceHunks(std::move(given));
}

bool DiffModel::follow(const ChangesTo& log, rope::Text current, uint64_t currentVer) {
    std::vector<bool> touched(hunks.size(), false);
    std::optional<std::pair<int64_t, int64_t>> dirty;
    bool any = false;
    for (const ChangeList& entry : log.changes) {
        if (!entry) continue;
        for (const AppliedChange& c : *entry) {
            any = true;
            const int64_t oldEnd = c.oldEndLine + c.newLine - c.oldLine;
            const int64_t delta = c.newEndLine - oldEnd;
            if (dirty) {
                auto& [first, last] = *dirty;
                if (oldEnd < first) first += delta;
                if (oldEnd < last) {
                    last += delta;
                } else if (last >= c.newLine) {
                    last = std::max(last + delta, c.newEndLine);
                }
                first = std::min(first, c.newLine);
                last = std::max(last, c.newEndLine);
            } else {
                dirty.emplace(c.newLine, c.newEndLine);
            }
            for (size_t i = 0; i < hunks.size(); i++) {
                diff::Hunk& h = hunks[i];
                if (h.B1 < c.newLine) continue;
                if (h.B0 > oldEnd + 1) {
                    h.B0 += delta;
                    h.B1 += delta;
                } else {
                    touched[i] = true;
                    h.B0 = std::min(h.B0, c.newLine);
                    h.B1 = std::max(h.B1 + delta, h.B0);
                }
            }
        }
    }
    newText = std::move(current);
    newVer = currentVer;
    if (!any) return false;
    redo(dirty->first, dirty->second, touched);
    return true;
}

void DiffModel::redo(int64_t first, int64_t last, const std::vector<bool>& touched) {
    const int64_t nNew = count(newText), nOld = count(oldText);
    int64_t c = std::max<int64_t>(first - 3, 0);
    int64_t d = std::min(last + 4, nNew);
    for (size_t i = 0; i < hunks.size(); i++) {
        if (!touched[i]) continue;
        d = std::min(std::max(d, hunks[i].B1 + 1), nNew);
        c = std::max<int64_t>(std::min(c, hunks[i].B0 - 1), 0);
    }
    // Widening over one untouched hunk can reach another; each pass moves c or
    // d to a hunk's end, so this ends within as many passes as hunks.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < hunks.size(); i++) {
            if (touched[i]) continue;
            const diff::Hunk& h = hunks[i];
            if (h.B0 < c && c < h.B1) c = h.B0, moved = true;
            if (h.B0 < d && d < h.B1) d = h.B1, moved = true;
        }
    }
    if (d - c > kRedoMaxLines) {
        full(oldText, newText, *oldVer, *newVer);
        return;
    }
    std::vector<diff::Hunk> before, after;
    int64_t sumBefore = 0, sumAfter = 0;
    for (size_t i = 0; i < hunks.size(); i++) {
        if (touched[i]) continue;
        const diff::Hunk& h = hunks[i];
        // Counts how many more lines the hunk has on the old side. Lines outside hunks pair one to
        // one, so these sums alone turn new line numbers into old ones.
        const int64_t shift = (h.A1 - h.A0) - (h.B1 - h.B0);
        if (h.B1 <= c) {
            before.push_back(h);
            sumBefore += shift;
        } else if (h.B0 >= d) {
            after.push_back(h);
            sumAfter += shift;
        }
    }
    // The window's start is mapped from the top of the text and its end from the bottom. With c =
    // 20, d = 30, 100 old and 105 new lines, sumBefore = -3 and sumAfter = -2, the old window is
    // 17 to 27.
    const int64_t e = c + sumBefore;
    const int64_t f = nOld - (nNew - d) - sumAfter;
    if (e < 0 || f < e || f > nOld) {
        full(oldText, newText, *oldVer, *newVer);
        return;
    }
    std::vector<diff::Hunk> fresh = diffSlices(lines(oldText, e, f), lines(newText, c, d));
    // The slices start at zero, so their hunks are moved back to whole-text line numbers.
    for (diff::Hunk& h : fresh) {
        h.A0 += e, h.A1 += e, h.B0 += c, h.B1 += c;
    }
    // An inserted run between equal lines could sit at several places; put it
    // where the edit made it.
    auto overlap = [&](int64_t s, int64_t len) {
        return std::max<int64_t>(0, std::min(s + len, last + 1) - std::max(s, first));
    };
    for (size_t k = 0; k < fresh.size(); k++) {
        diff::Hunk& h = fresh[k];
        if (h.A0 != h.A1) continue;
        const int64_t len = h.B1 - h.B0;
        // The bounds keep at least one unchanged line between this run and its neighbours in the
        // window.
        int64_t upper = c, lower = d - len;
        if (k > 0) upper = std::max(upper, fresh[k - 1].B1 + 1);
        if (k + 1 < fresh.size()) lower = std::min(lower, fresh[k + 1].B0 - len - 1);
        int64_t top = h.B0, bottom = h.B0;
        // A run can move up one line when the line above it equals its last line, and down when
        // its first line equals the one below it; the text reads the same either way.
        while (top - 1 >= upper && sameLine(newText, top - 1, top + len - 1, mode))
            top--;
        while (bottom < lower && sameLine(newText, bottom, bottom + len, mode))
            bottom++;
        int64_t chosen = h.B0, best = overlap(h.B0, len);
        for (int64_t s = top; s <= bottom; s++) {
            if (const int64_t o = overlap(s, len); o > best) chosen = s, best = o;
        }
        const int64_t by = chosen - h.B0;
        h.A0 += by, h.A1 += by, h.B0 += by, h.B1 += by;
    }
    std::vector<diff::Hunk> next = std::move(before);
    // Line order holds because `before` ends at or above c and `after` starts at or below d.
    next.insert(next.end(), fresh.begin(), fresh.end());
    next.insert(next.end(), after.begin(), after.end());
    diff::mergeHunks(next);
    diff::pairLastLines(next, textEndsOf(oldText), textEndsOf(newText));
    replaceHunks(std::move(next));
}

int64_t DiffModel::hunkAtNew(int64_t line) const {
    return diff::hunkAtNew(hunks, line, newText.LineCount() - 1);
}

int64_t DiffModel::hunkAt(int64_t line, bool old) const {
    return diff::hunkAt(hunks, line, old, (old ? oldText : newText).LineCount() - 1);
}

std::vector<int64_t> DiffModel::hunksTouching(int64_t from, int64_t to) const {
    return diff::hunksTouching(hunks, from, to, newText.LineCount() - 1);
}

const HunkWords& DiffModel::wordsOf(int64_t index, diff::DiffInline inlineMode) {
    if (wordsVersion_ != version) dropWords();
    const diff::Hunk& h = hunks.at(static_cast<size_t>(index));
    const WordKey key{h.A0, h.A1, h.B0, h.B1, inlineMode};
    // The entry is made even for a hunk without two sides to compare, so an empty result is cached
    // too. The returned reference lasts until the words are dropped.
    auto [it, made] = words_.try_emplace(key);
    HunkWords& out = it->second;
    if (!made || h.A0 == h.A1 || h.B0 == h.B1 || inlineMode == diff::DiffInline::None) return out;
    const LineSlices olds = sliceLines(oldText, h.A0, h.A1, LineMode::Plain);
    const LineSlices news = sliceLines(newText, h.B0, h.B1, LineMode::Plain);
    const auto nOld = static_cast<int64_t>(olds.views.size());
    const auto nNew = static_cast<int64_t>(news.views.size());
    out.offset = diff::alignBySimilarity(olds.views, news.views);
    for (int64_t i = 0; i < nOld; i++) {
        // The shorter side slides by the offset along the longer one. With 2 old lines, 4 new ones
        // and offset 1, old 0 and 1 pair with new 1 and 2; with 4 old and 2 new, old 1 and 2 pair
        // with new 0 and 1, and old 0 and 3 get no partner.
        const int64_t j = nOld < nNew ? i + out.offset : i - out.offset;
        if (j < 0 || j >= nNew) continue;
        const std::string_view a = olds.views[size_t(i)], b = news.views[size_t(j)];
        if (std::ssize(a) > kWordLineMax || std::ssize(b) > kWordLineMax) continue;
        diff::Changed changed = diff::inlineDiff(a, b, inlineMode);
        if (!changed.a.empty()) out.oldWords[h.A0 + i] = std::move(changed.a);
        if (!changed.b.empty()) out.newWords[h.B0 + j] = std::move(changed.b);
    }
    return out;
}

void DiffModel::applyTo(Buffer& buffer, const diff::TextEdit& edit) {
    const editor::Edit one{edit.start, edit.end, edit.text};
    buffer.Edit(std::span<const editor::Edit>(&one, 1));
}

void DiffModel::revert(int64_t index) {
    if (index < 0 || index >= std::ssize(hunks) || !newBuffer) return;
    // The hunk's lines are those of the stored text; a buffer that moved on
    // since would take the edit at the wrong place.
    if (newBuffer->Version() != newVer) return;
    const diff::Hunk& h = hunks[size_t(index)];
    applyTo(*newBuffer, diff::hunkEdit(h.A0, h.A1, h.B0, h.B1, oldText.String(), newText.String(),
                                       mode == LineMode::WithEnds));
}

// Mirrors revert with the sides swapped and checks the old buffer's version instead. If the edit
// changes that version, the next update compares the whole texts.
void DiffModel::accept(int64_t index) {
    if (index < 0 || index >= std::ssize(hunks) || !oldBuffer) return;
    if (oldBuffer->Version() != oldVer) return;
    const diff::Hunk& h = hunks[size_t(index)];
    applyTo(*oldBuffer, diff::hunkEdit(h.B0, h.B1, h.A0, h.A1, newText.String(), oldText.String(),
                                       mode == LineMode::WithEnds));
}

}  // namespace tolva::editor
