/*
 * Connects a window's git state to its view, its side bar and the shared services by filling their
 * callback slots. A read starts in readGitOf, which picks the folder with gitDirOf and passes a
 * callback that refreshes the history and the worktree views. Drawing starts in the side bar's
 * slots: gitPanel brings the panel's environment up to date, fills its lasting slots on the first
 * draw and then builds the chosen tab. The window and its git state are held weakly in callbacks
 * stored outside them, while callbacks stored inside a GitWindow point back to it plainly, which
 * avoids a ring of owners.
 */
#include "app/program/startup/git_wiring.h"

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/bases.h"
#include "app/services/git/branch_commands.h"
#include "app/services/git/remote.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_slots.h"
#include "app/services/saving/save.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/git_views/changes_slots.h"
#include "app/ui/git_views/commit_view.h"
#include "app/ui/git_views/history_install.h"
#include "app/ui/sidebar/icons.h"
#include "editor/view/widget.h"

namespace tolva::app {

namespace ui = platform::ui;

namespace {

using IconView = decltype(sidebar::SideBarSlots::iconView);

// The window's host for the git commands.
std::shared_ptr<git::BranchHost> hostOf(App& a) {
    return a.ops->git;
}

// The chosen tab is remembered while another side panel shows, so the tab alone does not tell
// whether the history is visible.
bool historyShown(const App& a, const GitWindow& g) {
    return a.side == SidePanel::git && g.tab == git::GitTab::history;
}

// The refresh of a read: the history, then the Changes tab (while the panel
// shows) and the worktree views.
void refreshViews(App& a, GitWindow& g) {
    // Called for a hidden history as well, with false, so that it learns its content is out of
    // date.
    if (g.refreshHistory) g.refreshHistory(historyShown(a, g));
    git::readWorktree(g.changes, g.repo->git.root, a.side == SidePanel::git,
                      opsOf(a).shell->poster(), g.reloadWorktreeViews);
}

// The panel's colours and settings of this frame.
void prepareEnv(GitWindow& g, const App& a, const theme::Scheme& s) {
    // The values below are written again on each draw, so a new scheme or setting shows in the
    // next one. The callbacks in `env` are left alone, which is why filling them once is enough.
    git::ChangesEnv& env = g.env;
    env.chrome = theme::chrome(s);
    env.dark = s.dark;
    env.accent = s.accent;
    const auto code = theme::editorTheme(s);
    env.added = code->Added;
    env.deleted = code->Deleted;
    env.modified = code->Modified;
    env.contentFont = a.set ? a.set->ContentFont : std::string();
    // The panel switches tabs through this pointer into `g`. `env` is itself part of `g`, so a
    // GitWindow must stay where it is once this has run.
    env.tab = &g.tab;
    // The setting overwrites the flag on every draw, so a flip made in the panel lasts because
    // saveSettings writes it back. Without settings the flag lives in `g` alone.
    if (a.set) g.treeView = a.set->GitTreeView;
    env.treeView = &g.treeView;
}

// The slots that live as long as the panel: opening files, saving the tree
// setting, the icons, and staging and the commit box.
void fillSlots(GitWindow& g, App& a, const window::WindowView* view, const IconView& iconView) {
    const std::weak_ptr<App> weak = a.weak_from_this();
    // A plain pointer is enough: the callbacks that use it are stored in `g.env` and go away with
    // `g`.
    GitWindow* gp = &g;
    g.env.saveSettings = [weak, gp] {
        auto a = weak.lock();
        auto t = a ? a->tolva.lock() : nullptr;
        if (!t) return;
        // Copied out first, so the change to the settings carries a value and no pointer to the
        // panel's state.
        const bool tree = gp->treeView;
        changeSettings(*t, [tree](Settings& s) { s.GitTreeView = tree; });
    };
    g.env.openFile = [weak](std::string path) {
        if (auto a = weak.lock()) open(*a, {std::move(path)});
    };
    // Without an icon source `env.icon` stays unset.
    if (iconView) {
        g.env.icon = [iconView, gp](std::string_view path, bool folder, bool open,
                                    ui::Color color) {
            // An unset colour falls back to the muted one, looked up through `gp` at the time of
            // the call so that it follows the present scheme.
            return iconView(path, folder, open, 16, color.set() ? color : gp->env.chrome.muted);
        };
    }
    // The message is edited in the code editor's element, in the scheme's
    // editor colours as every editor of the window.
    git::fillChangesSlots(g.env, git::GitPanel{a.ops->git, g.changes},
                          [view](ui::Context& c, editor::State& s) {
                              // `view` is a plain pointer kept past this call, so the view has to
                              // outlive the panel's slots. Its scheme is looked up on each draw,
                              // and without one the editor keeps the colours it has.
                              if (view->scheme) s.Colors = theme::editorTheme(*view->scheme);
                              return editor::View(c, s);
                          });
    g.slotsFilled = true;
}

ui::El gitPanel(ui::Context& c, App& a, GitWindow& g, const window::WindowView& view,
                const IconView& iconView) {
    // Comes before everything else here, since the tabs and both views draw from `g.env`.
    prepareEnv(g, a, *view.scheme);
    // Runs on the first draw. A different `view` or `iconView` passed later would not reach the
    // slots already filled.
    if (!g.slotsFilled) fillSlots(g, a, &view, iconView);
    ui::El panel = ui::column()
                       .grow()
                       .fillWidth()
                       .minHeight(0)
                       .padding(8, 0, 0, 0)
                       .child(git::gitTabs(c, *g.changes, g.env));
    if (g.tab == git::GitTab::changes) {
        panel.child(git::changesView(c, *g.changes, g.env));
    } else {
        // Until a history view is wired, an empty box takes up the space.
        panel.child(g.historyView ? g.historyView(c) : ui::box().grow());
    }
    return panel;
}

// The worktree, branch and sync buttons of the side-bar title.
void titleButtons(ui::Context& c, ui::El row, App& a, const GitWindow& g,
                  const window::WindowView& view) {
    const theme::Chrome chrome = theme::shell(view);
    const git::GitRepo& repo = g.repo->git;
    const std::weak_ptr<App> weak = a.weak_from_this();
    // Wraps a git command as a click action made in the arena. The host is looked up at the click,
    // and a window that has gone by then makes the click do nothing.
    const auto onHost = [&c, weak](void (*run)(const std::shared_ptr<git::BranchHost>&)) {
        return ui::ActionFn::make(c.arena(), [weak, run] {
            if (auto a = weak.lock()) run(hostOf(*a));
        });
    };
    // This button keeps its width, up to 120, when the title gets narrow. The branch button below
    // has neither rule, so it is the one that can give way.
    row.child(sidebar::gitButton(c, chrome, sidebar::worktreeIcon(14, chrome.muted),
                                 c.arena().copy(repo.tree), GitSwitchWorktree(),
                                 onHost(git::showWorktrees))
                  .shrink(0)
                  .maxWidth(120));
    row.child(sidebar::gitButton(c, chrome, sidebar::branchIcon(14, chrome.muted),
                                 c.arena().copy(repo.branch), GitSwitchBranch(),
                                 onHost(git::showBranches)));
    // No button is added when the host has no sync action to offer.
    if (auto sync = git::syncButton(hostOf(a))) {
        row.child(sidebar::gitButton(c, chrome, {}, c.arena().copy(sync->text), sync->tooltip,
                                     ui::ActionFn::make(c.arena(), std::move(sync->click)))
                      .shrink(0));
    }
}

// The bases of `docs` in `a`'s window, by the diff target setting.
void readBasesIn(App& a, const std::vector<std::shared_ptr<Doc>>& docs) {
    if (docs.empty()) return;
    // Blames are marked stale before the bases are read. If the application is gone this step is
    // skipped, but the bases are still asked for.
    if (const auto t = a.tolva.lock())
        for (const auto& d : docs)
            git::staleBlames(*t, *d);
    // The comparison is with the index when the window has no settings.
    git::readBases(docs, a.set ? a.set->GitDiffTarget : std::string("index"),
                   opsOf(a).shell->poster());
}

}  // namespace

std::string gitDirOf(App& a, const GitWindow& g) {
    const std::shared_ptr<Doc> d = a.current();
    // Stays empty without an active document, before wireCommitViews has filled the slot, and for
    // a tab that is no commit view.
    const std::optional<std::string> commitRoot =
        d && g.commitRoot ? g.commitRoot(*d) : std::nullopt;
    const auto host = project::hostOf(a);
    // Stands in for the project folders of a window without a project host.
    static const std::vector<std::string> none;
    return git::gitDir(host ? host->project().folders : none, commitRoot,
                       d ? std::string_view(d->path) : std::string_view());
}

void readGitOf(App& a, const std::shared_ptr<GitWindow>& g) {
    git::readGit(g->repo, gitDirOf(a, *g), opsOf(a).shell->poster(),
                 [weak = a.weak_from_this(), wg = std::weak_ptr(g)] {
                     // Both are held weakly, so a read that ends after the window has gone
                     // refreshes nothing.
                     auto a = weak.lock();
                     auto g = wg.lock();
                     if (a && g) refreshViews(*a, *g);
                 });
}

void installGit(window::WindowSlots& slots, const std::shared_ptr<App>& a, window::WindowView& view,
                sidebar::SideBarSlots& sideBarSlots, const std::shared_ptr<GitWindow>& g) {
    const std::weak_ptr<GitWindow> wg = g;
    const std::weak_ptr<App> weak = a;
    // Kept as a plain pointer by the panel and title slots, so the view must outlive them.
    window::WindowView* v = &view;
    slots.syncGit = [wg](App& a) {
        auto g = wg.lock();
        // Reads when the wanted folder differs from the one followed, for example after a switch
        // from a tab in one repository to a tab in another. Reading the same folder anew takes a
        // direct call of readGitOf.
        if (g && gitDirOf(a, *g) != g->repo->git.dir) readGitOf(a, g);
    };
    sideBarSlots.hasRepository = [wg] {
        auto g = wg.lock();
        return g && !g->repo->git.root.empty();
    };
    sideBarSlots.readGitPanel = [weak, wg] {
        auto a = weak.lock();
        auto g = wg.lock();
        if (!a || !g) return;
        // This read belongs to the panel being shown, so the tab decides by itself and `side` is
        // not consulted as in historyShown.
        if (g->refreshHistory) g->refreshHistory(g->tab == git::GitTab::history);
        git::readChanges(g->changes, g->repo->git.root, opsOf(*a).shell->poster());
    };
    // The panel keeps the slots it was built with, so its own icons reach
    // the Changes tab too.
    sideBarSlots.gitPanel = [weak, wg, v, iconView = sideBarSlots.iconView](ui::Context& c) {
        auto a = weak.lock();
        auto g = wg.lock();
        // An empty element stands in until the view has a scheme, which the drawing code
        // dereferences.
        if (!a || !g || !v->scheme) return ui::El();
        return gitPanel(c, *a, *g, *v, iconView);
    };
    sideBarSlots.titleButtons = [weak, wg, v](ui::Context& c, ui::El row) {
        auto a = weak.lock();
        auto g = wg.lock();
        if (a && g && v->scheme) titleButtons(c, row, *a, *g, *v);
    };
}

// The services are shared between windows, so each callback is given the window and asks `of` for
// its git side. Where `of` returns null, nothing is read.
void wireGitSlots(Services& services, std::function<GitWindow*(const App&)> of) {
    services.open.readBases = readBasesIn;
    SaveSlots& save = services.save;
    save.readBases = [](App& a, const std::shared_ptr<Doc>& d) { readBasesIn(a, {d}); };
    save.readWorktree = [of](App& a) {
        if (GitWindow* g = of(a))
            git::readWorktree(g->changes, g->repo->git.root, a.side == SidePanel::git,
                              opsOf(a).shell->poster(), g->reloadWorktreeViews);
    };
}

void wireCommitViews(GitWindow& g, const std::weak_ptr<App>& a) {
    git::fillCommitSlot(g.env, a);
    // gitDirOf uses this answer, so the repository shown can follow a commit view's tab.
    g.commitRoot = [](const Doc& d) -> std::optional<std::string> {
        const git::CommitView* v = git::commitViewOf(d);
        return v ? std::optional<std::string>(v->root) : std::nullopt;
    };
    g.reloadWorktreeViews = [a](const std::string& root) {
        if (auto w = a.lock()) git::reloadWorktreeViews(*w, root);
    };
}

void wireHistoryView(GitWindow& g, const std::weak_ptr<App>& a) {
    GitWindow* gp = &g;
    g.historyView = [a, gp](ui::Context& c) {
        auto w = a.lock();
        // gitPanel has run prepareEnv before it calls this, so `env` already holds the colours and
        // settings of the present draw.
        return w ? git::historyView(c, *w, gp->env) : ui::box().grow();
    };
    g.refreshHistory = [a](bool shown) {
        auto w = a.lock();
        // Does nothing when the window is gone or has no git views.
        if (git::GitViews* v = w ? git::gitViewsOf(*w) : nullptr) v->repositoryChanged(shown);
    };
}

void wireGitViewSlots(Services& services, std::function<GitWindow*(App&)> of) {
    git::ViewSlots& h = services.gitView;
    h.showCommitIn = [](App& a, const std::string& root, const git::Commit& commit,
                        const std::string& at) { git::showCommitIn(a, root, commit)->at = at; };
    h.shownCommit = [](const Doc& d) {
        const git::CommitView* v = git::commitViewOf(d);
        // An empty hash means that the tab is no commit view.
        return v ? v->commit.hash : std::string();
    };
    h.selectHistoryTab = [of = std::move(of)](App& a) {
        // Chooses the tab and leaves the side panel as it is, so this does not bring the git panel
        // into view.
        if (GitWindow* g = of(a)) g->tab = git::GitTab::history;
    };
}

}  // namespace tolva::app
