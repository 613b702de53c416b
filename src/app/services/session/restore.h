#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/files/encodings.h"
#include "app/model/files/indentation.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/stamp.h"
#include "app/services/opening/read_open.h"
#include "app/services/session/records.h"

// Bringing one session tab back: its file read and decoded off the UI
// thread, then the document built on it.
namespace tolva::app::session {

// One tab prepared for building.
struct RestoredFile {
    // As read, with `raw` turned into `text`.
    SessionDoc sd;
    // The unsaved text came from `raw`.
    bool fromRaw = false;
    DocKind kind = DocKind::text;
    // The decoded disk text; empty for image and binary files.
    std::string disk;
    // Instead of `disk`: a large UTF-8 file read straight into its tree, as
    // opening reads it.
    std::optional<FoldedFile> folded;
    const FileEncoding* enc = nullptr;
    // Zero when not taken.
    Stamp stamp;
    // False: the tab is dropped.
    bool ok = true;
    // The indentation its text suggests, when one was asked for.
    std::optional<IndentChoice> guess;
};

// The indentation the document built from `f` suggests: `guessIndent` over
// the text its buffer will hold (unsaved text, else the disk text, every
// break one "\n"). Any thread.
IndentChoice guessRestoredIndent(const RestoredFile& f);

// Reads and decodes the tab's file: in its remembered encoding (named
// ignoring case) when it has one, as UTF-8 under unsaved bytes, else by
// detection with `fallback`; from `largeTextSize` on, one without unsaved
// text is folded in ranges while it is UTF-8 as remembered. A missing image stays an image; a file
// that cannot be read drops the tab unless it has unsaved text, which then lies over an empty disk
// text. Touches no model: any thread.
RestoredFile prepareRestoreDoc(const std::string& fallback, SessionDoc sd,
                               const std::function<DocKind(const std::string&)>& fileKind);

// The tab's document on the UI thread; none for a dropped tab. Unsaved text
// replaces the disk text as one undoable edit (the tab shows modified); the
// line ending, language (by `syntax`, else the path's), indentation,
// encoding and clamped selections follow the record.
std::shared_ptr<Doc> buildRestoredDoc(RestoredFile f);

// The language named `name` in the syntax table (the plain-text message of
// the first use's language stands for plain text): found and its language.
struct SyntaxLookup {
    bool found = false;
    const editor::Language* language = nullptr;
};
SyntaxLookup syntaxNamed(const std::string& name);

}  // namespace tolva::app::session
