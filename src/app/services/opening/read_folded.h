#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/services/opening/read_open.h"
#include "base/error.h"

// Reading a large text file straight into its tree, several ranges of it at
// once. Touches only the file system: any thread.
namespace tolva::app {

// The least bytes a range read by a thread of its own holds (32 MiB); at most
// eight threads read. Replaceable in tests.
int64_t& foldRangeSize();

// The file at `path` folded into its tree and break codes while it is UTF-8
// after an optional UTF-8 mark; binary when its head says so; none once it
// turns out to be neither, so that the whole file's road decides its encoding.
// Each range is cut where no rune and no "\r\n" spans the cut, folded on a
// thread of its own, and the trees are joined in order.
Result<std::optional<OpenedFile>> readFolded(const std::string& path);

}  // namespace tolva::app
