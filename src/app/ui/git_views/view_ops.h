#pragma once

#include <memory>
#include <string_view>

#include "app/model/workspace/window.h"
#include "app/services/git/git_view_ops.h"

namespace tolva::app::git {

class GitViews;

// The git views group of a window's operations, on `window`'s git views
// (`gitViewsOf`) and permalinks; nothing before the window has its views or
// once it has gone.
class WindowGitViews final : public GitViewOps {
public:
    explicit WindowGitViews(std::weak_ptr<App> window) : window_(std::move(window)) {}

    bool tracked(std::string_view path) const override;
    bool blameable() const override;
    bool linkable() const override;
    void fileHistory(std::string_view path) override;
    void toggleBlame() override;
    void permalink(Doc& d, bool open) override;
    void showCompare(Doc& d) override;
    void compareClipboard(Doc& d) override;
    void showUnsavedChanges(Doc& d) override;
    void diffRun(Doc& d, editor::Command c) override;

private:
    GitViews* views() const;

    std::weak_ptr<App> window_;
};

}  // namespace tolva::app::git
