#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/invalidator.h"

namespace tolva::editor {

class Editor;

// What the last copy in any editor of the process put on the system
// clipboard, piece by piece, so that pasting it back restores its shape.
// Its zero value means nothing was copied.
struct ClipboardRecord {
    std::string text;                 // as written to the system clipboard
    std::vector<std::string> pieces;  // one per selection, in selection order
    std::vector<bool> lines;          // per piece: a whole line, ending in "\n"
};

// The host inspects this layout and resets the record to release memory:
// exactly these three fields, in this order.
static_assert(std::is_standard_layout_v<ClipboardRecord>);
static_assert(std::is_same_v<decltype(ClipboardRecord::text), std::string>);
static_assert(std::is_same_v<decltype(ClipboardRecord::pieces), std::vector<std::string>>);
static_assert(std::is_same_v<decltype(ClipboardRecord::lines), std::vector<bool>>);
static_assert(offsetof(ClipboardRecord, text) == 0);
static_assert(offsetof(ClipboardRecord, pieces) == sizeof(std::string));
static_assert(offsetof(ClipboardRecord, lines) ==
              sizeof(std::string) + sizeof(std::vector<std::string>));
static_assert(sizeof(ClipboardRecord) ==
              sizeof(std::string) + sizeof(std::vector<std::string>) + sizeof(std::vector<bool>));

// The process-wide record; UI thread only.
ClipboardRecord& clipboard();
// Back to the zero value.
void resetClipboard();

// The services of the window that shows an editor.
struct UiServices {
    // The window's clipboard (`Context::clipboard()`: the desktop's in a
    // native window, where widgets copy and paste too); none when the editor
    // has no window.
    platform::ui::Clipboard* clipboard = nullptr;
    // The window's rebuild and repaint requests (`Context::invalidator()`),
    // for asking a frame from outside the build; a default one asks nothing.
    platform::ui::Invalidator invalidator;

    void writeClipboard(std::string_view text) const;
    // Empty when there is no text or no window.
    std::string readClipboard() const;
};

// Copies every selection (a caret copies its whole line) to the record and
// the system clipboard; a cut also deletes what it copied, unless the editor
// is read-only.
void copy(Editor& e, bool cut);

// Inserts a text at every selection: the record's pieces when the text is
// the last copy, else the text whole or, with `distribute`, one line per
// selection when the counts agree.
void paste(Editor& e, std::string_view text, bool distribute);

}  // namespace tolva::editor
