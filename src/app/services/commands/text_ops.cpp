/*
 * Connects the text command rows to the functions that do the work. Font sizes and JSON error
 * notices go through the window's other operation groups, so they need the window to be alive,
 * whereas the document commands use only the state of the document they are given.
 */
#include "app/services/commands/text_ops.h"

#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/json_commands.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/text_commands.h"

namespace tolva::app {

void TextCommands::setFontSize(float size) {
    if (auto a = window_.lock()) app::setFontSize(*opsOf(*a).settings, size);
}

void TextCommands::setTerminalFontSize(float size) {
    if (auto a = window_.lock()) app::setTerminalFontSize(*opsOf(*a).settings, size);
}

void TextCommands::caseSpans(Doc& d, editor::Command c, bool trim) {
    app::caseSpans(d.state, trim, [&] { d.state.Run(c); });
}

void TextCommands::swapCase(Doc& d) {
    // `caseSpans` first selects the word around each caret, which `app::swapCase` alone would
    // leave unchanged.
    app::caseSpans(d.state, false, [&] { app::swapCase(d.state); });
}

void TextCommands::deleteBlankLines(Doc& d, bool surplusOnly) {
    app::deleteBlankLines(d.state, surplusOnly);
}

void TextCommands::formatJSON(Doc& d, bool minify) {
    app::formatJSON(d.state, minify, [this](std::string_view text) {
        // The window is locked only when a failure is reported.
        if (auto a = window_.lock()) opsOf(*a).shell->notifyError(text);
    });
}

}  // namespace tolva::app
