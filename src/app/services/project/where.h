#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Where field of find in files: the roots to search and the patterns that
// keep or leave out files. Patterns are "/"-separated, "\" escapes.
namespace tolva::app::project {

// The root that stands for the open text documents.
inline constexpr std::string_view kOpenFiles = "<open files>";
// The piece that stands for every project folder.
inline constexpr std::string_view kOpenFolders = "<open folders>";

// One search's scope; read-only once made.
struct Scope {
    // Cleaned absolute paths (folders or files), project folders, or
    // `kOpenFiles`.
    std::vector<std::string> paths;
    // The project folders at the time of the search.
    std::vector<std::string> folders;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    // Set by the search from the settings.
    std::vector<std::string> folderExcl;
    std::vector<std::string> fileExcl;

    // Whether a file passes: no exclusion matches, and an inclusion matches
    // when there are any. `rel` is its path below its root ("" for a root
    // file).
    bool wants(std::string_view name, std::string_view rel) const;

    // Whether an open document passes: its path is taken relative to the
    // deepest root holding it (the roots, then the project folders; with
    // symbolic links resolved when that lies shallower), its folders are
    // tested against the exclusions, then `wants`. `name` is the path of a
    // saved document, the tab title of an untitled one.
    bool wantsOpen(std::string_view name, std::string_view path) const;
};

// Reads the Where text: pieces between "," trimmed; `kOpenFolders`,
// `kOpenFiles` and absolute paths ("/…") are roots; "-pattern" an
// exclusion (one trailing "/" dropped); anything else an inclusion. Without
// any root piece the roots are the project folders, or `kOpenFiles` when
// there are none.
Scope parseWhere(std::string_view where, const std::vector<std::string>& folders);

// Whether any pattern matches: one without "/" against `name`, one with "/"
// against `rel` (never when `rel` is empty).
bool fifMatchWhere(std::string_view name, std::string_view rel,
                   const std::vector<std::string>& patterns);

// A "/"-pattern against a "/"-path by segments; a "**" segment takes zero or
// more whole segments, so "a/**" matches inside "a" but not "a" itself.
bool fifMatchGlob(std::string_view pattern, std::string_view rel);

}  // namespace tolva::app::project
