#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/git/commit.h"
#include "app/services/git/commit_read.h"
#include "app/services/git/github.h"
#include "app/services/git/history.h"

// The slots of the git views (ui/git_views/): what the history, blame and
// commit views reach of parts built elsewhere, held in the services record.
namespace tolva::app::git {

// What these views reach of parts built elsewhere; unset ones do nothing.
struct ViewSlots {
    // Opens `commit` of `root` in a commit view tab showing the file `at`
    // (empty: the whole commit) (commit view).
    std::function<void(App&, const std::string& root, const Commit& commit, const std::string& at)>
        showCommitIn;
    // The full hash a commit view tab shows; empty for any other tab
    // (commit view).
    std::function<std::string(const Doc&)> shownCommit;
    // Selects the git panel's History tab (git panel).
    std::function<void(App&)> selectHistoryTab;
};

// What loading reads, replaceable in tests; any thread.
struct CommitSlots {
    std::function<CommitRead(const std::string& root, std::string_view hash,
                             std::string_view fallbackEncoding)>
        read = [](const std::string& root, std::string_view hash, std::string_view encoding) {
            return readCommit(root, hash, encoding);
        };
    std::function<GithubRemote(std::string_view root)> remote = [](std::string_view root) {
        return githubRepo(root);
    };
};

}  // namespace tolva::app::git
