#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Making a command-line path absolute and clean, by the rules of this system
// or of Windows (whose launcher hands the same arguments over).
namespace tolva::app::cli {

enum class PathRules : uint8_t { posix, windows };

// The path made absolute against `wd` and cleaned. POSIX: a path from "/" is
// absolute, any other is joined to `wd` (the current folder when `wd` is
// empty; unchanged when that cannot be read). Windows: a rooted path takes
// the drive of `wd`; a drive-relative one ("C:notes.txt") on the drive of
// `wd` joins it, on another drive it would need that drive's current folder,
// which only Windows knows, so it stays as typed; every other relative path
// joins `wd` (stays as typed when `wd` is empty, for the same reason).
std::string resolveCLIPathOS(std::string_view path, std::string_view wd,
                             PathRules rules = PathRules::posix);

// Windows' lexical cleaning, as Go's filepath.Clean there: "/" becomes "\",
// doubled separators merge, "." goes and ".." takes the element before it (at
// the root it vanishes); the drive or "\\server\share" prefix stays. An empty
// path cleans to ".", "C:" to "C:."; a relative path whose cleaned first
// element holds a ":" it did not start with gets ".\" before it, so cleaning
// never turns it into a drive path.
std::string cleanWindowsPath(std::string_view path);

}  // namespace tolva::app::cli
