/*
 * Runs git push, pull and fetch in the background and reports the outcome to the host. The remote
 * status text doubles as the busy flag: it is set before the background step starts and cleared by
 * the continuation, so a command given in between returns at once. The sync button is built from
 * the ahead and behind counts and its click enters the same path.
 */
#include "app/services/git/remote.h"

#include <fmt/format.h>

#include <mutex>
#include <vector>

#include "app/messages.h"
#include "app/services/git/git.h"
#include "app/services/git/repo_lock.h"
#include "platform/shell/background.h"

namespace tolva::app::git {
namespace {

// The setting given with -c holds for this one run, so the user's git configuration stays as it
// is.
std::vector<std::string> remoteArgs(RemoteCommand command) {
    if (command == RemoteCommand::push) return {"-c", "push.autoSetupRemote=true", "push"};
    return {std::string(remoteName(command))};
}

std::optional<Error> runRemote(const std::string& root, RemoteCommand command,
                               CancelClock::duration timeout) {
    // The deadline starts before the lock is taken, so the time a pull waits for the lock counts
    // against its timeout.
    const CancelSource deadline = CancelSource::withTimeout(CancelToken::never(), timeout);
    std::unique_lock<std::mutex> lock;
    if (command == RemoteCommand::pull) lock = std::unique_lock(repoLock(root));
    auto r = askedGit(deadline.token(), root, "", remoteArgs(command));
    if (r) return std::nullopt;
    return r.error();
}

Failure remoteFailure(RemoteCommand command, std::string text) {
    return {.title = DialogGitFailed(fmt::format("git {}", remoteName(command))),
            .message = {},
            .detail = std::move(text)};
}

}  // namespace

std::string_view remoteName(RemoteCommand command) {
    switch (command) {
        case RemoteCommand::push:
            return "push";
        case RemoteCommand::pull:
            return "pull";
        case RemoteCommand::fetch:
            return "fetch";
    }
    return "fetch";
}

void remoteRun(const std::shared_ptr<BranchHost>& host, std::string status, RemoteCommand command,
               CancelClock::duration timeout) {
    // An empty text means idle, so `status` must not be empty or a second command would get
    // through.
    if (!host->app() || !host->remoteStatus().empty()) return;
    host->setRemoteStatus(std::move(status));
    // The root is copied here, before the work leaves the UI thread, and the weak host lets a
    // window close while git still runs.
    platform::shell::background(
        host->poster(),
        [weak = std::weak_ptr(host), root = host->root(), command,
         timeout]() -> platform::shell::Continuation {
            std::optional<Error> error = runRemote(root, command, timeout);
            return [weak, command, error = std::move(error)]() mutable {
                auto h = weak.lock();
                if (!h) return;
                // Cleared first, so the host is idle again when the box and the refreshes run.
                h->setRemoteStatus({});
                if (error) h->showFailure(remoteFailure(command, std::move(error->message)));
                h->refreshFolders();
                h->reloadChangedAll();
                h->readGit();
            };
        });
}

void push(const std::shared_ptr<BranchHost>& host) {
    remoteRun(host, StatusPushing(), RemoteCommand::push);
}

void pull(const std::shared_ptr<BranchHost>& host) {
    remoteRun(host, StatusPulling(), RemoteCommand::pull);
}

void fetch(const std::shared_ptr<BranchHost>& host) {
    remoteRun(host, StatusFetching(), RemoteCommand::fetch);
}

std::optional<SyncButton> syncButton(const std::shared_ptr<BranchHost>& host) {
    const GitRepo repo = host->repo();
    if (repo.ahead <= 0 && repo.behind <= 0) return std::nullopt;
    std::vector<std::string> parts;
    if (repo.ahead > 0) parts.push_back(fmt::format("↑{}", repo.ahead));
    if (repo.behind > 0) parts.push_back(fmt::format("↓{}", repo.behind));
    // Fixed when the button is built, so its tooltip and its click agree even if the counts change
    // before the click.
    const bool pulls = repo.behind > 0;
    return SyncButton{.text = fmt::format("{}", fmt::join(parts, " ")),
                      .tooltip = pulls ? CmdPull() : CmdPush(),
                      .click = [weak = std::weak_ptr(host), pulls] {
                          auto h = weak.lock();
                          if (!h) return;
                          if (pulls) {
                              pull(h);
                          } else {
                              push(h);
                          }
                      }};
}

}  // namespace tolva::app::git
