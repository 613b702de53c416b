// The git group of a window's operations: the repository state its git side
// follows, its questions as message boxes, and the commit box's uncommit.
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/git_wiring.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_ops.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/git_boxes.h"

namespace tolva::app {

WindowParts* ProgramOps::parts() const {
    auto a = window.lock();
    return a ? a->parts.get() : nullptr;
}

GitWindow* ProgramOps::git() const {
    WindowParts* p = parts();
    return p ? p->git.get() : nullptr;
}

std::string ProgramOps::root() const {
    GitWindow* g = git();
    return g ? g->repo->git.root : std::string();
}

git::GitRepo ProgramOps::repo() const {
    GitWindow* g = git();
    return g ? g->repo->git : git::GitRepo{};
}

void ProgramOps::confirm(git::Confirmation question, std::move_only_function<void(bool)> answer) {
    askMessage(git::confirmBox(std::move(question)),
               [answer = std::move(answer)](int pressed) mutable { answer(pressed == 0); });
}

void ProgramOps::showFailure(git::Failure failure) {
    askMessage(git::failureBox(std::move(failure)), [](int) {});
}

void ProgramOps::readGit() {
    auto a = window.lock();
    if (a && a->parts->git) readGitOf(*a, a->parts->git);
}

void ProgramOps::reloadWorktreeViews(const std::string& dir) {
    GitWindow* g = git();
    if (g && g->reloadWorktreeViews) g->reloadWorktreeViews(dir);
}

std::optional<std::string> ProgramOps::commitRoot(const Doc& d) const {
    GitWindow* g = git();
    return g && g->commitRoot ? g->commitRoot(d) : std::nullopt;
}

std::string ProgramOps::remoteStatus() const {
    GitWindow* g = git();
    return g ? g->remote : std::string();
}

void ProgramOps::setRemoteStatus(std::string text) {
    if (GitWindow* g = git()) g->remote = std::move(text);
}

void ProgramOps::uncommit() {
    auto a = window.lock();
    if (GitWindow* g = git()) git::uncommit(git::GitPanel{a->ops, g->changes});
}

}  // namespace tolva::app
