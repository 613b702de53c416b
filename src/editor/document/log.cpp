// The change log, snapshots, view wake-ups and restart lines of a buffer.

#include <algorithm>

#include "editor/document/buffer.h"
#include "editor/document/restarts.h"

namespace tolva::editor {

// Expects text_ and ends_ to hold the new state already, while restartsText_ is still the text the
// restart lines belong to; moveRestarts needs both. The changes are copied into pub before they
// are moved into the log entry.
void Buffer::record(std::vector<AppliedChange> changes, bool withText) {
    ++version_;
    if (restarts_ && !restarts_->empty()) {
        std::vector<Change> pub;
        pub.reserve(changes.size());
        for (const AppliedChange& c : changes)
            pub.push_back({c.oldStart, c.oldEnd, c.newStart, c.newEnd});
        restarts_ = std::make_shared<const std::vector<int64_t>>(
            moveRestarts(*restarts_, pub, restartsText_, text_));
        restartsText_ = text_;
    }
    log_.push_back({version_, withText ? text_ : rope::Text(), ends_,
                    std::make_shared<const std::vector<AppliedChange>>(std::move(changes)),
                    restarts_});
    // Cuts back to the newest kLogKeep entries only once the log passes kLogMax, so most calls
    // erase nothing. kLogKeep must not exceed the log's size here, or the end of the range would
    // fall before its start.
    if (log_.size() > kLogMax) {
        log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(kLogKeep));
    }
}

Snapshot Buffer::Snapshot() {
    std::lock_guard lock(mu_);
    return {text_, version_, ends_, restarts_};
}

EntriesSince Buffer::entriesSinceLocked(const Locked&, uint64_t v) const {
    if (v == version_) return {{}, version_, true};
    // Needs the entry for v + 1. With versions 5 to 9 in the log, v = 4 gets all five, while v = 3
    // fails because the change that made version 4 is gone.
    if (log_.empty() || log_.front().version > v + 1 || v > version_) return {{}, version_, false};
    auto from = std::lower_bound(log_.begin(), log_.end(), v + 1,
                                 [](const LogEntry& e, uint64_t ver) { return e.version < ver; });
    return {std::vector<LogEntry>(from, log_.end()), version_, true};
}

EntriesSince Buffer::entriesSince(uint64_t v) {
    Locked l(*this);
    return entriesSinceLocked(l, v);
}

ChangesSince Buffer::changesSince(uint64_t v) {
    Locked l(*this);
    EntriesSince since = entriesSinceLocked(l, v);
    ChangesSince out{{}, since.version, since.ok};
    for (const LogEntry& e : since.entries)
        out.changes.push_back(e.changes);
    return out;
}

ChangesTo Buffer::changesTo(uint64_t v) {
    Locked l(*this);
    EntriesSince since = entriesSinceLocked(l, v);
    // The text is read under the same lock as the entries, so the changes lead exactly to it. It
    // is filled in even when ok is false, which lets a caller start over from it.
    ChangesTo out{{}, since.version, text_, since.ok};
    for (const LogEntry& e : since.entries)
        out.changes.push_back(e.changes);
    return out;
}

void Buffer::watch(std::weak_ptr<Waker> view) {
    std::lock_guard lock(mu_);
    // Compares owners rather than pointers, which works for expired views without locking them.
    auto same = [&](const std::weak_ptr<Waker>& w) {
        return !w.owner_before(view) && !view.owner_before(w);
    };
    if (std::any_of(wake_.begin(), wake_.end(), same)) return;
    wake_.push_back(std::move(view));
    if (wake_.size() > kMaxViews) wake_.erase(wake_.begin());
}

bool Buffer::watched() {
    std::lock_guard lock(mu_);
    return !wake_.empty();
}

void Buffer::invalidate() {
    std::vector<std::weak_ptr<Waker>> views;
    {
        std::lock_guard lock(mu_);
        views = wake_;
    }
    // Runs on a copy after the lock is released, so a view may call back into the buffer from
    // here.
    for (const auto& w : views) {
        if (auto view = w.lock()) view->invalidate();
    }
}

void Buffer::setRestarts(std::vector<int64_t> lines) {
    // Removes only neighbouring duplicates, so the lines must come in sorted.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    auto list = std::make_shared<const std::vector<int64_t>>(std::move(lines));
    std::shared_ptr<SyntaxState> dropped;  // outlives the lock: no highlighter ends under it
    std::lock_guard lock(mu_);
    restarts_ = std::move(list);
    restartsText_ = text_;
    dropped = std::move(syntax_);
}

}  // namespace tolva::editor
