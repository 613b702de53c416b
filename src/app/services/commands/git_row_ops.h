#pragma once

#include <memory>

#include "app/model/workspace/window.h"

namespace tolva::app {

// The git rows' group of a window's operations: the branch prompts and
// pickers and the remote commands of app/git on the window's git host, and
// the commit box's uncommit. UI thread.
class GitRowOps {
public:
    virtual ~GitRowOps() = default;

    virtual void promptCreateBranch() = 0;
    virtual void showDeleteBranch() = 0;
    virtual void promptRenameBranch() = 0;
    virtual void push() = 0;
    virtual void pull() = 0;
    virtual void fetch() = 0;
    virtual void uncommit() = 0;
};

// The branch and remote rows on `window`'s git host (`WindowOps::git`); none
// once the window has gone. Uncommit needs the git panel's changes, which
// its subclass reaches.
class GitRows : public GitRowOps {
public:
    explicit GitRows(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void promptCreateBranch() override;
    void showDeleteBranch() override;
    void promptRenameBranch() override;
    void push() override;
    void pull() override;
    void fetch() override;

protected:
    const std::weak_ptr<App>& window() const { return window_; }

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
