#pragma once

#include <string>
#include <variant>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "platform/sys/read_file.h"

// Reading a document's file again in an encoding the user picks.
namespace tolva::app {

// What reopening needs to know of the document.
struct ReopenSubject {
    bool textDocument = false;
    std::string path;  // empty when untitled
    bool dirty = false;
};

// The file fits the encoding: the document takes the text (with `Reset`,
// one caret at 0), the ending (`cr` for "\r", every break), the encoding,
// a new saved state and the stamp.
struct Reopened {
    SplitText text;
    const FileEncoding* encoding = nullptr;
    platform::sys::FileStamp stamp;
};
// Nothing changes; the status line shows this error notice.
struct ReopenNotice {
    std::string text;
};
// Nothing changes; an error dialog shows this, from its own task.
struct ReopenDialog {
    std::string title;
    std::string detail;
};
using ReopenOutcome = std::variant<std::monostate, Reopened, ReopenNotice, ReopenDialog>;

// Reads the file of a clean text document with a path and decodes it with
// `encoding` alone (its own mark stripped, also read when the file lacks it;
// no detection). A dirty document is told to save first; a document of
// another kind or an untitled one is left alone (monostate).
ReopenOutcome reopenWith(const ReopenSubject& doc, const FileEncoding& encoding, const Messages& m);

}  // namespace tolva::app
