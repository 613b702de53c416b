/*
 * Answers the git services' questions about one window and carries out what they ask of it. The
 * window and its git side are looked up afresh in each call that needs them, so a host made early
 * starts answering as soon as the git side exists. Until then, and after the window has gone,
 * getters give empty values and requests do nothing. Reloading changed documents is the exception:
 * it goes to the whole program.
 */
#include "app/program/startup/program_git_host.h"

#include "app/model/workspace/window_parts.h"
#include "app/program/startup/git_wiring.h"
#include "app/program/startup/program.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "app/services/reload/reload.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/git_boxes.h"
#include "app/ui/panel/prompts.h"

namespace tolva::app {
namespace {

// The pointer is borrowed: the lock ends on return, so callers use it at once and don't store it.
GitWindow* gitOf(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    return a ? a->parts->git.get() : nullptr;
}

}  // namespace

GitWindow* ProgramGitHost::git() const {
    return gitOf(window());
}

platform::shell::Poster ProgramGitHost::poster() const {
    auto a = window().lock();
    return a ? opsOf(*a).shell->poster() : platform::shell::Poster();
}

std::string ProgramGitHost::root() const {
    GitWindow* g = git();
    return g ? g->repo->git.root : std::string();
}

// Button 0 means yes: a press of 0 answers true, 1 or any other index false. With the window gone,
// `answer` is dropped without being called.
void ProgramGitHost::confirm(git::Confirmation question,
                             std::move_only_function<void(bool)> answer) {
    if (auto a = window().lock())
        opsOf(*a).shell->askMessage(
            git::confirmBox(std::move(question)),
            [answer = std::move(answer)](int pressed) mutable { answer(pressed == 0); });
}

void ProgramGitHost::showFailure(git::Failure failure) {
    if (auto a = window().lock())
        opsOf(*a).shell->askMessage(git::failureBox(std::move(failure)), [](int) {});
}

void ProgramGitHost::refreshFolders() {
    if (auto host = projectHost()) project::refreshFolders(host);
}

void ProgramGitHost::reloadChangedAll() {
    app::reloadChangedAll(program_.tolva());
}

void ProgramGitHost::readGit() {
    auto a = window().lock();
    if (a && a->parts->git) readGitOf(*a, a->parts->git);
}

// The hook may be unset even when the git side exists, so both are tested.
void ProgramGitHost::reloadWorktreeViews(const std::string& dir) {
    GitWindow* g = git();
    if (g && g->reloadWorktreeViews) g->reloadWorktreeViews(dir);
}

git::GitRepo ProgramGitHost::repo() const {
    GitWindow* g = git();
    return g ? g->repo->git : git::GitRepo{};
}

std::shared_ptr<project::ProjectHost> ProgramGitHost::projectHost() const {
    auto a = window().lock();
    return a ? project::hostOf(*a) : nullptr;
}

std::optional<std::string> ProgramGitHost::commitRoot(const Doc& d) const {
    GitWindow* g = git();
    return g && g->commitRoot ? g->commitRoot(d) : std::nullopt;
}

void ProgramGitHost::openPanel(git::Panel panel) {
    if (auto a = window().lock()) panel::openGitPanel(*a, std::move(panel));
}

std::string ProgramGitHost::remoteStatus() const {
    GitWindow* g = git();
    return g ? g->remote : std::string();
}

// With no git side the text is dropped, and `remoteStatus` goes on giving an empty string.
void ProgramGitHost::setRemoteStatus(std::string text) {
    if (GitWindow* g = git()) g->remote = std::move(text);
}

// Holding `a` keeps the window alive while `g` is used. A non-null `g` also proves `a` is set, as
// both come from the same weak pointer.
void ProgramGitRows::uncommit() {
    auto a = window().lock();
    if (GitWindow* g = gitOf(window())) git::uncommit(git::GitPanel{opsOf(*a).git, g->changes});
}

}  // namespace tolva::app
