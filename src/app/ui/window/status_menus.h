#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "platform/ui/widgets/menu.h"

// The status bar's encoding, line-ending and indentation buttons of the
// shown document: their text, accessible label and menu. Every menu item
// runs a command by id, so the menus and the command table never disagree.
namespace tolva::app {

// Runs the command of an id in the window.
using RunCommand = std::function<void(const std::string& id)>;

struct StatusButton {
    std::string text;
    std::string label;
    platform::ui::widgets::MenuBuilder menu;
};

// The document's encoding (none: UTF-8) by its title; Reopen with Encoding
// and Save with Encoding list every row, Reopen enabled only when
// `canReopen` (a clean text document with a path).
StatusButton encodingButton(const Messages& m, const FileEncoding* encoding, bool canReopen,
                            RunCommand run);

// "CR", "CRLF" or "LF"; the menu ticks the row of the document's ending.
StatusButton lineEndingButton(const Messages& m, std::string_view ending, RunCommand run);

// "Spaces: n" or "Tab Size: n"; the menu toggles spaces, sets the widths 1
// to 8 (n ticked), guesses and converts.
StatusButton indentButton(const Messages& m, int64_t tabSize, bool spaces, RunCommand run);

}  // namespace tolva::app
