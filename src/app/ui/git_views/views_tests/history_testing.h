#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/window_parts.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/git/git_testing.h"
#include "app/ui/git_views/history_install.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/window_view.h"

// A window on a real repository with its git views installed, for the
// comparison, blame and history tests. Background work runs on the caller
// (no native window), so every read has finished when the call returns.
namespace tolva::app::git::testing {

// The window's git host: the repository root, the panels opened.
class ViewsGit : public app::fake::Git {
public:
    GitRepo repo() const override {
        GitRepo r;
        r.dir = r.root = repoRoot;
        return r;
    }
};

// The window's operations: that git host, the side panels shown kept.
struct ViewsOps : app::fake::Ops {
    std::shared_ptr<ViewsGit> views = std::make_shared<ViewsGit>();
    std::string& repoRoot = views->repoRoot;
    std::vector<Panel>& panels = views->panels;
    std::vector<SidePanel>& shown = sideBar->shown;
    ViewsOps() { git = views; }
};

// The commits the views asked to open: root, hash and the file.
struct Opened {
    std::string root, hash, at;
    bool operator==(const Opened&) const = default;
};

class ViewsFixture : public GitFixture {
protected:
    void SetUp() override {
        GitFixture::SetUp();
        ws.services->gitView.showCommitIn = [this](App&, const std::string& root,
                                                   const Commit& commit, const std::string& at) {
            opened.push_back({root, commit.hash, at});
        };
        ops->install(*ws.w);
        views = std::make_shared<GitViews>(ws.w, [this] { return clipboard; });
        ws.w->parts->gitViews = views;
    }

    void TearDown() override {
        ws.w->parts->gitViews.reset();
        views.reset();
        GitFixture::TearDown();
    }

    fake::Workspace ws;
    std::shared_ptr<ViewsOps> ops = std::make_shared<ViewsOps>();
    std::shared_ptr<GitViews> views;
    std::vector<Opened> opened;
    std::string clipboard;
};

}  // namespace tolva::app::git::testing
