#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

// Examining files and working with path texts. Paths are plain byte strings
// with "/" separators; nothing here opens a file.
namespace tolva::platform::sys {

// The file system's identity of a file: two names with the same identity are
// one file (hard links, links, other spellings on a case-blind volume).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Whether an examined name exists: `missing` only when the name or one of its
// folders does not exist; `failed` for every other error (permission, a loop).
enum class Presence : uint8_t { present, missing, failed };

// What examining a name found; the other fields are zero unless `present`.
struct FileInfo {
    Presence presence = Presence::failed;
    // Modification time in nanoseconds since the epoch.
    int64_t modNanos = 0;
    int64_t size = 0;
    FileIdentity identity;
    bool directory = false;
    bool link = false;
    // A plain file: not a folder, link, FIFO, socket or device.
    bool regular = false;
    // The permission bits with set-user, set-group and sticky (the low twelve).
    uint32_t permissions = 0;
    // The system's text of the failure; empty when present.
    std::string error;
};

enum class Links : uint8_t { follow, noFollow };

// Examines `path`, following a final symbolic link or, with `noFollow`,
// describing the link itself. Never fails: the outcome is in `presence`.
FileInfo examine(const std::string& path, Links links = Links::follow);

// The shortest path naming the same file by lexical rules alone: repeated
// separators merged, "." elements dropped, ".." elements resolved against the
// element before them (at the root they vanish), no trailing separator. An
// empty path cleans to ".".
std::string cleanPath(std::string_view path);

// `path` made absolute against the current folder, then cleaned; fails only
// when the current folder cannot be read.
Result<std::string> absolutePath(std::string_view path);

// `path` with every symbolic link resolved, absolute and clean; fails when a
// part of it does not exist or cannot be read.
Result<std::string> resolveLinks(const std::string& path);

// Makes `dir` and its missing parents with permission 0755; fails when a part
// cannot be made or `dir` is not a folder.
Result<void> makeFolders(const std::string& dir);

// The folder part of a clean path ("/" for "/a", "." for "a").
std::string_view folderOf(std::string_view path);
// The last element of a path ("" for "/").
std::string_view baseName(std::string_view path);

}  // namespace tolva::platform::sys
