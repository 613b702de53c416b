#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform::ui::widgets {

// The editing model of a one-line text field: the text, a caret and an
// anchor (byte offsets on character boundaries; the selection lies between
// them), word and character motion, undo of its own edits and the input
// method's marked text. Line breaks never enter the text.
class TextEdit {
public:
    const std::string& text() const { return text_; }
    // Takes a text set from outside: the caret and anchor are clamped to it
    // and the undo history is dropped, as it no longer matches.
    void setText(std::string_view s);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string_view selectedText() const;

    // Byte offsets, moved back to the start of the character they fall in.
    void select(std::size_t anchor, std::size_t caret);
    // Character offsets, clamped to the text.
    void selectChars(std::int64_t from, std::int64_t to);
    void selectAll() { select(0, text_.size()); }
    // The word around a byte offset (a run of word characters, or of other
    // non-space characters, or of spaces).
    void selectWordAt(std::size_t at);

    // Motion; with `extend` the anchor stays.
    void moveChar(int direction, bool extend);
    void moveWord(int direction, bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);

    // Replaces the selection; line breaks become spaces. False when nothing
    // changed.
    bool insert(std::string_view s);
    // Deletes the selection, else the character (or word) before or after
    // the caret.
    bool deleteBackward(bool word);
    bool deleteForward(bool word);
    bool undo();
    bool redo();

    // The input method's uncommitted text, shown at the caret, and its cursor
    // in UTF-16 units. Starting a composition deletes the selection. An empty
    // text ends it.
    void setComposition(std::string_view marked, std::int64_t cursor16);
    bool composing() const { return !marked_.empty(); }
    const std::string& marked() const { return marked_; }
    // The caret inside the marked text, in bytes of it.
    std::size_t markedCaret() const { return markedCaret_; }
    // The text as shown: the marked text inserted at the caret.
    std::string shown() const;

    // Byte offset of the character boundary `count` characters from `at`
    // (negative: backwards), clamped to the text.
    std::size_t charStep(std::size_t at, int count) const;

private:
    struct Snapshot {
        std::string text;
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    enum class Merge : std::uint8_t { None, Typing, Deleting };

    void record(Merge merge);
    void replace(std::size_t from, std::size_t to, std::string_view s);
    std::size_t wordLeft(std::size_t at) const;
    std::size_t wordRight(std::size_t at) const;

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    Merge lastMerge_ = Merge::None;
    std::string marked_;
    std::size_t markedCaret_ = 0;
};

}  // namespace tolva::platform::ui::widgets
