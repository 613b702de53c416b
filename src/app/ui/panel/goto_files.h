#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/fuzzy/fuzzy.h"
#include "app/services/project/project.h"

// The go-to entries: the project's files (cached with the project) and one
// open go-to panel's list of them behind the window's recently used
// documents; their scorer and the pieces of a go-to query. UI thread but the
// pure functions.
namespace tolva::app::panel {

using project::GotoFile;

// The base name of `path`: after the last "/", trailing ones ignored ("\"
// is a name byte here); "/" for a path of slashes only, "." for an empty one.
std::string_view fastBase(std::string_view path);

// An entry for `path` with `label` and `detail` and their masks.
GotoFile gotoFileOf(std::string path, std::string label, std::string detail);

// The project's entries, one per indexed path in index order, rebuilt only
// when the index (generation, length, identity) or the folders changed.
const std::vector<GotoFile>& cachedGotoFiles(project::Project& p);

// The entry scorer for rankTopPruned: a label match scores its score +
// 1,000,000, above every detail-only match; entries whose class mask lacks a
// bit of the query's, or whose bound cannot beat `threshold`, are skipped.
fuzzy::Score scoreGotoFile(const fuzzy::FuzzyQuery& q, const GotoFile& e, int64_t threshold);

// The entries of one open go-to panel: the window's recently used documents,
// most recent first, then every project entry not among them, in index
// order. Rebuilt only when the project's index changes; `rev` counts the
// rebuilds.
struct GotoCache {
    bool valid = false;
    int rev = 0;
    uint64_t gen = 0;
    size_t filesLen = 0;
    const void* filesPtr = nullptr;
    std::vector<GotoFile> entries;

    const std::vector<GotoFile>& list(App& a);
};

// The window's project record; none without a project host.
project::Project* projectOf(App& a);

// A decimal number of ASCII digits only that fits in 64 bits.
std::optional<int64_t> parseGotoInt(std::string_view text);

// A location at the end of a go-to query: "file:line" or "file:line:col".
struct GotoLoc {
    std::string_view file;  // the whole query when there is no location
    int64_t line = 0;
    int64_t col = 0;
    bool ok = false;  // a location was found
};
GotoLoc parseGotoLoc(std::string_view query);

// Puts one caret at 1-based `line` (clamped to the text) and 1-based rune
// `col` (0 and 1: the line start; clamped to the line's end). A line below 1
// does nothing.
void goToLine(Doc& d, int64_t line, int64_t col);

}  // namespace tolva::app::panel
