/*
 * Forwards each row command to the git function of the same name, on the host found through the
 * window at the moment of the call; with no window or no host the command does nothing.
 */
#include "app/services/commands/git_row_ops.h"

#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_commands.h"
#include "app/services/git/remote.h"

namespace tolva::app {
namespace {

// The result shares ownership, so the host stays alive after the window's lock ends here.
std::shared_ptr<git::BranchHost> hostOf(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    return a ? opsOf(*a).git : nullptr;
}

}  // namespace

void GitRows::promptCreateBranch() {
    if (auto host = hostOf(window_)) git::promptCreateBranch(host);
}

void GitRows::showDeleteBranch() {
    if (auto host = hostOf(window_)) git::showDeleteBranch(host);
}

void GitRows::promptRenameBranch() {
    if (auto host = hostOf(window_)) git::promptRenameBranch(host);
}

void GitRows::push() {
    if (auto host = hostOf(window_)) git::push(host);
}

void GitRows::pull() {
    if (auto host = hostOf(window_)) git::pull(host);
}

void GitRows::fetch() {
    if (auto host = hostOf(window_)) git::fetch(host);
}

}  // namespace tolva::app
