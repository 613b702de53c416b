#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "diff/hunk.h"

namespace tolva::diff {

// One hunk of a unified diff, its numbers as written: 1-based first lines and
// counts; for an empty side the start is the line after which lines go.
struct PatchHunk {
    int64_t OldStart = 0;
    int64_t OldLines = 0;
    int64_t NewStart = 0;
    int64_t NewLines = 0;
    std::string Section;  // text after the closing "@@", trimmed
    // Body lines with their first character: " ", "+", "-" or "\" (the line
    // before has no line break at the end of the file). A final "\r" is kept.
    std::vector<std::string> Lines;

    bool operator==(const PatchHunk&) const = default;
};

// One file of a patch. A name is empty when that side does not exist.
struct FilePatch {
    std::string OldName;
    std::string NewName;
    std::string OldMode;
    std::string NewMode;
    bool Binary = false;
    std::vector<PatchHunk> Hunks;

    // The old text with the hunks applied.
    Result<std::string> Apply(std::string_view text) const;

    // The patch as git diff text; empty when there is nothing to write.
    std::string Format() const;

    bool operator==(const FilePatch&) const = default;
};

struct ParsedPatch {
    std::vector<FilePatch> files;  // on an error, those read so far
    std::optional<Error> error;
};

// Reads git's diff output, extended headers included, or a plain unified diff.
ParsedPatch ParsePatch(std::string_view text);

// Appends one hunk per run of changed body lines; `a` and `b` are the old and
// new lines where the body begins.
void patchRuns(std::vector<Hunk>& hunks, int64_t a, int64_t b, std::span<const std::string> lines);

// A patch of just `hunk` of the file at `path`, for git's apply.
std::string hunkPatch(std::string_view path, const PatchHunk& hunk);

}  // namespace tolva::diff
