#pragma once

#include <string>
#include <string_view>

#include "app/services/project/ignore.h"
#include "base/error.h"

// The file-system side of renaming, moving, copying and creating project
// items. Paths are absolute with "/" the only separator ("\" is a byte of a
// name). None of these ever overwrites an item; errors read
// "<operation> <path>: <cause>". Any thread.
namespace tolva::app::project {

// `path`, which lies under `from` (`isUnder`, ignore.h), moved to lie under
// `to` the same way.
std::string movedPath(std::string_view path, std::string_view from, std::string_view to);

// Refuses a name typed for a rename that would move the item: one holding
// "/" or NUL, or "." or "..", fails with "invalid argument".
Result<void> checkNewName(std::string_view name);

// Renames `from` to `to` unless another item is at `to` ("rename <to>: file
// already exists"); the same file under another spelling (a hard link, a
// case-only rename on a case-blind volume) passes. The rename itself never
// replaces what appears at `to` after the check (RENAME_NOREPLACE, plain
// rename only where the file system refuses the flag).
Result<void> renameNew(const std::string& from, const std::string& to);

// Whether `dragged` may be dropped into the folder `target`: not where it
// already is, not onto itself, not into a folder inside it.
bool canDrop(std::string_view dragged, std::string_view target);

// The first free "stem N.ext" beside `path` for N = 2, 3, …; the extension
// starts at the last "." unless that is the name's first byte, so ".env"
// becomes ".env 2" and "archive.tar.gz" "archive.tar 2.gz".
std::string keepBoth(const std::string& path);

// Copies the file or folder `from` to the new name `to`, never replacing
// anything: files and folders are created exclusively with the source's
// permission bits, a symbolic link inside a folder stops the copy, and the
// first error stops it with what was copied left in place.
Result<void> copyNew(const std::string& from, const std::string& to);

// Where the name typed into the tree's creation field creates an item in
// `dir`: empty for a blank name; "create <name>: invalid argument" for an
// absolute one and "create <name>: permission denied" for one leaving `dir`.
Result<std::string> projResolveCreate(std::string_view dir, std::string_view name);

// Creates the empty file (0644) or folder (0755) `target` inside `dir`,
// making its missing parent folders (0755). Every step is resolved inside
// `dir` (openat2 with RESOLVE_BENEATH, else component by component without
// following links), so no link can lead it outside; an existing item fails.
Result<void> createNew(const std::string& dir, const std::string& target, bool isFolder);

}  // namespace tolva::app::project
