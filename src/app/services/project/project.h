#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/project/goto_file.h"

// A window's project: its folders, the cached listings of their tree, display
// forms of paths and the go-to-file index. UI thread only.
namespace tolva::app::project {

// One entry of a folder listing.
struct DirItem {
    std::string name;
    // The folder, "/" unless the folder already ends with one, and the name.
    std::string path;
    // The entry's own type: a symbolic link is not followed and is a file.
    bool isDir = false;

    bool operator==(const DirItem&) const = default;
};

// A directory entry as read.
struct DirEntry {
    std::string name;
    bool isDir = false;

    bool operator==(const DirEntry&) const = default;
};

// The entries of `folder` in byte order of their names, types not following
// links; a read error gives what was read before it.
std::vector<DirEntry> readFolder(const std::string& folder);

// `folder` joined with `name` by one "/".
std::string joinPath(std::string_view folder, std::string_view name);

// `path` relative to the folder `base`, lexically, both clean: ".." steps
// where they part, "." for the folder itself; none when either is not
// absolute.
std::optional<std::string> relativeTo(std::string_view base, std::string_view path);

// An inline new file or new folder of the tree while its name is typed.
struct Creation {
    // The folder it is made in.
    std::string dir;
    bool folder = false;
    // The name typed so far, bound to the tree's field.
    std::string name;
    // The field has had the focus at least once.
    bool focused = false;
};

struct ProjectFolder;

// The zero value is the empty project. Fields the tree, project files and
// file operations own join with them.
struct Project {
    // The project file's path; empty without one.
    std::string path;
    // Absolute folder paths in display order.
    std::vector<std::string> folders;
    // Top-level keys of the project file, raw JSON texts.
    std::map<std::string, std::string> meta;
    // Per folder, the keys of its entry in the project file, raw JSON texts.
    std::map<std::string, std::map<std::string, std::string>> folderMeta;
    // Expansion state of tree folders, shared with the tree rows.
    std::map<std::string, std::shared_ptr<bool>> open;
    // Cached listings, filtered and sorted.
    std::map<std::string, std::vector<DirEntry>> dirs;
    std::map<std::string, std::vector<DirItem>> dirItems;
    // Folder watches; nothing starts one, so it stays empty.
    std::map<std::string, std::function<void()>> watches;
    // Folders listed since the last `forgetHidden`.
    std::set<std::string> shown;
    // The go-to-file index: absolute file paths.
    std::vector<std::string> files;
    // Raised each time `files` is replaced.
    uint64_t filesGen = 0;
    // The go-to entries of `files`, one per path in index order, and what
    // they were built from: the generation, length and identity of the index
    // and the folders (`cachedGotoFiles`).
    uint64_t gotoGen = 0;
    size_t gotoFilesLen = 0;
    const void* gotoFilesPtr = nullptr;
    std::vector<std::string> gotoFolders;
    std::vector<GotoFile> gotoEntries;
    // Raised by a reset and by every index start; late results of an older
    // value are dropped.
    uint64_t gen = 0;
    // Raised to invalidate the tree.
    uint64_t treeGen = 0;
    // The next side-bar frame is laid out without transitions.
    bool jump = false;
    // The inline new file or folder of the tree, while one is typed.
    std::optional<Creation> create;

    // The project after a switch or close: `unwatch`, then the zero record
    // with `gen` one past the old one.
    void reset();

    // The display path of `path`: below a folder it starts with the folder's
    // own name; beside a folder it is relative to the folder's parent; else
    // `tildePath`. Every folder is tried for the first two forms before any
    // for the third.
    std::string rel(std::string_view path) const;

    // The folder's entries without those `projLeftOut` leaves out, folders
    // first, then by `compareFoldASCII` (stable); cached until dropped.
    const std::vector<DirEntry>& list(const std::string& folder,
                                      std::span<const std::string> folderPatterns,
                                      std::span<const std::string> filePatterns);
    // `list` as items with full paths; cached beside it.
    const std::vector<DirItem>& listItems(const std::string& folder,
                                          std::span<const std::string> folderPatterns,
                                          std::span<const std::string> filePatterns);
    // Drops the watches and listings of folders not in `shown`, then empties it.
    void forgetHidden();
    // Calls every watch's cancel action (the map is kept).
    void unwatch();
    // Whether `path` is a folder of the project or lies inside one.
    bool holds(std::string_view path) const;
    // Empties `dirs` and `dirItems`.
    void clearDirs();
    // Drops `folder` from `dirs` and `dirItems`.
    void deleteDir(const std::string& folder);

    // --- project_file.cpp ---
    // Takes the keys of the project file at `projectPath` and appends its
    // folders: "/…" as written, others joined with the file's folder, both
    // cleaned lexically, duplicates kept; each folder's keys replace those of
    // an earlier entry with the same path.
    void loadProjectFields(const std::string& projectPath,
                           const std::vector<ProjectFolder>& entries,
                           std::map<std::string, std::string> keys);
};

// `path` below the user's home directory as "~/…"; the home directory itself
// and any other path, or a failed lookup, give the path unchanged.
std::string tildePath(std::string_view path);
// The same against a given home directory (empty: no home).
std::string tildePathIn(std::string_view path, std::string_view home);

}  // namespace tolva::app::project
