#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/git/git_host.h"
#include "app/services/git/picker.h"
#include "app/services/git/repo.h"

namespace tolva::app {
struct App;
struct Doc;
}  // namespace tolva::app

namespace tolva::app::project {
class ProjectHost;
}

namespace tolva::app::git {

// What the branch, worktree and remote commands need of a window beyond the
// git runner's needs. The window implements it; UI thread only.
class BranchHost : public GitHost {
public:
    // The window's repository state as last read.
    virtual GitRepo repo() const = 0;
    // The window model; none once it has gone.
    virtual std::shared_ptr<App> app() const = 0;
    // The window's project side; none once the window has gone.
    virtual std::shared_ptr<project::ProjectHost> projectHost() const = 0;
    // The root of `d`'s commit view; none when `d` is not a commit view.
    virtual std::optional<std::string> commitRoot(const Doc& d) const = 0;
    // Opens `panel` as the window's quick panel, replacing an open one.
    virtual void openPanel(Panel panel) = 0;
    // The transient notice, not marked as an error.
    virtual void notify(std::string_view text) = 0;
    // The status text of the remote command (push, pull, fetch) running for
    // the window, kept by its git side; empty while none runs.
    virtual std::string remoteStatus() const = 0;
    virtual void setRemoteStatus(std::string text) = 0;
};

}  // namespace tolva::app::git
