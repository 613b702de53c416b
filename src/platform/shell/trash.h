#pragma once

#include <filesystem>

#include "base/error.h"
#include "platform/sys/paths.h"

namespace tolva::platform::shell {

// The home trash of the freedesktop layout: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash.
Result<std::filesystem::path> homeTrash(const sys::EnvLookup& env = sys::processEnvironment());

// Moves a file, folder or link into the trash and writes its `.trashinfo`
// record (original path, deletion time). The home trash takes files on its
// own file system; others go to `.Trash-<uid>` at the top of theirs. A name
// already in the trash gets a number added. Returns the trashed location.
Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path,
                                          const sys::EnvLookup& env = sys::processEnvironment());

namespace detail {
// Percent-encodes a path for the `Path=` line, keeping "/" and unreserved
// characters.
std::string escapeTrashPath(const std::string& path);
}  // namespace detail

}  // namespace tolva::platform::shell
