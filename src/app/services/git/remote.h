#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/git/branch_host.h"
#include "base/cancel.h"

// Push, pull and fetch of a window, and the sync button. UI thread. At most
// one remote command runs per window (`App::remote` holds its status text
// meanwhile); it is the one git command that can be cut short: at its
// deadline git and everything it started are killed.
namespace tolva::app::git {

enum class RemoteCommand { push, pull, fetch };

inline constexpr std::chrono::seconds kRemoteTimeout{60};

// The git subcommand: "push", "pull" or "fetch".
std::string_view remoteName(RemoteCommand command);

// Runs `command` in the window's repository unless one already runs (then
// nothing happens), with `status` as the window's remote text and a deadline
// `timeout` from its start. Push sets up the upstream of a branch without
// one; pull holds the repository lock. Afterwards, success or not: the
// remote text is cleared, a failure shows an error box with git's whole
// message, the file tree, the changed documents of every window and the
// repository state are refreshed.
void remoteRun(const std::shared_ptr<BranchHost>& host, std::string status, RemoteCommand command,
               CancelClock::duration timeout = kRemoteTimeout);

// `remoteRun` with the command's status text ("Pushing…" …).
void push(const std::shared_ptr<BranchHost>& host);
void pull(const std::shared_ptr<BranchHost>& host);
void fetch(const std::shared_ptr<BranchHost>& host);

// The sync button of the side-bar title.
struct SyncButton {
    // "↑2 ↓3": the commits ahead of and behind the upstream, each when not 0.
    std::string text;
    // Also the accessible label: "Git: Pull" or "Git: Push".
    std::string tooltip;
    // Pulls when behind, else pushes; holds the host weakly.
    std::function<void()> click;
};

// The button for the window's repository state; none when the branch is in
// step with its upstream or has none.
std::optional<SyncButton> syncButton(const std::shared_ptr<BranchHost>& host);

}  // namespace tolva::app::git
