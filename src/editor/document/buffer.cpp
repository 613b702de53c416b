/*
 * Keeps a document's text with its breaks folded, and beside it one ending code per break, both
 * under one mutex. Readers copy the text under the lock and work on the copy after it is released.
 * Set and Edit hold the lock through editEnds, while Reset replaces text, saved state and history
 * directly. Text and codes must be in place before record(), which raises the version and logs the
 * current text with it.
 */
#include "editor/document/buffer.h"

#include <algorithm>

#include "base/assert.h"

namespace tolva::editor {

namespace {

// `s` cut to [from, to) in place: a reload's text is never held twice.
std::string cut(std::string s, int64_t from, int64_t to) {
    // The tail goes first, since erasing the head would shift `to`: abcdef cut to [2, 4) becomes
    // abcd, then cd.
    s.erase(std::size_t(to));
    s.erase(0, std::size_t(from));
    return s;
}

// The edit that turns `old` into `now` over only the whole lines that differ,
// so that carets, folds and marks outside them stay; breaks are compared
// folded, and the edit carries `now`'s own endings of those lines.
editor::Edit differingLines(const rope::Text& old, std::string now) {
    // Without a CR the text is already in folded form, so the change's offsets fit `now` as they
    // are.
    if (now.find('\r') == std::string::npos) {
        std::optional<AppliedChange> c = reloadChange(old, now);
        if (!c) return {};
        return {c->oldStart, c->oldEnd, cut(std::move(now), c->newStart, c->newEnd)};
    }
    const FoldedText folded = readEnds(now);
    std::optional<AppliedChange> c = reloadChange(old, folded.text);
    // Texts that differ only in their endings are equal once folded, so they give an empty edit as
    // well.
    if (!c) return {};
    // A line start in the folded text lies one byte further in `now` for
    // every CRLF break before it.
    auto raw = [&](int64_t at, int64_t line) {
        const auto before =
            folded.codes.begin() + std::min<std::ptrdiff_t>(line, std::ssize(folded.codes));
        return at + std::count(folded.codes.begin(), before, kCRLF);
    };
    // Moving `now` in the same call is harmless to raw(), which reads only the folded codes.
    return {c->oldStart, c->oldEnd,
            cut(std::move(now), raw(c->newStart, c->newLine), raw(c->newEnd, c->newEndLine))};
}

}  // namespace

Buffer::Buffer(std::string s, const Clock& clock) : clock_(clock) {
    EndedText e = newLineEnds(std::move(s));
    text_ = rope::Text(rope::Build(e.text));
    saved_ = text_;
    ends_ = std::move(e.ends);
    savedEnds_ = ends_;
}

Buffer::Buffer(rope::Text text, LineEnds ends, const Clock& clock)
    : clock_(clock),
      text_(std::move(text)),
      saved_(text_),
      ends_(std::move(ends)),
      savedEnds_(ends_) {}

std::shared_ptr<Buffer> NewBuffer(std::string s, const Clock& clock) {
    return std::make_shared<Buffer>(std::move(s), clock);
}

std::shared_ptr<Buffer> NewBuffer(rope::Text text, LineEnds ends, const Clock& clock) {
    return std::make_shared<Buffer>(std::move(text), std::move(ends), clock);
}

std::pair<rope::Text, uint64_t> Buffer::textAndVersion() {
    std::lock_guard lock(mu_);
    return {text_, version_};
}

std::string Buffer::String() {
    return textAndVersion().first.String();
}

WriteResult Buffer::WriteTo(ByteSink& sink) {
    rope::Text text;
    LineEnds ends;
    {
        // Both are copied under one lock, so the codes belong to the text, and an edit made during
        // the write changes neither copy.
        std::lock_guard lock(mu_);
        text = text_;
        ends = ends_;
    }
    return writeText(text, ends, sink);
}

int64_t Buffer::Len() {
    return textAndVersion().first.Len();
}

int64_t Buffer::LineCount() {
    return textAndVersion().first.LineCount();
}

std::string Buffer::Line(int64_t line) {
    return textAndVersion().first.Line(line);
}

std::string Buffer::Slice(int64_t start, int64_t end) {
    return textAndVersion().first.Slice(start, end);
}

Pos Buffer::Pos(int64_t offset) {
    return posOf(textAndVersion().first, offset);
}

int64_t Buffer::Offset(editor::Pos p) {
    return offsetOf(textAndVersion().first, p);
}

uint64_t Buffer::Version() {
    return textAndVersion().second;
}

uint64_t Buffer::setCount() {
    std::lock_guard lock(mu_);
    return sets_;
}

const Language* Buffer::Language() {
    std::lock_guard lock(mu_);
    return language_;
}

// Locals are destroyed in reverse order, so `dropped`, declared before the lock, lets go of the
// old state after the mutex is released.
void Buffer::SetLanguage(const editor::Language* language) {
    std::shared_ptr<SyntaxState> dropped;  // outlives the lock: no highlighter ends under it
    std::lock_guard lock(mu_);
    language_ = language;
    dropped = std::move(syntax_);
}

std::string_view Buffer::LineEnding() {
    std::lock_guard lock(mu_);
    return ends_.dominant();
}

bool Buffer::MixedLineEndings() {
    std::lock_guard lock(mu_);
    return ends_.mixed();
}

void Buffer::SetLineEnding(std::string_view ending) {
    char code = ending == "\r" ? kCR : ending == "\r\n" ? kCRLF : kLF;
    std::lock_guard lock(mu_);
    ends_ = ends_.convert(code);
    // Stored steps carry codes for the breaks they re-insert; left alone, an undo would bring back
    // breaks with the earlier ending.
    for (auto* steps : {&undo_, &redo_}) {
        for (Transaction& t : *steps) {
            for (auto& batch : t.ends) {
                for (std::string& codes : batch)
                    std::fill(codes.begin(), codes.end(), code);
            }
        }
    }
}

bool Buffer::Modified() {
    std::lock_guard lock(mu_);
    // The codes count as well as the text, so converting the endings alone can make the buffer
    // modified.
    return !(sameText(text_, saved_) && sameText(ends_.codes, savedEnds_.codes));
}

void Buffer::MarkSaved() {
    std::lock_guard lock(mu_);
    saved_ = text_;
    savedEnds_ = ends_;
}

void Buffer::Reset(std::string s) {
    EndedText e = newLineEnds(std::move(s));
    rope::Text text(rope::Build(e.text));
    std::lock_guard lock(mu_);
    // Must run while text_ still holds the old text, which the change is measured against.
    std::optional<AppliedChange> reload = reloadChange(text_, e.text);
    if (reload && text_.Len() == 0) reload->loaded = true;
    text_ = text;
    saved_ = std::move(text);
    ends_ = e.ends;
    savedEnds_ = std::move(e.ends);
    undo_.clear();
    redo_.clear();
    // The step it referred to has just been cleared, so a Transact still running has no last step
    // to join.
    openTx_ = false;
    ++sets_;
    // Recorded even when the text is the same, with an empty change list, so the version rises on
    // every reset.
    record(reload ? std::vector<AppliedChange>{*reload} : std::vector<AppliedChange>{});
}

void Buffer::Set(std::string s) {
    Locked l(*this);
    ++sets_;
    // Computed under the same lock as the edit below, so its offsets fit the text they are applied
    // to.
    editor::Edit changed = differingLines(text_, std::move(s));
    editEnds(l, {&changed, 1}, {}, EditKind::none, nullptr, {});
}

void Buffer::Edit(std::span<const editor::Edit> batch) {
    Locked l(*this);
    editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

void Buffer::Transact(FunctionRef<void()> f) {
    {
        std::lock_guard lock(mu_);
        // A count rather than a flag, so groups can nest. The lock is released before f runs,
        // because the edits f makes take the same mutex, which is not re-entrant.
        ++open_;
    }
    // Closes the group also when f throws.
    struct Close {
        Buffer& b;
        ~Close() {
            std::lock_guard lock(b.mu_);
            // Only the outermost group closes the step: with two nested calls the count goes 2, 1,
            // 0, and the inner end leaves openTx_ alone.
            if (--b.open_ == 0) b.openTx_ = false;
        }
    } close{*this};
    f();
}

// Takes over a computed batch; the caller holds the lock. Text and codes change together, so a
// text of two lines must come with exactly one code.
void Buffer::store(Replaced&& r, bool withText) {
    text_ = std::move(r.text);
    ends_ = std::move(r.ends);
    // One code per break; the full check walks the text, so tests run it.
    TOLVA_ASSERT(ends_.breaks() == text_.LineCount() - 1);
    record(std::move(r.changes), withText);
}

}  // namespace tolva::editor
