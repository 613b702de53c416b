#pragma once

#include <cstdint>
#include <string_view>

#include "app/services/commands/json_layout.h"
#include "base/function_ref.h"
#include "editor/state.h"

// The JSON format and minify commands on a document's editor state. UI
// thread.
namespace tolva::app {

// The error notice a command shows.
using ErrorNotice = FunctionRef<void(std::string_view)>;

// Formats (indenting by `indentUnit`, later lines starting with the
// indentation of the line the JSON starts on) or minifies the JSON of every
// non-empty selection, or of the whole document without one; each span
// loses its white space at both ends first. All spans change in one edit and
// the results are selected (not when the document was the span). The first
// span that fails changes nothing at all and is reported by `jsonError`.
void formatJSON(editor::State& st, bool minify, ErrorNotice notify,
                size_t maxBytes = kMaxJsonOutput);

// Reports `fault` of the JSON `text` that starts at offset `start` of the
// document: an invalid character puts the caret on it, a premature end at
// the end of the text; both give their notice. Output too large gives its
// notice and leaves the selections alone.
void jsonError(editor::State& st, int64_t start, std::string_view text, const JsonFault& fault,
               ErrorNotice notify);

}  // namespace tolva::app
