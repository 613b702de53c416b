#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/git/git_host.h"
#include "base/error.h"

// Repository-changing git commands of a window and their confirmation. UI
// thread; the host is held weakly, so nothing runs for a window gone meanwhile.
namespace tolva::app::git {

using GitDone = std::move_only_function<void(const std::optional<Error>&)>;
using Action = std::move_only_function<void()>;

// Runs `git -C dir args` with `input` in the background under `repoLock(dir)`,
// then on the UI thread, after success and failure alike: the error notice
// with the error's first line, `done(error)` when given, the file tree, the
// changed documents of every window, the repository state, and, when `dir` is
// not empty and is not the root the host then has, the worktree views of
// `dir`.
void gitRunFinish(const std::shared_ptr<GitHost>& host, std::string dir, std::string input,
                  std::vector<std::string> args, GitDone done);

// `gitRunFinish` whose done calls `then` only on success.
void gitRunIn(const std::shared_ptr<GitHost>& host, std::string dir, std::string input, Action then,
              std::vector<std::string> args);

// Asks the host to confirm (`okLabel` the command's button, then Cancel);
// posts `onOK` when it was pressed, else `onCancel` when given.
void confirmOr(const std::shared_ptr<GitHost>& host, std::string message, std::string detail,
               std::string okLabel, Action onOK, Action onCancel = {});

// Shows the "No Git Repository" notice.
void notifyNoRepository(GitHost& host);

// A command action that runs `action` only when the window has a repository,
// else shows the "No Git Repository" notice.
template <typename Window>
std::function<void(Window&)> inRepo(std::function<void(Window&)> action) {
    return [action = std::move(action)](Window& window) {
        GitHost& host = window;
        if (host.root().empty()) {
            notifyNoRepository(host);
            return;
        }
        action(window);
    };
}

}  // namespace tolva::app::git
