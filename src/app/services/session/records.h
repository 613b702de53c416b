#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/workspace/recent_list.h"
#include "base/error.h"
#include "editor/document/changelog.h"
#include "platform/ui/geometry.h"

// The records of the session file and their JSON form. Plain values: any
// thread may encode or decode them.
namespace tolva::app::session {

// The recent lists, most recent first: the model's own record.
using RecentList = app::RecentList;

// One tab.
struct SessionDoc {
    // Empty for an untitled document.
    std::string path;
    // The unsaved text with "\n" breaks: `text` when it is valid UTF-8, else
    // its bytes in `raw`; at most one is set. A capture keeps `snapshot`
    // instead, turned into one of them by the writer.
    std::optional<std::string> text;
    std::optional<std::string> raw;
    std::optional<editor::Snapshot> snapshot;
    // The language's name, or the plain-text message of the moment.
    std::string syntax;
    // [anchor, head] byte offsets.
    std::vector<std::pair<int64_t, int64_t>> sels;
    // 0: none of the document's own.
    int tabSize = 0;
    std::optional<bool> translateTabsToSpaces;
    // "windows", "unix" or "cr"; written only beside an unsaved text.
    std::string lineEnding;
    // An encoding's name; empty for none.
    std::string encoding;

    // Whether the tab carries unsaved text in any form.
    bool unsaved() const { return text || raw || snapshot; }
};

struct SessionGroup {
    // Index among `docs`; -1 for none. May be out of range when read.
    int active = -1;
    std::vector<SessionDoc> docs;
};

// Raw JSON texts by key.
using RawMeta = std::map<std::string, std::string>;

struct SessionWindow {
    std::string layout;
    std::vector<float> cols;
    std::vector<float> rows;
    int focus = 0;
    std::vector<SessionGroup> groups;
    std::vector<std::string> folders;
    std::string project;
    // Absent (not merely empty) tells a file written before they were kept.
    std::optional<RawMeta> projectMeta;
    std::optional<std::map<std::string, RawMeta>> folderMeta;
    // Whole numbers; zeros without a native window.
    platform::ui::Rect bounds;
    std::string sideBar;
};

struct Session {
    std::vector<SessionWindow> windows;
    RecentList recent;
};

// A decoded file: the session and the older single-window form's keys at
// the top level beside it.
struct SessionFile {
    Session session;
    SessionWindow top;
};

// The file's bytes: compact JSON and a newline. Unsaved texts must already
// be in `text` or `raw` (a snapshot is not written). Strings that are not
// UTF-8 (paths) have their bad bytes replaced; `raw` keeps unsaved bytes.
std::string encodeSession(const Session& s);

// Decodes a file: each key matches its field exactly, else ignoring letter
// case; unknown keys are ignored; a repeated key takes its last value; null
// counts as absent. Fails on malformed JSON, a value of the wrong type, a
// whole number out of range, bad base64 in `raw` or nesting deeper than
// kMaxDepth.
Result<SessionFile> decodeSession(std::string_view bytes);

// The deepest nesting of arrays and objects a file may have.
inline constexpr int kMaxDepth = 256;

}  // namespace tolva::app::session
