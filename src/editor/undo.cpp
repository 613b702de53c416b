/*
 * Keeps undo history as inverse edits. editEnds applies a batch, turns what it replaced into an
 * inverse batch, and either joins that to the newest step on undo_ or starts a new step. moveStep
 * takes a step off one stack, applies its batches and pushes their inverses onto the other, so
 * undo and redo are one operation in opposite directions. Methods with a Locked parameter rely on
 * the caller having made one.
 */
#include <chrono>

#include "editor/buffer.h"

namespace tolva::editor {
namespace {

// Typing or deleting batches closer together than this join one step.
constexpr Clock::Duration kMergeWindow = std::chrono::milliseconds(300);

}  // namespace

// The replaced text and codes are cut from the old state, but the positions are those of the new
// text, where the inverse will be applied. Replacing "abc" at 2..5 with "x" gives an edit that
// turns 2..3 back into "abc".
Inverse inverse(const rope::Text& oldText, const lineEnds& oldEnds, std::span<const change> changes,
                const std::optional<std::string>& restore) {
    Inverse inv;
    inv.batch.reserve(changes.size());
    inv.codes.reserve(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        const change& c = changes[i];
        inv.batch.push_back({c.newStart, c.newEnd, oldText.Slice(c.oldStart, c.oldEnd)});
        std::string codes = oldEnds.codes.Slice(c.oldLine, c.oldEndLine);
        // restore holds one char per change, and zero means there is no extra code to add.
        if (restore && (*restore)[i] != 0) codes.push_back((*restore)[i]);
        inv.codes.push_back(std::move(codes));
    }
    return inv;
}

void Buffer::endComposition(transaction& t) {
    t.before = {};
    t.beforeEnds = {};
    t.composing = false;
}

std::vector<change> Buffer::editEnds(const Locked& l, std::span<const editor::Edit> batch,
                                     std::span<const std::string> codes, editKind kind, Owner owner,
                                     std::any selBefore) {
    rope::Text oldText = text_;
    lineEnds oldEnds = ends_;
    Replaced r = replace(l, batch, codes);
    // An edit that changes nothing leaves here, before the redo steps are cleared.
    if (r.changes.empty()) return {};
    std::vector<change> changes = r.changes;
    Inverse inv = inverse(oldText, oldEnds, changes, r.restore);
    store(std::move(r));
    redo_.clear();

    Clock::Duration now = clock_.now();
    if (openTx_) {
        // Once a group has its step, later batches join it whatever their kind, owner or timing.
        undo_.back().edits.push_back(std::move(inv.batch));
        undo_.back().ends.push_back(std::move(inv.codes));
    } else if (open_ == 0 && kind != editKind::none && !undo_.empty() &&
               undo_.back().kind == kind && undo_.back().owner == owner && lastEdit_ &&
               (now - *lastEdit_ < kMergeWindow || kind == editKind::composing)) {
        // The window runs from the latest edit, not the first, so typing at 200 ms intervals keeps
        // extending one step. Composing ignores the window, but a cleared lastEdit_ stops it as
        // well.
        undo_.back().edits.push_back(std::move(inv.batch));
        undo_.back().ends.push_back(std::move(inv.codes));
    } else {
        if (!undo_.empty()) endComposition(undo_.back());
        transaction t;
        t.edits.push_back(std::move(inv.batch));
        t.ends.push_back(std::move(inv.codes));
        t.owner = owner;
        // Only the batch that starts a step records this, so a merged step keeps the selection
        // from before its first edit.
        t.selBefore = std::move(selBefore);
        t.kind = kind;
        if (kind == editKind::composing) {
            t.before = oldText;
            t.beforeEnds = oldEnds.codes;
            t.composing = true;
        }
        undo_.push_back(std::move(t));
        while (undo_.size() > kMaxSteps)
            undo_.pop_front();
        // Set only after a real change, so a group without changes adds no step.
        if (open_ > 0) openTx_ = true;
    }
    lastEdit_ = now;
    return changes;
}

std::pair<std::vector<std::vector<Edit>>, std::vector<std::vector<std::string>>> Buffer::applyStep(
    const Locked& l, const std::vector<std::vector<editor::Edit>>& batches,
    const std::vector<std::vector<std::string>>& codes) {
    std::pair<std::vector<std::vector<editor::Edit>>, std::vector<std::vector<std::string>>> out;
    // Newest first, because each batch's positions fit the text just after its own edit. Inverses
    // of A then B come out as B, A, and the next move reverses them again.
    for (size_t i = batches.size(); i-- > 0;) {
        std::span<const std::string> given;
        if (i < codes.size()) given = codes[i];
        rope::Text oldText = text_;
        lineEnds oldEnds = ends_;
        Replaced r = replace(l, batches[i], given);
        if (r.changes.empty()) continue;
        Inverse inv = inverse(oldText, oldEnds, r.changes, r.restore);
        store(std::move(r));
        out.first.push_back(std::move(inv.batch));
        out.second.push_back(std::move(inv.codes));
    }
    return out;
}

std::optional<transaction> Buffer::moveStep(const Locked& l, std::deque<transaction>& from,
                                            std::deque<transaction>& to) {
    if (from.empty()) return std::nullopt;
    transaction step = std::move(from.back());
    from.pop_back();
    // Both are cleared so that the next edit starts its own step instead of joining an older one.
    openTx_ = false;
    lastEdit_.reset();
    auto [edits, ends] = applyStep(l, step.edits, step.ends);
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
    // The caller receives the step's selections too, which is why they were copied above and not
    // moved.
    return step;
}

std::optional<transaction> Buffer::undoStep(const Locked& l) {
    return moveStep(l, undo_, redo_);
}

std::optional<transaction> Buffer::redoStep(const Locked& l) {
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
    return undoStep(l).has_value();
}

bool Buffer::Redo() {
    Locked l(*this);
    return redoStep(l).has_value();
}

void Buffer::endGroup() {
    std::lock_guard lock(mu_);
    // Without a last edit time, the next edit outside an open group cannot merge.
    lastEdit_.reset();
    if (!undo_.empty()) endComposition(undo_.back());
}

void Buffer::dropCompose(Owner owner) {
    std::lock_guard lock(mu_);
    if (undo_.empty() || open_ > 0) return;
    transaction& last = undo_.back();
    if (last.owner != owner || last.kind != editKind::composing) return;
    // A composition that ended where it began is removed, so no undo step appears to do nothing.
    if (last.composing && sameText(text_, last.before) && sameText(ends_.codes, last.beforeEnds)) {
        undo_.pop_back();
        lastEdit_.reset();
        return;
    }
    endComposition(last);
}

void Buffer::setSelectionsAfter(Owner owner, std::any selections) {
    std::lock_guard lock(mu_);
    // Ignored when the newest step belongs to another owner; a later call replaces the earlier
    // selections.
    if (!undo_.empty() && undo_.back().owner == owner)
        undo_.back().selAfter = std::move(selections);
}

}  // namespace tolva::editor
