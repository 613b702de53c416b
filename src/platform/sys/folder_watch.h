#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/cancel.h"
#include "base/error.h"

// Watching one folder (not its subfolders) for changes to the names in it,
// as bare hints: a batch says that something changed, not what.
namespace tolva::platform::sys {

// One batch of changes in a watched folder.
struct FolderEvents {
    // How many changes the batch gathers; at least one.
    int count = 0;
};

// A folder watch. `Next` is called by one thread at a time; `Close` from any.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;
    // Waits for the next batch: the changes of `gather` after the first one.
    // Fails once the watch has ended: the folder was removed or moved, the
    // watch was closed, or `cancel` ended (which wakes a waiting call).
    virtual Result<FolderEvents> Next(const CancelToken& cancel) = 0;
    // Ends the watch; a waiting `Next` returns. Later calls do nothing.
    virtual Result<void> Close() = 0;
};

// How long a watch gathers changes before it hands them over.
inline constexpr std::chrono::milliseconds kFolderGather{100};

// Whether this system can watch folders (inotify instances can be made).
bool folderWatchAvailable();

// Watches `folder` for files written and closed, moved in or out, created,
// deleted, or with changed attributes. Fails when the folder cannot be
// watched (missing, not a folder, no watches left).
Result<std::unique_ptr<FolderWatcher>> watchFolder(
    const std::string& folder, std::chrono::milliseconds gather = kFolderGather);

}  // namespace tolva::platform::sys
