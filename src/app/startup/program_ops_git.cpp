// The git group of a window's operations: the repository state its git side
// follows, and the commit box's uncommit.
#include "app/git_views/commit_box.h"
#include "app/startup/program.h"
#include "app/startup/program_ops.h"
#include "app/startup/window_parts.h"

namespace tolva::app {

// Null when the window has gone or the program keeps no parts for it. The callers test for that
// and answer with an empty value or do nothing.
WindowParts* ProgramOps::parts() const {
    auto a = window.lock();
    return a ? program_.partsOf(*a) : nullptr;
}

std::string ProgramOps::root() const {
    WindowParts* p = parts();
    return p ? p->git->repo->git.root : std::string();
}

git::GitRepo ProgramOps::repo() const {
    WindowParts* p = parts();
    return p ? p->git->repo->git : git::GitRepo{};
}

// Locks the window here instead of calling parts(), whose own lock ends on return: `a` must keep
// the window alive while readGitOf uses it.
void ProgramOps::readGit() {
    auto a = window.lock();
    WindowParts* p = a ? program_.partsOf(*a) : nullptr;
    if (p) readGitOf(*a, p->git);
}

void ProgramOps::reloadWorktreeViews(const std::string& dir) {
    WindowParts* p = parts();
    if (p && p->git->reloadWorktreeViews) p->git->reloadWorktreeViews(dir);
}

// The hook may be unset as well as the parts missing; both give no root.
std::optional<std::string> ProgramOps::commitRoot(const Doc& d) const {
    WindowParts* p = parts();
    return p && p->git->commitRoot ? p->git->commitRoot(d) : std::nullopt;
}

void ProgramOps::uncommit() {
    auto a = window.lock();
    WindowParts* p = a ? program_.partsOf(*a) : nullptr;
    if (p) git::uncommit(git::GitPanel{a->ops, p->git->changes});
}

}  // namespace tolva::app
