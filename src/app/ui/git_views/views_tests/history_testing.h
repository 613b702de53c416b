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

// The window's operations: the repository root, the panels opened, the
// side panel shown.
class ViewsOps : public app::fake::Ops {
public:
    std::string repoRoot;
    std::vector<Panel> panels;
    std::vector<SidePanel> shown;

    std::string root() const override { return repoRoot; }
    GitRepo repo() const override {
        GitRepo r;
        r.dir = r.root = repoRoot;
        return r;
    }
    void openPanel(Panel p) override { panels.push_back(std::move(p)); }
    void showPanel(SidePanel p) override { shown.push_back(p); }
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
        installOps(*ws.w, ops);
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
