/*
 * Works out what a batch of edits makes of a text, without changing the buffer: the new text, the
 * changes, the removed bytes and the line-end codes. Each break has a one-byte code kept beside
 * the text. replaceFrom first walks the batch in start order against the old text and passes each
 * real change to BatchEnds::add. It then edits the text, and BatchEnds::finish settles the codes
 * that depend on the finished text. The calls must keep that order: the adds, finish, then take.
 */
#include <algorithm>
#include <numeric>

#include "editor/document/batch_ends.h"
#include "editor/document/buffer.h"

namespace tolva::editor {
namespace {

// Whether breaks after change j exist in both records and are not shared with
// the next change, so its trailing and restore codes apply.
bool ownsFollowingBreak(std::span<const AppliedChange> changes, size_t j, const LineEnds& oldEnds,
                        const LineEnds& newEnds) {
    const AppliedChange& c = changes[j];
    // Break k ends line k, so break c.oldEndLine is the first one behind the change. If the next
    // change starts on that same line, it lies between this change and the break, and the later
    // change answers for it.
    bool shared = j + 1 < changes.size() && changes[j + 1].oldLine == c.oldEndLine;
    // The last line has no break after it, in either record.
    return !shared && c.oldEndLine < oldEnds.breaks() && c.newEndLine < newEnds.breaks();
}

}  // namespace

namespace detail {

void BatchEnds::add(const AppliedChange& c, int64_t created, const std::string* given,
                    std::string_view folded) {
    int64_t removedLines = c.oldEndLine - c.oldLine;
    // -1 means no codes were given and matches neither count below, as created is never negative.
    auto givenSize = given ? static_cast<int64_t>(given->size()) : -1;
    // One code more than the breaks created is meant for the break behind the change. This is
    // pushed before the early return, so that trailing_ has an entry per change and finish can
    // index both alike.
    trailing_.push_back(givenSize == created + 1 ? given->back() : 0);
    if (removedLines == 0 && created == 0) return;
    // Given codes count only if their number fits: a text with two breaks takes two or three
    // codes, using the first two here. With other counts, old_ supplies the codes.
    std::string newCodes = givenSize == created || givenSize == created + 1
                               ? given->substr(0, static_cast<size_t>(created))
                               : old_.made(c.oldLine, c.oldEndLine, created, folded);
    // work_ already holds the earlier changes, so the place is counted in new lines, while the
    // number of codes replaced is that of the old breaks removed.
    work_ = work_.replace(c.newLine, c.newLine + removedLines, newCodes);
}

std::optional<std::string> BatchEnds::finish(std::span<const AppliedChange> changes,
                                             const rope::Text& text) {
    for (size_t j = 0; j < changes.size(); ++j) {
        int64_t at = changes[j].newEndLine;
        // An equal code is not written again, so work_ can still share its codes with old_, which
        // lets the restore loop below stop at once.
        if (trailing_[j] && ownsFollowingBreak(changes, j, old_, work_) &&
            work_.at(at) != trailing_[j]) {
            work_ = work_.replace(at, at + 1, std::string_view(&trailing_[j], 1));
        }
    }
    for (const AppliedChange& c : changes)
        work_ = fixCR(text, work_, c.newLine - 1, c.newEndLine);

    // A zero means that this change has nothing to restore.
    std::string restore(changes.size(), '\0');
    bool differs = false;
    // Untouched codes mean no break was added or removed: every break after a
    // change kept its number and its code.
    for (size_t j = 0; j < changes.size() && !work_.codes.Same(old_.codes); ++j) {
        if (!ownsFollowingBreak(changes, j, old_, work_)) continue;
        char was = old_.at(changes[j].oldEndLine);
        if (was != work_.at(changes[j].newEndLine)) {
            restore[j] = was;
            differs = true;
        }
    }
    if (!differs) return std::nullopt;
    return restore;
}

}  // namespace detail

Replaced Buffer::replace(const Locked&, std::span<const editor::Edit> batch,
                         std::span<const std::string> codes) const {
    // The copy shares the tree, so the current text is never edited.
    return replaceFrom(text_, batch, codes);
}

Replaced Buffer::replaceFrom(rope::Text work, std::span<const editor::Edit> batch,
                             std::span<const std::string> codes) const {
    // Starts with the current ends, which stay right for the returns where nothing changes.
    Replaced out{{}, ends_, {}, std::nullopt, {}};
    if (batch.empty()) {
        out.text = std::move(work);
        return out;
    }

    // Out-of-order batches are applied sorted (stable), without their codes.
    std::vector<size_t> order(batch.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Compares starts alone, so insertions at the same offset keep their batch order.
    auto byStart = [&](size_t a, size_t b) { return batch[a].Start < batch[b].Start; };
    if (!std::is_sorted(order.begin(), order.end(), byStart)) {
        std::stable_sort(order.begin(), order.end(), byStart);
        codes = {};
    }

    // Everything read from the old text is read before the first edit, which
    // may change `work` in place.
    const rope::Text& old = work;
    detail::BatchEnds workEnds(ends_);
    const int64_t oldLen = old.Len();
    int64_t prevEnd = 0, byteDelta = 0, lineDelta = 0;
    std::vector<std::string> folds;  // texts with "\r", folded
    std::vector<size_t> foldOf;      // per change: its index in folds, or npos
    std::vector<size_t> source;      // per change: its edit in the batch
    for (size_t i : order) {
        const editor::Edit& e = batch[i];
        FoldedText folded;
        std::string_view t = e.Text;
        size_t fold = std::string::npos;
        if (t.find('\r') != std::string_view::npos) {
            folded = readEnds(e.Text);
            fold = folds.size();
            // The view is used in this round only. A later emplace_back may move the strings, so
            // foldOf records an index instead.
            t = folds.emplace_back(std::move(folded.text));
        }
        // Clamps to the text and to the end of the edit before: after [2, 6), an edit of [4, 8)
        // covers just [6, 8).
        int64_t start = std::max(std::min(e.Start, oldLen), prevEnd);
        int64_t end = std::max(std::min(e.End, oldLen), start);
        prevEnd = end;
        auto size = static_cast<int64_t>(t.size());
        // Edits without effect leave no change behind, but prevEnd has already moved and still
        // bounds the later ones.
        if (start == end && t.empty()) continue;
        std::string removed = old.Slice(start, end);
        if (removed == t) continue;

        AppliedChange c;
        c.oldStart = start;
        c.oldEnd = end;
        c.oldLine = old.LineOf(start);
        c.oldEndLine = start == end ? c.oldLine : old.LineOf(end);
        // Old offsets plus what the earlier changes added: after three bytes inserted at 0, an
        // edit at 10 starts at 13.
        c.newStart = start + byteDelta;
        c.newEnd = c.newStart + size;
        c.newLine = c.oldLine + lineDelta;
        auto created = static_cast<int64_t>(std::count(t.begin(), t.end(), '\n'));
        c.newEndLine = c.newLine + created;

        int64_t removedLines = c.oldEndLine - c.oldLine;
        // i is the place in the batch, which is how codes are paired; an edit beyond the list gets
        // none.
        workEnds.add(c, created, i < codes.size() ? &codes[i] : nullptr, folded.codes);
        byteDelta += size - (end - start);
        lineDelta += created - removedLines;
        out.changes.push_back(c);
        out.removed.push_back(std::move(removed));
        foldOf.push_back(fold);
        source.push_back(i);
    }
    for (size_t j = 0; j < out.changes.size(); ++j) {
        const AppliedChange& c = out.changes[j];
        const std::string& t =
            foldOf[j] == std::string::npos ? batch[source[j]].Text : folds[foldOf[j]];
        // Going forward, newStart already counts the changes made so far, and the bytes to replace
        // there still have their old length.
        work.ReplaceInPlace(c.newStart, c.newStart + (c.oldEnd - c.oldStart), t);
    }
    if (out.changes.empty()) {
        out.text = std::move(work);
        return out;
    }

    // Must come before the move below, since finish reads the text from work.
    out.restore = workEnds.finish(out.changes, work);
    out.text = std::move(work);
    out.ends = workEnds.take();
    return out;
}

}  // namespace tolva::editor
