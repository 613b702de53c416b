#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/sys/files.h"

// Replacing a file so that a reader, a crash or a full disk never sees it
// half-written: the bytes go to a fresh file beside it, which is synced and
// renamed over it.
namespace tolva::platform::sys {

// Copies what a replacement must keep from the old file (open as `from`) to
// the new one (`to`): on Linux the owner and group where this user may set
// them, and the access ACL. What cannot be copied is left as the saver's,
// without an error.
Result<void> copyFileMeta(int from, int to);

// The steps of a replacement a test can stand in for. All are set by default.
struct AtomicWriteSteps {
    std::function<Result<void>(int from, int to)> copyMeta = copyFileMeta;
    // Flushes a descriptor to disk (the new file, then its folder); 0 or an errno.
    std::function<int(int fd)> sync;
    // Runs just before the target is examined for the last time and replaced.
    std::function<void()> beforeRename;
};

// The steps `writeFileAtomic` uses; replace and restore them only in tests.
AtomicWriteSteps& atomicWriteSteps();

// Replaces the file at `path` with `bytes`. `before` is what examining `path`
// (links followed) found when the caller read or last checked it; a missing
// file is created. A symbolic link is followed, also when dangling (its target
// is written, the link stays). The new file keeps the old one's nine
// permission bits (0644 less the umask when new), owner, group and ACL.
// Fails without touching the target when: it is not a regular file ("save
// <target>: invalid argument"), it cannot be opened for writing (read-only),
// any write or sync fails (a full disk), or it changed on disk since `before`
// ("... the file changed on disk while saving"). No temporary file outlives
// the call.
Result<void> writeFileAtomic(const std::string& path, std::string_view bytes,
                             const FileInfo& before);

// As above, with `path` examined now.
Result<void> writeFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace tolva::platform::sys
