#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How find in files reads a file and what it passes over. Any thread.
namespace tolva::app::search {

// Files above this many bytes are not searched (16 MiB).
inline constexpr int64_t kMaxSearched = int64_t(16) << 20;
// A NUL byte within this many leading bytes marks a file as binary.
inline constexpr int64_t kBinaryProbe = 8000;

// The text of a file to search, decoded as opening it would (byte-order mark,
// valid UTF-8, else `fallback`) with CRLF and CR made "\n"; none when it
// cannot be opened or read, is not a regular file, is larger than
// kMaxSearched (by its size or by what was read) or is binary. Opened without
// blocking, so a named pipe never holds the caller.
std::optional<std::string> readSearched(const std::string& path, std::string_view fallback);

// Whether `text` holds a NUL byte within its first kBinaryProbe bytes.
bool binaryStart(std::string_view text);

// Every "\r\n", then every other "\r", becomes "\n".
void normaliseBreaks(std::string& text);

// `path` with its symbolic links resolved, or `path` itself when that fails.
std::string realPath(const std::string& path);

}  // namespace tolva::app::search
