#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Exclude patterns of folder and file names, their default lists, and the
// name order of listings.
namespace tolva::app {
struct Settings;
}

namespace tolva::app::project {

// Folder patterns of the tree, the index and find in files.
std::span<const std::string> defaultFolderExcludes();
// File patterns of the tree.
std::span<const std::string> defaultFileExcludes();
// File patterns of the index and find in files: the tree's, then build and
// editor leftovers.
std::span<const std::string> defaultSearchExcludes();
// Applied by the index and find in files besides the file patterns in force.
std::span<const std::string> binaryExcludes();

// A settings list of patterns: absent (none) means the defaults; present,
// even empty, replaces them.
std::vector<std::string> patternsOr(const std::vector<std::string>* setting,
                                    std::span<const std::string> defaults);

// Whether `name` matches `pattern`: "*.ext" (no other special byte after
// "*.") is a suffix test, so "*.db" matches ".db"; a pattern with "*", "?",
// "[" or "\" is a glob over the whole name (malformed matches nothing); any
// other must equal the name. Bytes, case-sensitive.
// The patterns a settings record puts in force: the setting when present,
// else the built-in list (for the index, the search list).
std::vector<std::string> folderExcludes(const Settings& s);
std::vector<std::string> fileExcludes(const Settings& s);
std::vector<std::string> indexFileExcludes(const Settings& s);

bool matchExcludePattern(std::string_view pattern, std::string_view name);

// Whether any pattern matches `name`.
bool matchesAny(std::span<const std::string> patterns, std::string_view name);

// A list of exclude patterns read once, for walks that test every name:
// `matches` answers as `matchesAny` over the same list.
class NamePatterns {
public:
    NamePatterns() = default;
    explicit NamePatterns(std::span<const std::string> patterns);
    bool matches(std::string_view name) const;
    // Whether any "/"-separated segment of `path` (empty ones skipped) matches.
    bool matchesSegment(std::string_view path) const;

private:
    // "*.ext" patterns without the "*"; the rest compared whole or globbed.
    std::vector<std::string> suffixes_;
    std::vector<std::string> exact_;
    std::vector<std::string> globs_;
};

// Whether a listing leaves the entry out: a folder by the folder patterns, a
// file by the file patterns.
bool projLeftOut(std::string_view name, bool isDir, std::span<const std::string> folderPatterns,
                 std::span<const std::string> filePatterns);

// Whether any "/"-separated segment of `path` (empty ones skipped) matches a
// folder pattern.
bool dirExcluded(std::string_view path, std::span<const std::string> folderPatterns);

// -1, 0 or 1: ASCII letters compared without case; when either text has a
// byte at or above 0x80 before a difference, the texts lower-cased by Unicode
// are compared bytewise. A prefix sorts first.
int compareFoldASCII(std::string_view a, std::string_view b);

}  // namespace tolva::app::project
