#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/function_ref.h"
#include "platform/sys/unique_fd.h"

namespace tolva::platform::sys {

// What identifies a version of a file on disk: modification time, size and
// identity. A file replaced by rename with the same size within one timestamp
// tick still differs by identity; an in-place rewrite of the same size and
// time reads unchanged.
struct FileStamp {
    int64_t modNanos = 0;  // modification time, nanoseconds since the epoch
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    // No stamp was taken, or examining failed.
    bool zero() const { return *this == FileStamp{}; }
    bool operator==(const FileStamp&) const = default;
};

struct FileContent {
    std::string bytes;
    FileStamp stamp;  // taken before the bytes were read
};

// The whole of the regular file at `path` (links followed). Anything else, a
// FIFO or a device included, is refused as "not a regular file" before it is
// opened and again on the open file, so that no read can block on it.
Result<FileContent> readRegularFile(const std::string& path);

// As above, but reads the first `head` bytes (all of a shorter file) first and
// the rest only when `wantRest` of them says so; otherwise `bytes` holds just
// the head. The file is refused the same way before anything is read.
Result<FileContent> readRegularFile(const std::string& path, size_t head,
                                    FunctionRef<bool(std::string_view head)> wantRest);

// A regular file opened for reading, refused the same way, whose ranges any
// number of threads may read at once: a large file is read by several.
class RegularFile {
public:
    static Result<RegularFile> open(const std::string& path);

    // Taken on the open file before anything was read.
    const FileStamp& stamp() const { return stamp_; }

    // Bytes [from, to) handed to `visit` in order in pieces of `piece` bytes
    // (the last one shorter, also where the file ends first) while it returns
    // true; only one piece is held at a time.
    Result<void> readRange(int64_t from, int64_t to, size_t piece,
                           FunctionRef<bool(std::string_view piece)> visit) const;

private:
    RegularFile(std::string path, UniqueFd fd, FileStamp stamp)
        : path_(std::move(path)), fd_(std::move(fd)), stamp_(stamp) {}

    std::string path_;
    UniqueFd fd_;
    FileStamp stamp_;
};

}  // namespace tolva::platform::sys
