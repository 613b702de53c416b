#pragma once

#include <functional>
#include <string>
#include <string_view>

// Keys that decide whether two paths name the same open file.
namespace tolva::app {

// The canonical key: the path cleaned lexically with its links resolved; for
// a file that does not exist, its resolved folder and its name; else the
// cleaned path. Touches only the file system: any thread.
std::string openedPathKey(std::string_view path);

// A case-folded form of a canonical key: keys that differ only in letter case
// share it. With any byte above 0x7F every character becomes the smallest of
// its folding orbit (an invalid byte counts as U+FFFD); otherwise a to z are
// upper-cased. Both forms agree on ASCII letters.
std::string foldBucketKey(std::string_view key);

// Whether two canonical keys name one file: equal texts; or texts equal under
// simple case folding that are one file by identity, or are both missing in a
// folder that ignores case (`folderIgnoresCase`; none: no folder does, as on
// this platform).
bool sameOpenedKeys(const std::string& a, const std::string& b,
                    const std::function<bool(std::string_view folder)>& folderIgnoresCase = {});

}  // namespace tolva::app
