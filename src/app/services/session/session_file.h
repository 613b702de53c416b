#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// The session file on disk: its one safe replacement, its lock, and putting a
// file this run cannot use out of the way. Any thread.
namespace tolva::app::session {

// Replaces `dir`/session.json with `bytes`. The folder is made (0755, with
// its parents) when missing. The bytes go to a temporary made fresh beside it
// (any leftover removed first; never through a link; 0600), which is synced,
// renamed over the file, and the folder synced. On any failure the temporary
// is removed and the old file stays as it was.
Result<void> replaceSessionFile(const std::string& dir, std::string_view bytes);

// Takes an exclusive lock on `dir`/session.lock without waiting (the folder is
// made when missing): the descriptor that holds it until closed, or -1 when
// another process holds it.
Result<int> lockSessionFolder(const std::string& dir);

// Renames `dir`/session.json to "session.json.broken-" and the UTC time
// (YYYYMMDDTHHMMSSZ, a counter added when taken); returns the new path.
Result<std::string> moveSessionAside(const std::string& dir);

}  // namespace tolva::app::session
