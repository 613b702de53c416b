#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/model_slots.h"
#include "app/services/git/commit.h"
#include "app/services/git/commit_read.h"
#include "app/services/git/github.h"
#include "app/services/slots/git_view_slots.h"
#include "app/ui/git_views/commit_rows.h"
#include "platform/shell/background.h"

// A commit view: a tab (kind `commit`) showing one commit, or the staged or
// unstaged changes of a worktree, as files with their hunks. This file holds
// its model, how one is opened and how it is loaded; commit_rows.h lays it
// out as rows and commit_tab.h draws it. UI thread, except where said.
namespace tolva::app {
struct App;
}

namespace tolva::app::git {

struct ChangesEnv;

class CommitView : public AttachedView {
public:
    // Hash "staged" or "unstaged" for a worktree view, which leaves the
    // other fields empty.
    Commit commit;
    std::string root;   // the repository every read runs in
    std::string body;   // the whole message, trimmed
    bool more = false;  // the header shows the whole message
    std::vector<CommitFile> files;
    bool loaded = false;  // a load has arrived; until then only the bar shows
    bool unified = false;
    std::vector<DiffRow> rows;
    bool dirty = false;  // `rows` are rebuilt before the next frame
    uint64_t gen = 0;    // of the latest load; older results are dropped
    // A file path to scroll to once the rows are shown.
    std::string at;
    // The repository's page on the hosting service; commit views only.
    std::string github;

    // "staged" or "unstaged".
    bool worktree() const;
    // "Staged Changes", "Unstaged Changes", else the short hash, " — " and
    // the subject.
    std::string title() const override;
    // Lays `rows` out from `files` again.
    void buildRows();
    // Folds or unfolds every file.
    void foldAll(bool folded);
};

// The commit view of `commit` in `root` shown in `a`: an open one whose
// hash and root equal these byte for byte (not loaded again), else a new
// tab at the end of the focused group, loaded in the background. Callers
// that want a file in view set `at` on the returned view.
std::shared_ptr<CommitView> showCommitIn(App& a, const std::string& root, const Commit& commit);

// The Changes tab's `showCommit`: the "staged" or "unstaged" view of `root`
// shown in `a`, scrolled to `path`.
void showChangeIn(App& a, const std::string& root, std::string_view hash, const std::string& path);

// Points the Changes tab's `showCommit` at `showChangeIn` of `a`.
void fillCommitSlot(ChangesEnv& env, std::weak_ptr<App> a);

// Reads `v` again in the background through `slots` (a window's
// `services().commit`); only the newest read is applied, with the folds of
// the files still listed carried over by path. Background work goes through
// `poster`.
void loadCommit(const CommitSlots& slots, const std::shared_ptr<CommitView>& v,
                const platform::shell::Poster& poster, std::string fallbackEncoding);

// Loads again every worktree view of `a` whose root is `root`: what a
// refresh of the worktree's state calls.
void reloadWorktreeViews(App& a, const std::string& root);

// The commit view a tab shows; none for other tabs.
CommitView* commitViewOf(const Doc& d);

}  // namespace tolva::app::git
