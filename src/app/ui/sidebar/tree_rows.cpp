/*
 * Turns the project's folders into one flat list of rows and keeps it until something it was built
 * from changes. flattenTree returns the cached rows while treeCacheFresh agrees; otherwise a
 * Flattener walks each project folder depth first, listing open folders only, and the inputs are
 * recorded for the next check. The cache points at the open flags and the creation held by the
 * Project, so it must be used with that same Project.
 */
#include "app/ui/sidebar/tree_rows.h"

#include <algorithm>

namespace tolva::app::sidebar {
namespace {

using project::DirItem;
using project::Project;

std::string_view baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder's flag, made when missing: open for a project folder only.
const std::shared_ptr<bool>& flagOf(Project& p, const std::string& folder, int depth) {
    // An existing flag is kept whatever the depth, so a project folder that was closed stays
    // closed.
    std::shared_ptr<bool>& flag = p.open[folder];
    if (!flag) flag = std::make_shared<bool>(depth == 0);
    return flag;
}

// One open folder whose items are being visited.
struct Level {
    // Points into the listing that list_ returned, which must stay in place while deeper folders
    // are listed.
    const std::vector<DirItem>* items;
    size_t next = 0;
    std::string folder;
    int depth = 0;
};

class Flattener {
public:
    Flattener(TreeCache& cache, Project& p, const ListFolder& list)
        : cache_(cache), p_(p), list_(list) {}

    void root(int index, const std::string& folder) {
        root_ = index;
        cache_.rootFlags.push_back(folderRow(folder, std::string(baseName(folder)), 0));
        while (!stack_.empty()) {
            Level& top = stack_.back();
            if (top.next == top.items->size()) {
                stack_.pop_back();
                continue;
            }
            // The index moves on before folderRow, whose push may reallocate the stack and leave
            // `top` dangling. `item` lives in the listing and stays valid.
            const DirItem& item = (*top.items)[top.next++];
            const int depth = top.depth + 1;
            if (item.isDir) {
                folderRow(item.path, item.name, depth);  // may grow the stack
            } else {
                cache_.rows.push_back(
                    {root_, item.path, item.name, top.folder, depth, false, nullptr, nullptr});
            }
        }
    }

private:
    // Appends the folder's row; an open folder's creation row follows and
    // its items are visited next.
    std::shared_ptr<bool> folderRow(const std::string& folder, std::string name, int depth) {
        const std::shared_ptr<bool>& flag = flagOf(p_, folder, depth);
        // Closed folders are recorded too, so that opening one makes the cache stale.
        cache_.snaps.push_back({flag, *flag});
        cache_.rows.push_back({root_, folder, std::move(name), folder, depth, true, flag, nullptr});
        if (!*flag) return flag;
        if (p_.create && p_.create->dir == folder) {
            cache_.rows.push_back({root_,
                                   creationRowPath(folder),
                                   {},
                                   folder,
                                   depth + 1,
                                   false,
                                   nullptr,
                                   &*p_.create});
        }
        stack_.push_back({&list_(folder), 0, folder, depth});
        return flag;
    }

    TreeCache& cache_;
    Project& p_;
    const ListFolder& list_;
    int root_ = 0;
    std::vector<Level> stack_;
};

}  // namespace

std::string creationRowPath(std::string_view folder) {
    std::string path(folder);
    // A file path cannot contain a NUL, so this path never equals that of a real row.
    path.push_back('\0');
    path += "create";
    return path;
}

bool treeCacheFresh(const TreeCache& cache, const Project& p, const TreePatterns& patterns) {
    if (!cache.valid || cache.builtGen != p.treeGen) return false;
    const project::Creation* now = p.create ? &*p.create : nullptr;
    if (now != cache.create) return false;
    // A new creation can sit at the old address, so dir and folder are compared as well. The name
    // is not, so typing keeps the rows.
    if (now && (now->dir != cache.createDir || now->folder != cache.createFolder)) return false;
    if (cache.folders != p.folders || !(cache.patterns == patterns)) return false;
    for (size_t i = 0; i < cache.rootFlags.size(); ++i) {
        const auto it = p.open.find(cache.folders[i]);
        // A replaced flag would leave snaps watching the old one, so the pointers are compared
        // here, not the values.
        if (it == p.open.end() || it->second != cache.rootFlags[i]) return false;
    }
    return std::ranges::all_of(cache.snaps, [](const TreeOpenSnap& s) { return *s.ptr == s.val; });
}

const std::vector<TreeRowItem>& flattenTree(TreeCache& cache, Project& p,
                                            const TreePatterns& patterns, const ListFolder& list) {
    if (treeCacheFresh(cache, p, patterns)) return cache.rows;
    cache.rows.clear();
    cache.snaps.clear();
    cache.rootFlags.clear();
    Flattener flat(cache, p, list);
    for (size_t i = 0; i < p.folders.size(); ++i)
        flat.root(int(i), p.folders[i]);
    // Read after the walk, so a change that `list` itself makes to treeGen counts as seen.
    cache.builtGen = p.treeGen;
    cache.valid = true;
    cache.folders = p.folders;
    cache.create = p.create ? &*p.create : nullptr;
    cache.createDir = p.create ? p.create->dir : std::string();
    cache.createFolder = p.create && p.create->folder;
    cache.patterns = patterns;
    p.forgetHidden();
    return cache.rows;
}

void dropTreeCaches(TreeCache& cache, Project& p) {
    if (p.watches.empty() && p.dirs.empty() && p.dirItems.empty() && !cache.valid) return;
    // Cleared first, so that forgetHidden finds no folder marked as shown. The rows themselves
    // stay until the next flattenTree.
    p.shown.clear();
    p.forgetHidden();
    cache.valid = false;
}

}  // namespace tolva::app::sidebar
