#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tolva::diff::detail {

struct GitNames {
    std::string oldName, newName;
};

// The two names of the rest of a "diff --git " line.
std::optional<GitNames> gitNames(std::string_view rest);

// A double-quoted name unquoted; any other text as it is.
std::string unquoteName(std::string_view text);

// The name of the rest of a "---" or "+++" line, without `prefix`.
std::string patchName(std::string_view rest, std::string_view prefix);

struct HunkHeader {
    int64_t oldStart = 0, oldLines = 0, newStart = 0, newLines = 0;
    std::string section;
};
Result<HunkHeader> parseHunkHeader(std::string_view line);

// git's quoting of a name with its prefix: as it is when every byte is
// printable ASCII but a quote or backslash, else C-quoted byte by byte.
std::string patchNameText(std::string_view prefix, std::string_view name);

// A name on a "---"/"+++" line: "/dev/null" for none; a tab follows an
// unquoted name with a space so that readers keep the spaces.
std::string patchSide(std::string_view name, std::string_view prefix);

}  // namespace tolva::diff::detail
