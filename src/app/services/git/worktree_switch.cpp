#include "app/services/git/worktree_switch.h"

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/git/repo_lock.h"
#include "app/services/project/folders.h"

namespace tolva::app::git {
namespace {

// Whether `d` belongs to the worktree `tree` (cleaned): a commit view of it,
// or a file at or below it.
bool belongsTo(const BranchHost& host, const Doc& d, const std::string& tree) {
    if (auto root = host.commitRoot(d)) return cleanPath(*root) == tree;
    if (d.path.empty()) return false;
    const std::string path = cleanPath(d.path);
    return path == tree || path.starts_with(tree.ends_with('/') ? tree : tree + "/");
}

// An active commit view of another root gives way to a document of `tree`.
void leaveForeignCommitView(const BranchHost& host, App& window, const std::string& tree) {
    const std::shared_ptr<Doc> active = window.current();
    if (!active) return;
    const std::optional<std::string> root = host.commitRoot(*active);
    if (!root || cleanPath(*root) == tree) return;
    for (const std::shared_ptr<Doc>& d : window.mru) {
        if (belongsTo(host, *d, tree)) {
            window.show(d);
            return;
        }
    }
    window.newFile();
}

}  // namespace

void switchWorktree(const std::shared_ptr<BranchHost>& host, const std::string& path) {
    if (auto projectHost = host->projectHost()) {
        project::Project& p = projectHost->project();
        p.reset();
        p.jump = true;
        project::addFolder(projectHost, path);
    }
    if (auto window = host->app()) leaveForeignCommitView(*host, *window, cleanPath(path));
    host->readGit();
}

}  // namespace tolva::app::git
