// The git group of a window's operations: the repository state its git side
// follows, its questions as message boxes, and the commit box's uncommit.
#include "app/program/startup/program.h"
#include "app/program/startup/program_ops.h"
#include "app/program/startup/window_parts.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/git_boxes.h"

namespace tolva::app {

// The result is borrowed, as the window's lock ends on return. Null covers both a window that has
// gone and one the program has no parts for.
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

// Button 0 gives true, any other index false. The lambda is `mutable` because calling the captured
// function needs non-const access to it.
void ProgramOps::confirm(git::Confirmation question, std::move_only_function<void(bool)> answer) {
    askMessage(git::confirmBox(std::move(question)),
               [answer = std::move(answer)](int pressed) mutable { answer(pressed == 0); });
}

void ProgramOps::showFailure(git::Failure failure) {
    askMessage(git::failureBox(std::move(failure)), [](int) {});
}

// Locks the window itself instead of calling `parts`, since `readGitOf` needs the window as well
// and it must stay alive throughout.
void ProgramOps::readGit() {
    auto a = window.lock();
    WindowParts* p = a ? program_.partsOf(*a) : nullptr;
    if (p) readGitOf(*a, p->git);
}

void ProgramOps::reloadWorktreeViews(const std::string& dir) {
    WindowParts* p = parts();
    if (p && p->git->reloadWorktreeViews) p->git->reloadWorktreeViews(dir);
}

// Gives no root in three cases: no parts, an unset hook, or a hook that finds none.
std::optional<std::string> ProgramOps::commitRoot(const Doc& d) const {
    WindowParts* p = parts();
    return p && p->git->commitRoot ? p->git->commitRoot(d) : std::nullopt;
}

std::string ProgramOps::remoteStatus() const {
    WindowParts* p = parts();
    return p ? p->git->remote : std::string();
}

void ProgramOps::setRemoteStatus(std::string text) {
    if (WindowParts* p = parts()) p->git->remote = std::move(text);
}

// `a` is held for the whole call, as the panel record is built from both the window's operations
// and its git changes.
void ProgramOps::uncommit() {
    auto a = window.lock();
    WindowParts* p = a ? program_.partsOf(*a) : nullptr;
    if (p) git::uncommit(git::GitPanel{a->ops, p->git->changes});
}

}  // namespace tolva::app
