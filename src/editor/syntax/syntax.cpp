// The buffer's shared highlighter, kept up to date through the change log.

#include "editor/syntax/syntax.h"

#include <vector>

#include "editor/document/buffer.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

// Either a tokenizer or a highlighter factory is enough; no language at all counts as not
// highlightable.
bool highlightable(const Language* lang) {
    return lang && (lang->Tokenizer || lang->Highlighter);
}

}  // namespace

std::shared_ptr<Highlighter> Buffer::highlighter() {
    // A local reference keeps this state alive once the lock is released, even if the buffer's own
    // pointer is replaced.
    std::shared_ptr<SyntaxState> st;
    {
        std::lock_guard lock(mu_);
        if (!highlightable(language_)) return nullptr;
        if (!syntax_ || syntax_->lang != language_) {
            syntax_ = std::make_shared<SyntaxState>();
            syntax_->lang = language_;
        }
        st = syntax_;
        // Once a highlighter exists, the snapshot must stay at the version it has seen, since the
        // replay below starts from there.
        if (!st->h) st->text = {text_, version_, ends_, restarts_};
    }
    // The highlighter may outlive the buffer, so its wake-up holds it weakly.
    auto make = [&] {
        return newHighlighter(
            *st->lang, st->text,
            [self = weak_from_this()] {
                if (auto b = self.lock()) b->invalidate();
            },
            clock_);
    };
    if (!st->h) st->h = make();
    // The state stays without a highlighter, so the next call takes a new snapshot and tries
    // again.
    if (!st->h) return nullptr;

    EntriesSince since = entriesSince(st->text.Version());
    if (since.ok) {
        std::vector<Change> changes;
        for (const LogEntry& e : since.entries) {
            // Entries are replayed one by one, because the ranges of each are relative to the text
            // just before and just after it.
            editor::Snapshot next(e.text, e.version, e.ends, e.restarts);
            changes.clear();
            if (e.changes) {
                for (const AppliedChange& c : *e.changes)
                    changes.push_back({c.oldStart, c.oldEnd, c.newStart, c.newEnd});
            }
            st->h->Edit(st->text, next, changes);
            st->text = std::move(next);
        }
        return st->h;
    }
    {
        // The log no longer reaches back to the cached version, so start over from the present
        // text.
        std::lock_guard lock(mu_);
        st->text = {text_, version_, ends_, restarts_};
    }
    st->h = make();
    return st->h;
}

}  // namespace tolva::editor
