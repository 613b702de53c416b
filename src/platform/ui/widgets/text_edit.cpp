/*
 * Implements the editing of a one-line text as operations on byte offsets. Motions compute a
 * target and go through select, which keeps caret and anchor on character boundaries. Edits call
 * record before replace, so the undo stack holds the state from before the change. Marked text
 * stays outside the text and the undo history, and shown merges it in for display only.
 */
#include "platform/ui/widgets/text_edit.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/ui/event.h"
#include "platform/ui/words.h"

namespace tolva::platform::ui::widgets {
namespace {

// Counts snapshots, each with a full copy of the text; beyond it the oldest is dropped.
constexpr std::size_t kUndoLimit = 200;

std::string oneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        // Skips the first half of a "\r\n" pair so that it becomes one space: "a\r\nb" turns into
        // "a b".
        if (ch == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out.push_back(ch == '\n' || ch == '\r' ? ' ' : ch);
    }
    return out;
}

}  // namespace

void TextEdit::setText(std::string_view s) {
    // Setting the same text again keeps the caret, the undo history and any composition, so a
    // caller can pass its value repeatedly.
    if (s == text_) return;
    text_ = oneLine(s);
    // The caret goes to the end of the new text, with nothing selected.
    caret_ = anchor_ = text_.size();
    undo_.clear();
    redo_.clear();
    lastMerge_ = Merge::None;
    marked_.clear();
    markedCaret_ = 0;
}

std::string_view TextEdit::selectedText() const {
    return std::string_view(text_).substr(selectionStart(), selectionEnd() - selectionStart());
}

// Steps one decoded character at a time, since characters differ in byte length: in "aé", one step
// back from 3 gives 1.
std::size_t TextEdit::charStep(std::size_t at, int count) const {
    at = std::min(at, text_.size());
    std::string_view s(text_);
    for (; count > 0 && at < s.size(); --count)
        at += std::size_t(utf8::decode(s.substr(at)).size);
    for (; count < 0 && at > 0; ++count)
        at -= std::size_t(utf8::decodeLast(s.substr(0, at)).size);
    return at;
}

void TextEdit::select(std::size_t anchor, std::size_t caret) {
    auto snap = [&](std::size_t at) {
        at = std::min(at, text_.size());
        while (at > 0 && at < text_.size() && !utf8::isRuneStart(std::uint8_t(text_[at])))
            --at;
        return at;
    };
    anchor_ = snap(anchor);
    caret_ = snap(caret);
    // Any caret motion ends the current run of typing or deleting, so the next edit gets its own
    // undo step.
    lastMerge_ = Merge::None;
}

void TextEdit::selectChars(std::int64_t from, std::int64_t to) {
    auto at = [&](std::int64_t chars) {
        // The cap keeps the count within int; charStep then stops at the end of the text.
        return chars <= 0 ? std::size_t(0)
                          : charStep(0, int(std::min<std::int64_t>(chars, 1 << 30)));
    };
    select(at(from), at(to));
}

void TextEdit::selectWordAt(std::size_t at) {
    if (text_.empty()) return;
    ByteRange word = wordAround(text_, std::min(at, text_.size()));
    select(word.from, word.to);
}

// Skips spaces to the left, then the run of one character class before them. In "foo bar", offset
// 7 leads to 4, and 4 leads to 0.
std::size_t TextEdit::wordLeft(std::size_t at) const {
    std::string_view s(text_);
    while (at > 0 && charClassOf(utf8::decodeLast(s.substr(0, at)).rune) == CharClass::Space)
        at -= std::size_t(utf8::decodeLast(s.substr(0, at)).size);
    if (at == 0) return 0;
    CharClass c = charClassOf(utf8::decodeLast(s.substr(0, at)).rune);
    while (at > 0) {
        auto d = utf8::decodeLast(s.substr(0, at));
        if (charClassOf(d.rune) != c) break;
        at -= std::size_t(d.size);
    }
    return at;
}

// Mirrors wordLeft and so stops at the end of a word, not at the start of the next: in "foo bar",
// 0 leads to 3, and 3 to 7.
std::size_t TextEdit::wordRight(std::size_t at) const {
    std::string_view s(text_);
    while (at < s.size() && charClassOf(utf8::decode(s.substr(at)).rune) == CharClass::Space)
        at += std::size_t(utf8::decode(s.substr(at)).size);
    if (at == s.size()) return at;
    CharClass c = charClassOf(utf8::decode(s.substr(at)).rune);
    while (at < s.size()) {
        auto d = utf8::decode(s.substr(at));
        if (charClassOf(d.rune) != c) break;
        at += std::size_t(d.size);
    }
    return at;
}

void TextEdit::moveChar(int direction, bool extend) {
    std::size_t to;
    // A plain arrow key collapses the selection to its edge on that side without moving a further
    // character.
    if (hasSelection() && !extend)
        to = direction < 0 ? selectionStart() : selectionEnd();
    else
        to = charStep(caret_, direction < 0 ? -1 : 1);
    select(extend ? anchor_ : to, to);
}

void TextEdit::moveWord(int direction, bool extend) {
    std::size_t to = direction < 0 ? wordLeft(caret_) : wordRight(caret_);
    select(extend ? anchor_ : to, to);
}

void TextEdit::moveHome(bool extend) {
    select(extend ? anchor_ : 0, 0);
}

void TextEdit::moveEnd(bool extend) {
    select(extend ? anchor_ : text_.size(), text_.size());
}

// Must run before the text changes. A run of edits of the same kind keeps its first snapshot, so
// typing "abc" in one go is undone in one step. Redo is cleared even then, as it would no longer
// fit the text.
void TextEdit::record(Merge merge) {
    redo_.clear();
    if (merge != Merge::None && merge == lastMerge_ && !undo_.empty()) return;
    undo_.push_back({text_, caret_, anchor_});
    if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
    lastMerge_ = merge;
}

void TextEdit::replace(std::size_t from, std::size_t to, std::string_view s) {
    text_.replace(from, to - from, s);
    caret_ = anchor_ = from + s.size();
}

bool TextEdit::insert(std::string_view s) {
    std::string clean = oneLine(s);
    if (clean.empty() && !hasSelection()) return false;
    // Only a single character other than a space, typed without a selection, joins a run. A space,
    // a paste of several characters or a replaced selection is an undo step of its own and ends
    // the run.
    bool typing = !hasSelection() && utf8::count(clean).runes == 1 && clean != " ";
    record(typing ? Merge::Typing : Merge::None);
    replace(selectionStart(), selectionEnd(), clean);
    lastMerge_ = typing ? Merge::Typing : Merge::None;
    return true;
}

bool TextEdit::deleteBackward(bool word) {
    std::size_t from = selectionStart(), to = selectionEnd();
    if (from == to) from = word ? wordLeft(caret_) : charStep(caret_, -1);
    if (from == to) return false;
    // Evaluated before replace, which collapses the selection. Only deletions of single characters
    // merge.
    bool merge = !hasSelection() && !word;
    record(merge ? Merge::Deleting : Merge::None);
    replace(from, to, {});
    lastMerge_ = merge ? Merge::Deleting : Merge::None;
    return true;
}

bool TextEdit::deleteForward(bool word) {
    std::size_t from = selectionStart(), to = selectionEnd();
    if (from == to) to = word ? wordRight(caret_) : charStep(caret_, 1);
    if (from == to) return false;
    record(Merge::None);
    replace(from, to, {});
    return true;
}

bool TextEdit::undo() {
    if (undo_.empty()) return false;
    redo_.push_back({text_, caret_, anchor_});
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    text_ = std::move(s.text);
    caret_ = s.caret;
    anchor_ = s.anchor;
    // Without this, typing right after an undo could count as part of the old run and be left
    // without a snapshot.
    lastMerge_ = Merge::None;
    return true;
}

bool TextEdit::redo() {
    if (redo_.empty()) return false;
    undo_.push_back({text_, caret_, anchor_});
    Snapshot s = std::move(redo_.back());
    redo_.pop_back();
    text_ = std::move(s.text);
    caret_ = s.caret;
    anchor_ = s.anchor;
    lastMerge_ = Merge::None;
    return true;
}

void TextEdit::setComposition(std::string_view marked, std::int64_t cursor16) {
    // Runs only when a composition starts, while the old marked text is still empty, so later
    // updates do not delete again. The deletion is an ordinary edit that undo can reverse.
    if (!marked.empty() && marked_.empty() && hasSelection()) deleteBackward(false);
    marked_ = oneLine(marked);
    // The cursor arrives in UTF-16 units and is stored in bytes, kept within the marked text.
    std::int64_t at = utf16ByteOffset(marked_, cursor16);
    markedCaret_ = std::size_t(std::clamp<std::int64_t>(at, 0, std::int64_t(marked_.size())));
}

std::string TextEdit::shown() const {
    if (marked_.empty()) return text_;
    std::string s = text_;
    s.insert(caret_, marked_);
    return s;
}

}  // namespace tolva::platform::ui::widgets
