#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/git/branch_host.h"
#include "app/services/git/git_testing.h"
#include "app/services/git/repo.h"
#include "app/services/project/folders.h"

// A window for the branch and remote commands: one real window model, a
// project, the repository state read from disk, and a log of what was asked.
namespace tolva::app::git::testing {

class FakeProjectHost : public project::ProjectHost {
public:
    project::Project& project() override { return proj; }
    platform::shell::Poster poster() const override { return {}; }
    project::ExcludeSettings excludeSettings() const override { return {}; }
    void showFilesWhenNoSide() override {}
    void markQuickPanelStale() override {}
    void addRecentFolders(const std::vector<std::string>&) override {}
    void readMarks() override {}
    void pickFolders(platform::shell::Picked) override {}

    project::Project proj;
};

class FakeBranchHost : public BranchHost, public AskRecorder {
public:
    // A window on the repository at `root` (read at once; empty for none).
    explicit FakeBranchHost(std::string root = {}) : root_(std::move(root)), repo_(read()) {}

    platform::shell::Poster poster() const override { return posterTo; }
    std::string root() const override { return repo_.root; }
    void confirm(Confirmation question, std::move_only_function<void(bool)> answer) override {
        recordConfirm(std::move(question), std::move(answer));
    }
    void showFailure(Failure failure) override { recordFailure(std::move(failure)); }
    void notifyError(std::string_view text) override {
        log.push_back("error " + std::string(text));
    }
    void refreshFolders() override { log.push_back("refreshFolders"); }
    void reloadChangedAll() override { log.push_back("reloadChangedAll"); }
    void readGit() override {
        log.push_back("readGit");
        repo_ = read();
    }
    void reloadWorktreeViews(const std::string& dir) override {
        log.push_back("reloadWorktreeViews " + dir);
    }
    GitRepo repo() const override { return repoOverride.value_or(repo_); }
    std::shared_ptr<App> app() const override { return workspace.w; }
    std::shared_ptr<project::ProjectHost> projectHost() const override { return project; }
    std::optional<std::string> commitRoot(const Doc& d) const override {
        auto at = commitRoots.find(&d);
        if (at == commitRoots.end()) return std::nullopt;
        return at->second;
    }
    void openPanel(Panel panel) override { panels.push_back(std::move(panel)); }
    void notify(std::string_view text) override { log.push_back("notice " + std::string(text)); }
    std::string remoteStatus() const override { return remote; }
    void setRemoteStatus(std::string text) override { remote = std::move(text); }

    // The rows the newest panel lists for `query`.
    std::vector<Item> rows(std::string_view query = {}) const {
        if (panels.empty() || !panels.back().list) return {};
        return panels.back().list(query).value_or(std::vector<Item>{});
    }
    // The newest panel's row labelled `label`; none when it has none.
    std::optional<Item> row(std::string_view label) const {
        for (Item& item : rows())
            if (item.label == label) return item;
        return std::nullopt;
    }
    // Presses button `button` of the oldest unanswered box.
    void answer(int button) {
        ASSERT_LT(answered, answers.size());
        answers[answered++](button);
    }

    // The folder whose repository the window follows; `readGit` reads it.
    std::string root_;
    GitRepo repo_;
    // Answers `repo` instead of what was read.
    std::optional<GitRepo> repoOverride;
    platform::shell::Poster posterTo;
    // The running remote command's status text.
    std::string remote;
    fake::Workspace workspace;
    std::shared_ptr<FakeProjectHost> project = std::make_shared<FakeProjectHost>();
    std::map<const Doc*, std::string> commitRoots;
    std::vector<std::string> log;
    size_t answered = 0;
    std::vector<Panel> panels;

private:
    GitRepo read() const { return root_.empty() ? GitRepo{} : readRepo(root_); }
};

}  // namespace tolva::app::git::testing
