/*
 * Keeps the tokenizer state at the start of each line reached, so that an edit costs only the
 * lines whose state really changes. Edit shifts the stored states along with the text and pulls
 * the frontier back. Highlight then walks forward from there through advance, which reads lines in
 * batches with eachLine, and jumps ahead once a computed state matches a stored one beyond the
 * edits. Tokens recomputes a single line from its stored state and does not move the frontier.
 */
#include "editor/syntax/highlighter.h"

#include <algorithm>

#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

constexpr int64_t kBatchBytes = 64 * 1024;
constexpr int64_t kBatchLines = 1024;

// Visits lines from..to-1 in order as (line, text, length); a line longer than
// `cap` comes with an empty text and is never copied. Lines are read in
// batches into `buf`. Stops when visit returns false.
template <class Visit>
void eachLine(const rope::Text& t, int64_t from, int64_t to, int64_t cap, std::string& buf,
              Visit&& visit) {
    to = std::min(to, t.LineCount());
    if (from >= to) return;
    int64_t start = t.LineStart(from);
    while (from < to) {
        int64_t end = t.LineEnd(from);
        if (end - start > cap) {
            if (!visit(from, std::string_view{}, end - start)) return;
            ++from;
            start = end + 1;
            continue;
        }
        // Lines before the one holding start + 64 KiB; that line is not the
        // first, which is at most `cap` long.
        int64_t window = start + kBatchBytes;
        // The line holding the window's end is left for the next batch, but at least one line is
        // taken so that the loop advances.
        int64_t stop = window >= t.Len() ? t.LineCount() : std::max(t.LineOf(window), from + 1);
        stop = std::min({stop, to, from + kBatchLines});
        int64_t batchEnd = t.LineEnd(stop - 1);
        buf.clear();
        t.Chunks(start, batchEnd, [&](std::string_view chunk) {
            buf.append(chunk);
            return true;
        });
        std::string_view all = buf;
        size_t pos = 0;
        for (int64_t line = from; line < stop; ++line) {
            // The last line of a batch has no line break in the buffer, so find returns npos and
            // the minimum turns that into the end of the buffer.
            size_t nl = std::min(all.find('\n', pos), all.size());
            auto len = static_cast<int64_t>(nl - pos);
            // Only the batch's first line was measured before reading, so later lines over the cap
            // are caught here. The view points into `buf` and is good only until the next batch.
            std::string_view text = len > cap ? std::string_view{} : all.substr(pos, nl - pos);
            if (!visit(line, text, len)) return;
            pos = nl + 1;
        }
        from = stop;
        start = batchEnd + 1;
    }
}

}  // namespace

TokenHighlighter::TokenHighlighter(const Tokenizer& t, Snapshot text, const Clock& clock)
    : t_(t), clock_(clock) {
    adopt(text);
}

void TokenHighlighter::adopt(const Snapshot& now) {
    text_ = now;
    restarts_ = now.Restarts().value_or(std::vector<int64_t>{});
}

void TokenHighlighter::Edit(const Snapshot& old, const Snapshot& now,
                            std::span<const Change> changes) {
    adopt(now);
    const rope::Text& before = old.Text();
    const rope::Text& after = now.Text();
    // Lines added minus lines removed by the changes handled so far: the
    // change's old lines in the numbering that frontier, confirmed and dirty
    // have reached.
    int64_t shift = 0;
    for (const Change& ch : changes) {
        int64_t a = before.LineOf(ch.OldStart);
        int64_t b = std::max(a, before.LineOf(ch.OldEnd));
        int64_t c = after.LineOf(ch.NewStart);
        int64_t d = std::max(c, after.LineOf(ch.NewEnd));
        int64_t e = c + 1;
        int64_t removed = b - a;
        int64_t added = d - c;
        auto len = static_cast<int64_t>(states_.size());
        if (e < len) {
            states_.erase(states_.begin() + e, states_.begin() + std::min(e + removed, len));
            states_.insert(states_.begin() + e, static_cast<size_t>(added), 0);
        }
        frontier_ = std::min(frontier_, e);
        // If the change ends below the old mark, the states after it are still usable and move
        // with their lines. Otherwise the mark is cut back to the change.
        if (b + shift < confirmed_) {
            confirmed_ += added - removed;
        } else {
            confirmed_ = std::min(confirmed_, e);
        }
        if (b + shift < dirty_) dirty_ += added - removed;
        dirty_ = std::max(dirty_, d);
        shift += added - removed;
    }
    // A deletion at the end can leave dirty past the last line, where the
    // frontier could never pass it.
    dirty_ = std::min(dirty_, after.LineCount() - 1);
    for (int64_t r : restarts_) {
        if (r >= 0 && r < static_cast<int64_t>(states_.size())) states_[static_cast<size_t>(r)] = 0;
    }
}

bool TokenHighlighter::Highlight(int64_t upTo, Clock::Duration budget) {
    int64_t last = text_.LineCount() - 1;
    if (static_cast<int64_t>(states_.size()) > last + 1)
        states_.resize(static_cast<size_t>(last + 1));
    if (states_.empty()) states_.push_back(0);
    auto len = static_cast<int64_t>(states_.size());
    // advance reads states_[frontier_ - 1] and may append just one entry at a time, so the
    // frontier must lie between 1 and the number of states.
    frontier_ = std::max<int64_t>(1, std::min(frontier_, len));
    confirmed_ = std::min(confirmed_, len);
    bool done = advance(std::min(upTo, last), budget);
    // States beyond the point where this call stopped are no longer candidates for reuse, even if
    // it ran out of time.
    confirmed_ = frontier_;
    if (dirty_ < frontier_) dirty_ = -1;
    return done;
}

bool TokenHighlighter::advance(int64_t upTo, Clock::Duration budget) {
    Clock::Duration start = clock_.now();
    int64_t lines = 0;
    int64_t bytes = 0;
    bool outOfTime = false;
    // Tokenizing line i yields the state of line i + 1, hence the start at frontier_ - 1 and the
    // exclusive end upTo. The outer loop resumes after a jump, with `next` looked up afresh in the
    // ascending restart lines.
    while (upTo >= frontier_) {
        auto next = std::lower_bound(restarts_.begin(), restarts_.end(), frontier_);
        eachLine(text_.Text(), frontier_ - 1, upTo, kMaxLineBytes, lines_,
                 [&](int64_t i, std::string_view line, int64_t length) {
                     ++lines;
                     // The check comes before the line is tokenized and cannot fire on the first
                     // line, so even a zero budget makes progress.
                     if (lines % kClockLines == 0 || bytes >= kClockBytes) {
                         if (clock_.now() - start > budget) {
                             outOfTime = true;
                             return false;
                         }
                         bytes = 0;
                     }
                     auto at = static_cast<size_t>(i);
                     uint64_t state = states_[at];
                     if (length <= kMaxLineBytes) {
                         scratch_.clear();
                         state = t_.Tokenize(line, state, scratch_);
                         bytes += length;
                     }
                     if (next != restarts_.end() && *next == i + 1) {
                         state = 0;
                         ++next;
                     }
                     if (at + 1 < states_.size()) {
                         // An equal state proves nothing while edited lines or placeholder zeros
                         // lie ahead, so line i + 1 must be past dirty_. After that the text is
                         // unchanged, and the stored states up to confirmed_ follow from this one.
                         if (state == states_[at + 1] && dirty_ < i + 1 && confirmed_ > i + 2) {
                             frontier_ = confirmed_;
                             return false;
                         }
                         states_[at + 1] = state;
                     } else {
                         states_.push_back(state);
                     }
                     frontier_ = i + 2;
                     return true;
                 });
        if (outOfTime) return false;
    }
    return true;
}

bool TokenHighlighter::Tokens(int64_t line, std::string_view text, std::vector<Token>& buf) {
    uint64_t state = 0;
    bool exact = false;
    if (line >= 0 && line < static_cast<int64_t>(states_.size())) {
        state = states_[static_cast<size_t>(line)];
        exact = line < frontier_;
    }
    // An overlong line gets no tokens, yet the result still tells whether its start state is
    // exact.
    if (static_cast<int64_t>(text.size()) > kMaxLineBytes) return exact;
    t_.Tokenize(text, state, buf);
    return exact;
}

std::shared_ptr<Highlighter> newHighlighter(const Language& language, const Snapshot& text,
                                            std::function<void()> wake, const Clock& clock) {
    if (language.Highlighter) return language.Highlighter(text, std::move(wake));
    // The result keeps a reference to the tokenizer, which must therefore outlive it. `wake` is
    // dropped on this path.
    if (!language.Tokenizer) return nullptr;
    return std::make_shared<TokenHighlighter>(*language.Tokenizer, text, clock);
}

}  // namespace tolva::editor
