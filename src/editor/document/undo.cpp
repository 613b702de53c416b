/*
 * Keeps the undo history by storing, for each batch applied, the batch that reverses it. An edit
 * is applied, inverted, and then either joined to the last step or made a new one. Undo and redo
 * are one operation with the two lists swapped: the last step leaves one list, its batches run
 * from last to first, and the inverses this yields form the step put on the other. Line-end codes
 * travel beside the edits in parallel lists, so both must grow together. `lastEdit_`, `open_` and
 * `openTx_` decide whether an edit may join the step before it.
 */
#include <chrono>

#include "editor/document/buffer.h"
#include "editor/document/composer.h"

namespace tolva::editor {
namespace {

// Typing or deleting batches closer together than this join one step.
constexpr Clock::Duration kMergeWindow = std::chrono::milliseconds(300);

}  // namespace

namespace {

// The ranges of the result are positions in the text after the batch: replacing [2, 5) "abc" with
// "x" gives the inverse {2, 3, "abc"}. `removed` must hold one string per change, in the same
// order, and is used up. `oldEnds` must be the endings from before the batch.
Inverse inverseOf(std::vector<std::string> removed, const LineEnds& oldEnds,
                  std::span<const AppliedChange> changes,
                  const std::optional<std::string>& restore) {
    Inverse inv;
    inv.batch.reserve(changes.size());
    inv.codes.reserve(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        const AppliedChange& c = changes[i];
        inv.batch.push_back({c.newStart, c.newEnd, std::move(removed[i])});
        std::string codes = oldEnds.codes.Slice(c.oldLine, c.oldEndLine);
        // `restore` has one code per change, with 0 for a change that needs no extra code.
        if (restore && (*restore)[i] != 0) codes.push_back((*restore)[i]);
        inv.codes.push_back(std::move(codes));
    }
    return inv;
}

}  // namespace

// For callers that have the old text but not the removed pieces: it cuts them out itself, so
// `oldText` must be the text before the batch.
Inverse inverse(const rope::Text& oldText, const LineEnds& oldEnds,
                std::span<const AppliedChange> changes, const std::optional<std::string>& restore) {
    std::vector<std::string> removed;
    removed.reserve(changes.size());
    for (const AppliedChange& c : changes)
        removed.push_back(oldText.Slice(c.oldStart, c.oldEnd));
    return inverseOf(std::move(removed), oldEnds, changes, restore);
}

// Lets go of the text held for comparison. The step keeps its kind, but `dropCompose` can no
// longer remove it.
void Buffer::endComposition(Transaction& t) {
    t.before = {};
    t.beforeEnds = {};
    t.composing = false;
}

std::vector<AppliedChange> Buffer::editEnds(const Locked& l, std::span<const editor::Edit> batch,
                                            std::span<const std::string> codes, EditKind kind,
                                            Owner owner, std::any selBefore) {
    // Taken before `store` puts the new state in place: the inverse needs the old endings, and a
    // new composing step needs both.
    rope::Text oldText = text_;
    LineEnds oldEnds = ends_;
    Replaced r = replace(l, batch, codes);
    // A batch that changes nothing returns before the redo list is cleared, so redo stays
    // possible.
    if (r.changes.empty()) return {};
    std::vector<AppliedChange> changes = r.changes;
    Inverse inv = inverseOf(std::move(r.removed), oldEnds, changes, r.restore);
    store(std::move(r));
    redo_.clear();

    Clock::Duration now = clock_.now();
    // Within a transaction that already has its step, a batch joins it whatever its kind, owner or
    // time.
    if (openTx_) {
        undo_.back().edits.push_back(std::move(inv.batch));
        undo_.back().ends.push_back(std::move(inv.codes));
    } else if (open_ == 0 && kind != EditKind::none && !undo_.empty() &&
               undo_.back().kind == kind && undo_.back().owner == owner && lastEdit_ &&
               (now - *lastEdit_ < kMergeWindow || kind == EditKind::composing)) {
        undo_.back().edits.push_back(std::move(inv.batch));
        undo_.back().ends.push_back(std::move(inv.codes));
    } else {
        // Nothing more will join the step before, so its held text can go.
        if (!undo_.empty()) endComposition(undo_.back());
        Transaction t;
        t.edits.push_back(std::move(inv.batch));
        t.ends.push_back(std::move(inv.codes));
        t.owner = owner;
        // Only the batch that opens a step sets this; for batches that join, the selection from
        // before the first one stands.
        t.selBefore = std::move(selBefore);
        t.kind = kind;
        if (kind == EditKind::composing) {
            t.before = oldText;
            t.beforeEnds = oldEnds.codes;
            t.composing = true;
        }
        undo_.push_back(std::move(t));
        while (undo_.size() > kMaxSteps)
            undo_.pop_front();
        // Set once the transaction has a step of its own, so its first batch never joins an older
        // step and the later ones join this one.
        if (open_ > 0) openTx_ = true;
    }
    // The window is measured from the latest edit, not from the start of the step, so steady
    // typing can go on joining for longer than 300 ms.
    lastEdit_ = now;
    return changes;
}

namespace {

// The text before a batch, from the text after it and the batch's inverse.
rope::Text undone(rope::Text t, const std::vector<Edit>& inverse) {
    // The edits are ascending and all refer to the text before any of them is applied, so later
    // ones must be shifted. After {0, 1, "abc"} delta is 2, and {4, 5, ""} removes [6, 7).
    int64_t delta = 0;
    for (const Edit& e : inverse) {
        int64_t start = e.Start + delta;
        t = t.Replace(start, start + (e.End - e.Start), e.Text);
        delta += static_cast<int64_t>(e.Text.size()) - (e.End - e.Start);
    }
    return t;
}

}  // namespace

StepLists Buffer::applyStep(const Locked& l, const std::vector<std::vector<editor::Edit>>& batches,
                            const std::vector<std::vector<std::string>>& codes) {
    return applyStepWith(l, batches, codes, nullptr, nullptr);
}

// Passes the same lists both as input and as spare ones that may be used up, so the caller must be
// done with their contents.
StepLists Buffer::applyStepTaking(const Locked& l, std::vector<std::vector<editor::Edit>>& batches,
                                  std::vector<std::vector<std::string>>& codes) {
    return applyStepWith(l, batches, codes, &batches, &codes);
}

// If the composed way returns false, the fallback reads the same lists from the start, so they
// must still be intact then.
StepLists Buffer::applyStepWith(const Locked& l,
                                const std::vector<std::vector<editor::Edit>>& batches,
                                const std::vector<std::vector<std::string>>& codes,
                                std::vector<std::vector<editor::Edit>>* spare,
                                std::vector<std::vector<std::string>>* spareCodes) {
    StepLists out;
    if (longStep(batches.size()) &&
        applyComposed(batches, codes, spare, spareCodes, out.first, out.second))
        return out;
    return applyStepEach(l, batches, codes);
}

bool Buffer::longStep(size_t batches) const {
    // A long step logs more versions than the log keeps.
    return batches > kLogMax;
}

StepLists Buffer::applyStepEach(const Locked&,
                                const std::vector<std::vector<editor::Edit>>& batches,
                                const std::vector<std::vector<std::string>>& codes) {
    StepLists out;
    auto& [edits, ends] = out;
    // A long step edits the text in place, with nothing else holding it, and
    // only the versions the log keeps get their texts afterwards.
    // Restart lines are moved from each version's text, which then has to
    // exist at once.
    const uint64_t first = version_ + 1;
    const bool inPlace = longStep(batches.size()) && !(restarts_ && !restarts_->empty());
    // Last batch first, because each one is written against the text its successors have already
    // been undone from. The inverses are collected in the order made, so the result is again a
    // list to run from its end.
    for (size_t i = batches.size(); i-- > 0;) {
        std::span<const std::string> given;
        if (i < codes.size()) given = codes[i];
        Replaced r = inPlace ? replaceFrom(std::move(text_), batches[i], given)
                             : replaceFrom(text_, batches[i], given);
        if (r.changes.empty()) {
            // In place, the text was moved out of `text_` and has to be put back even though
            // nothing changed. No version and no inverse result.
            text_ = std::move(r.text);
            continue;
        }
        // Must come before `store`, while `ends_` still holds the endings from before this batch.
        Inverse inv = inverseOf(std::move(r.removed), ends_, r.changes, r.restore);
        store(std::move(r), !inPlace);
        edits.push_back(std::move(inv.batch));
        ends.push_back(std::move(inv.codes));
    }
    if (inPlace) giveTexts(first, edits);
    return out;
}

// Relies on one inverse per version, with inverses[k] undoing version first + k. With first = 10,
// the text of version 12 is that of version 13 with inverses[3] undone.
void Buffer::giveTexts(uint64_t first, const std::vector<std::vector<editor::Edit>>& inverses) {
    // Newest first: each version is the next one with its batch undone.
    rope::Text t = text_;
    for (auto e = log_.rbegin(); e != log_.rend() && e->version >= first; ++e) {
        if (e->version < version_) t = undone(std::move(t), inverses[e->version - first + 1]);
        e->text = t;
    }
}

// With `keep` the returned step still has its batches for the caller to read; without it they may
// be used up, which suits callers that only ask whether a step existed.
std::optional<Transaction> Buffer::moveStep(const Locked& l, std::deque<Transaction>& from,
                                            std::deque<Transaction>& to, bool keep) {
    if (from.empty()) return std::nullopt;
    Transaction step = std::move(from.back());
    from.pop_back();
    // Closes the step now last in the undo list to further edits, even inside a transaction or
    // within the merge window.
    openTx_ = false;
    lastEdit_.reset();
    auto [edits, ends] =
        keep ? applyStep(l, step.edits, step.ends) : applyStepTaking(l, step.edits, step.ends);
    // Everything but the batches, which would be copied only to be replaced.
    to.push_back({.edits = std::move(edits),
                  .ends = std::move(ends),
                  .owner = step.owner,
                  .selBefore = step.selBefore,
                  .selAfter = step.selAfter,
                  .kind = step.kind,
                  .before = step.before,
                  .beforeEnds = step.beforeEnds,
                  .composing = step.composing});
    return step;
}

std::optional<Transaction> Buffer::undoStep(const Locked& l) {
    return moveStep(l, undo_, redo_);
}

std::optional<Transaction> Buffer::redoStep(const Locked& l) {
    return moveStep(l, redo_, undo_);
}

bool Buffer::CanUndo() {
    std::lock_guard lock(mu_);
    return !undo_.empty();
}

bool Buffer::CanRedo() {
    std::lock_guard lock(mu_);
    return !redo_.empty();
}

bool Buffer::Undo() {
    Locked l(*this);
    return moveStep(l, undo_, redo_, false).has_value();
}

bool Buffer::Redo() {
    Locked l(*this);
    return moveStep(l, redo_, undo_, false).has_value();
}

// Without a last edit time the next edit cannot merge, whatever its kind, and a composition ended
// here stays as a step.
void Buffer::endGroup() {
    std::lock_guard lock(mu_);
    lastEdit_.reset();
    if (!undo_.empty()) endComposition(undo_.back());
}

void Buffer::dropCompose(Owner owner) {
    std::lock_guard lock(mu_);
    if (undo_.empty() || open_ > 0) return;
    Transaction& last = undo_.back();
    if (last.owner != owner || last.kind != EditKind::composing) return;
    // Endings are compared as well, since the text alone does not tell a CRLF from an LF.
    if (last.composing && sameText(text_, last.before) && sameText(ends_.codes, last.beforeEnds)) {
        undo_.pop_back();
        // Keeps the next edit from merging into the older step that is now last.
        lastEdit_.reset();
        return;
    }
    endComposition(last);
}

// Ignored when the last step belongs to another owner; a second call for the same step replaces
// the first.
void Buffer::setSelectionsAfter(Owner owner, std::any selections) {
    std::lock_guard lock(mu_);
    if (!undo_.empty() && undo_.back().owner == owner)
        undo_.back().selAfter = std::move(selections);
}

}  // namespace tolva::editor
