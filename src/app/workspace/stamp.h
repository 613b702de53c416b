#pragma once

#include <cstdint>
#include <string>

// What the program remembers of a file on disk, to tell when it changed
// behind a document's back.
namespace tolva::app {

// Modification time in nanoseconds, size and file identity. A file replaced
// by rename with the same size within one timestamp tick still differs by
// identity; an in-place rewrite of the same size and time reads unchanged.
// The zero stamp means no stamp was taken or examining failed.
struct Stamp {
    int64_t modNanos = 0;
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    bool zero() const { return *this == Stamp{}; }
    bool operator==(const Stamp&) const = default;
};

// The stamp of the file at `path`, following links; zero on any failure.
// Touches only the file system: any thread.
Stamp stampOf(const std::string& path);

}  // namespace tolva::app
