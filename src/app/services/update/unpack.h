#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolva::app::update {

// The most an update may unpack to, counted from the entries' headers.
inline constexpr uint64_t kMaxUnpackedBytes = uint64_t{8} << 30;

// Unpacks the gzip tar `archive` into `staging`, a folder made here (it must
// not exist yet), and returns the files and links made, as relative
// "/"-separated paths in archive order. Only regular files, folders and
// symbolic links whose targets stay inside are taken; every path is made
// beneath `staging` with openat and O_NOFOLLOW, so nothing is written outside
// it. Refused, with `staging` removed: absolute names and ".." elements, hard
// links, devices and FIFOs, a path through a link, a link leading outside
// (also through another link), an entry already present, data on a folder or
// link, and a total of file sizes over `maxBytes`, counted before writing.
Result<std::vector<std::string>> unpackArchive(const std::filesystem::path& archive,
                                               const std::filesystem::path& staging,
                                               uint64_t maxBytes = kMaxUnpackedBytes);

}  // namespace tolva::app::update
