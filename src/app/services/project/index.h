#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "app/services/project/ignore.h"

// The go-to-file index: every file of the project folders that git does not
// ignore, without excluded folders and files. Callable from any thread; reads
// the disk and runs git, so never on the UI thread.
namespace tolva::app::project {

// Most files an index holds over all folders.
inline constexpr size_t kIndexCap = 50000;

// Whether `path` is a regular file or a symbolic link to one.
bool isRegular(const std::string& path);

// The ignore files in force above `folder` for a walk of it: the nearest
// repository at or above its parent gives the layers of its
// ".git/info/exclude" (when `infoExclude`) and then of the ".gitignore" of
// each folder from the repository's root down to `folder`'s parent. Outside
// any repository, none.
IgnoreStack parentIgnores(const std::string& folder, bool infoExclude);

// The index of `folders`, folder by folder: `git ls-files` of tracked and
// untracked files where git answers, nested repositories queued as further
// folders, else a walk obeying the ignore files; files in excluded folders,
// matching `filePatterns` or `binaryExcludes`, or not regular are left out.
// Stops at `cap` files.
std::vector<std::string> walkFoldersWith(std::span<const std::string> folders,
                                         std::span<const std::string> folderPatterns,
                                         std::span<const std::string> filePatterns,
                                         size_t cap = kIndexCap);

// The walk `walkFoldersWith` falls back to for one folder, appending to `out`
// until it holds `cap` paths: depth first, names in byte order, symbolic
// links not followed.
void walkFolder(const std::string& folder, std::span<const std::string> folderPatterns,
                std::span<const std::string> filePatterns, size_t cap,
                std::vector<std::string>& out);

}  // namespace tolva::app::project
