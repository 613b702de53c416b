/*
 * Runs a window's repository-changing commands off the UI thread and brings their results back to
 * it. `gitRunFinish` runs git in a background task that returns a continuation, and this reports
 * the error, calls `done` and refreshes the window. `gitRunIn` narrows that to an action on
 * success, and `confirmOr` puts a question before an action. The continuations hold the host
 * weakly and do nothing once it is gone.
 */
#include "app/services/git/git_run.h"

#include "app/messages.h"
#include "app/services/git/git.h"
#include "app/services/git/repo_lock.h"

namespace tolva::app::git {
namespace {

// Runs `action` on the window's UI thread after the current frame, so the
// window repaints after it.
void postTo(const std::shared_ptr<GitHost>& host, Action action) {
    platform::shell::Poster poster = host->poster();
    // Without a window there is no frame to wait for, so the action runs before this function
    // returns.
    if (!poster.hasWindow()) {
        action();
        return;
    }
    poster.post([weak = std::weak_ptr(host), action = std::move(action)]() mutable {
        if (weak.lock()) action();
    });
}

}  // namespace

void gitRunFinish(const std::shared_ptr<GitHost>& host, std::string dir, std::string input,
                  std::vector<std::string> args, GitDone done) {
    platform::shell::background(
        host->poster(),
        [weak = std::weak_ptr(host), dir = std::move(dir), input = std::move(input),
         args = std::move(args),
         done = std::move(done)]() mutable -> platform::shell::Continuation {
            std::optional<Error> error;
            {
                // Held for the git command alone: the scope ends before the continuation is built,
                // so the refresh does not run under this lock.
                std::lock_guard lock(repoLock(dir));
                if (auto r = askedGit(CancelToken::never(), dir, input, std::move(args)); !r)
                    error = r.error();
            }
            return [weak, dir = std::move(dir), error = std::move(error),
                    done = std::move(done)]() mutable {
                auto h = weak.lock();
                if (!h) return;
                if (error) h->notifyError(firstLine(error->message));
                if (done) done(error);
                h->refreshFolders();
                h->reloadChangedAll();
                h->readGit();
                // Compared after `readGit`, which may change the root: a window that had none and
                // now has `dir` needs no extra reload.
                if (!dir.empty() && dir != h->root()) h->reloadWorktreeViews(dir);
            };
        });
}

void gitRunIn(const std::shared_ptr<GitHost>& host, std::string dir, std::string input, Action then,
              std::vector<std::string> args) {
    gitRunFinish(host, std::move(dir), std::move(input), std::move(args),
                 [then = std::move(then)](const std::optional<Error>& error) mutable {
                     if (!error && then) then();
                 });
}

void confirmOr(const std::shared_ptr<GitHost>& host, std::string message, std::string detail,
               std::string okLabel, Action onOK, Action onCancel) {
    host->confirm(
        {.message = std::move(message), .detail = std::move(detail), .okLabel = std::move(okLabel)},
        [weak = std::weak_ptr(host), onOK = std::move(onOK),
         onCancel = std::move(onCancel)](bool ok) mutable {
            auto h = weak.lock();
            if (!h) return;
            // `onOK` is posted unchecked, so it must hold a function; only `onCancel` may be
            // empty.
            if (ok) {
                postTo(h, std::move(onOK));
            } else if (onCancel) {
                postTo(h, std::move(onCancel));
            }
        });
}

void notifyNoRepository(GitHost& host) {
    host.notifyError(SideBarNoRepository());
}

}  // namespace tolva::app::git
