#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace tolva::editor {

// A range of the text in UTF-16 code units, as the platform's input method
// counts; either end may come first.
struct TextRange {
    int64_t Start = 0;
    int64_t End = 0;

    bool operator==(const TextRange&) const = default;
};

// The editor as the input method's text client: the method reads the text
// around the caret, shows uncommitted ("marked") text at every caret as one
// undo step, commits it and places its candidate window. Positions are UTF-16
// units of the document; each operation first catches up with the buffer.
class InputClient {
public:
    explicit InputClient(Editor& e) : e_(e) {}

    struct TextAt {
        std::string text;
        TextRange range;  // the range actually covered
    };
    struct SelectionAt {
        TextRange range;
        bool backwards = false;  // the head lies before the anchor
    };
    struct MarkedAt {
        TextRange range;
        bool present = false;
    };
    struct BoundsAt {
        TextRange range;
        bool present = false;
        platform::ui::Rect rect;  // in the editor's box
    };

    TextAt TextForRange(TextRange r);
    // The primary selection.
    SelectionAt Selection();
    // The marked copy at the primary cursor.
    MarkedAt MarkedRange() const;
    // Commits text over the range, else over the marked text or the
    // selections. Outside a composition, at the selection, the host's input
    // hook is offered it as typed text first.
    void ReplaceText(std::optional<TextRange> r, std::string_view text);
    // Shows marked text over the range, else over the marked text or the
    // selections, each caret at `inside` within its copy; empty text ends the
    // composition, leaving no undo step when the text is back as it was.
    void SetMarkedText(std::optional<TextRange> r, std::string_view text, TextRange inside);
    // Keeps the marked text as ordinary text.
    void UnmarkText();
    // Ends the composition and selects the range.
    void SetTextSelection(TextRange r);
    // The caret box at the range's start, as wide as the range on its row;
    // not present when that caret is out of view.
    BoundsAt BoundsForRange(TextRange r);
    // The unit offset nearest to a point of the editor's box.
    int64_t IndexForPoint(platform::ui::Point p);

private:
    Editor& e_;
};

// The steps behind ReplaceText and SetMarkedText, for callers already
// running inside the editor's `retry`. Without a range and outside a
// composition, replaceTextInRetry types the text.
void replaceTextInRetry(Editor& e, std::optional<TextRange> r, std::string_view text);
void setMarkedTextInRetry(Editor& e, std::optional<TextRange> r, std::string_view text,
                          TextRange inside);

// A composition event of the platform: its text becomes the marked text at
// the selections. Not consumed when read-only or with the input method off
// (which also drops the marked state).
bool compose(Editor& e, const platform::ui::Composition& c);

}  // namespace tolva::editor
