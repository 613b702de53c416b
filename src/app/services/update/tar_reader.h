#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"

namespace tolva::app::update {

enum class EntryType { file, directory, symlink, hardLink, device, fifo, other };

// One member of a tar archive, its long name or pax records already applied.
struct TarEntry {
    std::string name;  // as stored (not yet cleaned)
    EntryType type = EntryType::other;
    std::string linkName;  // symbolic and hard links
    uint64_t size = 0;     // bytes of data that follow
    uint32_t mode = 0;
};

// Reads a gzip-compressed tar archive entry by entry: ustar and old-style
// headers, GNU long names and long link names, and pax `path`, `linkpath`
// and `size` records. Headers with a bad checksum, unknown special entries
// (sparse files, multi-volume parts), and over-long extension data are
// refused. One thread at a time.
class TarReader {
public:
    static Result<TarReader> open(const std::filesystem::path& archive);
    ~TarReader();
    TarReader(TarReader&&) noexcept;
    TarReader& operator=(TarReader&&) noexcept;

    // The next entry, or nothing at the end of the archive. The data of the
    // previous entry, read or not, is skipped.
    Result<std::optional<TarEntry>> next();
    // Up to `size` bytes of the current entry's data into `buffer`; 0 once it
    // has all been read. A truncated archive is an error.
    Result<size_t> read(char* buffer, size_t size);

private:
    struct Stream;
    explicit TarReader(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> stream_;
};

}  // namespace tolva::app::update
