/*
 * Opens commits and staged or unstaged changes as tabs and fills them in the background.
 * `showCommitIn` reuses a matching tab or adds a new one and hands it to `loadCommit`, which reads
 * off the UI thread and applies the answer in a continuation. Each load takes a number from `gen`,
 * so that an answer overtaken by a later load is dropped. Changes to `files` only set `dirty`; the
 * rows follow when `buildRows` runs.
 */
#include "app/ui/git_views/commit_view.h"

#include <future>
#include <unordered_map>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/slots/services.h"
#include "app/ui/git_views/changes_panel.h"
#include "base/assert.h"

namespace tolva::app::git {
namespace {

namespace shell = platform::shell;

shell::Poster posterOf(const App& a) {
    return a.ops ? a.ops->git->poster() : shell::Poster();
}

std::string fallbackEncodingOf(const App& a) {
    return a.set ? a.set->FallbackEncoding : std::string();
}

// The folds of the files still listed after a reload, by path.
void carryFolds(const std::vector<CommitFile>& from, std::vector<CommitFile>& to) {
    // The keys are views into the paths of `from`, so `from` must stay unchanged while the map is
    // in use.
    std::unordered_map<std::string_view, bool> folded;
    for (const CommitFile& f : from)
        folded.emplace(f.path, f.folded);
    for (CommitFile& f : to) {
        // A file that was not listed before keeps the fold state its read gave it.
        if (auto it = folded.find(f.path); it != folded.end()) f.folded = it->second;
    }
}

}  // namespace

bool CommitView::worktree() const {
    return commit.hash == kStaged || commit.hash == kUnstaged;
}

std::string CommitView::title() const {
    if (commit.hash == kStaged) return ChangesStagedTitle();
    if (commit.hash == kUnstaged) return ChangesUnstagedTitle();
    return commit.shortHash + " \u2014 " + commit.subject;
}

void CommitView::buildRows() {
    rows = git::buildRows(files, unified, worktree());
    dirty = false;
}

void CommitView::foldAll(bool folded) {
    // Sets only the flags; the rows on screen stay as they were until `buildRows` runs.
    for (CommitFile& f : files)
        f.folded = folded;
    dirty = true;
}

CommitView* commitViewOf(const Doc& d) {
    return dynamic_cast<CommitView*>(d.commit.get());
}

std::shared_ptr<CommitView> showCommitIn(App& a, const std::string& root, const Commit& commit) {
    for (const auto& g : a.groups) {
        for (const auto& d : g->docs) {
            auto v = std::dynamic_pointer_cast<CommitView>(d->commit);
            // The hashes are compared whole, so a short hash does not find the tab opened with the
            // full one.
            if (v && v->commit.hash == commit.hash && v->root == root) {
                a.show(d);
                return v;
            }
        }
    }
    auto v = std::make_shared<CommitView>();
    v->commit = commit;
    v->root = root;
    // The setting is copied once, at opening; a reused tab keeps the layout it has.
    v->unified = a.set && a.set->DiffUnified;
    auto d = newDoc("", "");
    d->kind = DocKind::commit;
    d->commit = v;
    d->state.ReadOnly = true;
    a.groups[static_cast<size_t>(a.focus)]->docs.push_back(d);
    a.show(d);
    // Comes after `commit` and `root` are set, because the load copies both when it starts.
    loadCommit(a.services().commit, v, posterOf(a), fallbackEncodingOf(a));
    return v;
}

void showChangeIn(App& a, const std::string& root, std::string_view hash, const std::string& path) {
    Commit c;
    c.hash = std::string(hash);
    // Set for a reused view too, so choosing another file in the Changes tab moves a view that is
    // already open.
    showCommitIn(a, root, c)->at = path;
}

void fillCommitSlot(ChangesEnv& env, std::weak_ptr<App> a) {
    // Held weakly so that the slot does not keep a closed window alive; a call after that does
    // nothing.
    env.showCommit = [a = std::move(a)](const std::string& root, std::string_view hash,
                                        const std::string& path) {
        if (auto w = a.lock()) showChangeIn(*w, root, hash, path);
    };
}

void loadCommit(const CommitSlots& slots, const std::shared_ptr<CommitView>& v,
                const shell::Poster& poster, std::string fallbackEncoding) {
    TOLVA_ASSERT(slots.read && slots.remote);
    const uint64_t g = ++v->gen;
    std::weak_ptr<CommitView> weak = v;
    // The task gets copies of the root, hash and slots and only a weak reference to the view, so
    // closing the tab during a read is harmless to it.
    background(poster, [root = v->root, hash = v->commit.hash, worktree = v->worktree(),
                        encoding = std::move(fallbackEncoding), slots, g, weak]() mutable {
        std::future<GithubRemote> remote;
        // The remote lookup runs beside the read, so the two waits overlap. It borrows `root` from
        // this task, which holds because `get` waits for it below. Worktree views start no lookup,
        // which leaves the future invalid and `github` empty.
        if (!worktree) remote = std::async(std::launch::async, [&] { return slots.remote(root); });
        CommitRead read = slots.read(root, hash, encoding);
        std::string github = remote.valid() ? remote.get().web : std::string();
        return shell::Continuation(
            [read = std::move(read), github = std::move(github), g, weak]() mutable {
                const std::shared_ptr<CommitView> v = weak.lock();
                // With two loads under way `gen` is 2, so the answer carrying 1 stops here,
                // whichever arrives first.
                if (!v || v->gen != g) return;
                // Must run before `files` is replaced, since the old list is where the folds are
                // read from.
                carryFolds(v->files, read.files);
                v->body = std::move(read.body);
                v->files = std::move(read.files);
                v->loaded = true;
                v->dirty = true;
                v->github = std::move(github);
            });
    });
}

void reloadWorktreeViews(App& a, const std::string& root) {
    for (const auto& d : a.allDocs()) {
        auto v = std::dynamic_pointer_cast<CommitView>(d->commit);
        // Commit tabs are passed over: a hash names fixed content, while staged and unstaged
        // changes move on.
        if (v && v->worktree() && v->root == root)
            loadCommit(a.services().commit, v, posterOf(a), fallbackEncodingOf(a));
    }
}

}  // namespace tolva::app::git
