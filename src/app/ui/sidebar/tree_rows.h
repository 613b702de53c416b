#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/project/project.h"

// The project tree flattened into the rows of the files panel, and the cache
// that keeps them until a folder, a pattern, an expansion flag, the inline
// creation or the tree generation changes. UI thread.
namespace tolva::app::sidebar {

// One row of the flattened tree.
struct TreeRowItem {
    // Index of the project folder the row belongs to.
    int root = 0;
    // The absolute path; a creation row's is its folder, NUL and "create".
    std::string path;
    // The base name; empty for a creation row.
    std::string name;
    // The folder a drop on the row goes into: a folder row's own path, a file
    // row's folder.
    std::string parent;
    // 0 for a project folder, one more per level.
    int depth = 0;
    bool isDir = false;
    // A folder row's expansion flag, shared with the project's `open` map.
    std::shared_ptr<bool> open;
    // Set on the creation row only.
    const project::Creation* create = nullptr;
};

// An expansion flag and its value when the rows were built.
struct TreeOpenSnap {
    std::shared_ptr<bool> ptr;
    bool val = false;
};

// The folder and file patterns the tree lists with.
struct TreePatterns {
    std::vector<std::string> folders;
    std::vector<std::string> files;

    bool operator==(const TreePatterns&) const = default;
};

// The listing of a folder as the tree reads it (marking it shown).
using ListFolder = std::function<const std::vector<project::DirItem>&(const std::string& folder)>;

// The cached rows and what they were built from.
struct TreeCache {
    std::vector<TreeRowItem> rows;
    std::vector<TreeOpenSnap> snaps;
    uint64_t builtGen = 0;
    bool valid = false;
    std::vector<std::string> folders;
    // The project folders' flags, as the project's `open` map held them.
    std::vector<std::shared_ptr<bool>> rootFlags;
    // The creation record and its folder the rows were built with.
    const project::Creation* create = nullptr;
    std::string createDir;
    bool createFolder = false;
    TreePatterns patterns;
};

// Whether the cached rows still stand for `p` listed with `patterns`: built
// for its tree generation, creation, folders and patterns, and every
// expansion flag as recorded (a reset project, whose flags are new, counts
// as changed).
bool treeCacheFresh(const TreeCache& cache, const project::Project& p,
                    const TreePatterns& patterns);

// The rows, from the cache or rebuilt: each project folder in order, its
// flag created open (deeper ones closed), and inside an open folder the
// creation row first, then its folders (visited at once, without recursion)
// and files as listed. After a rebuild the listings of folders no longer
// shown are dropped.
const std::vector<TreeRowItem>& flattenTree(TreeCache& cache, project::Project& p,
                                            const TreePatterns& patterns, const ListFolder& list);

// What the tree keeps while it is not shown: with any watch, listing or
// valid rows, every listing is forgotten and the rows marked invalid.
void dropTreeCaches(TreeCache& cache, project::Project& p);

// The path of the creation row in `folder`.
std::string creationRowPath(std::string_view folder);

}  // namespace tolva::app::sidebar
