/*
 * Connects one window's history, comparisons and blame to the slots its views draw from.
 * `installGitViews` makes the shared `GitViews`, has the slots call it and stores it in the app's
 * parts, where `gitViewsOf` finds it. Commits are read into one `History`, either at once or, when
 * it is marked stale, the next time `historyView` draws it. Blame is kept per document: `blaming`
 * creates the state, `blamingOf` only looks it up, `syncBlame` updates it and `withBlame` adds it
 * to the editor.
 */
#include "app/ui/git_views/history_install.h"

#include <chrono>

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/window_parts.h"
#include "app/services/commands/side_bar_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/project/project_slots.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"
#include "app/ui/git_views/blame_view.h"
#include "app/ui/git_views/compare.h"
#include "app/ui/git_views/compare_view.h"
#include "app/ui/git_views/history_view.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::git {

namespace ui = platform::ui;

namespace {

int64_t wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Comparison, commit, results and preview tabs can be of the text kind too, so the kind alone
// isn't enough.
bool plainText(const Doc& d) {
    return d.kind == DocKind::text && !d.comparison && !d.commit && !d.results && !d.preview;
}

// Without a project host the path comes back unchanged, so the header still has something to show.
std::string relIn(App& a, std::string_view path) {
    const auto host = project::hostOf(a);
    return host ? host->project().rel(path) : std::string(path);
}

}  // namespace

void staleBlames(const Tolva& t, const Doc& d) {
    for (const auto& w : t.wins)
        if (GitViews* views = gitViewsOf(*w)) views->staleBlame(d);
}

// The app is held weakly because its parts own this object; a strong pointer would be a cycle that
// keeps both alive.
GitViews::GitViews(const std::shared_ptr<App>& a, std::function<std::string()> clipboard)
    : app_(a), clipboard_(std::move(clipboard)) {}

void GitViews::openCommit(const std::string& root, const Commit& commit, const std::string& at) {
    const auto a = app();
    if (a && a->services().gitView.showCommitIn)
        a->services().gitView.showCommitIn(*a, root, commit, at);
}

// --- history ---

ui::El GitViews::historyView(ui::Context& c, const ChangesEnv& env) {
    const auto a = app();
    if (!a) return {};
    const BranchHost& host = *opsOf(*a).git;
    // Drawing is what triggers a postponed read: a changed repository root or the stale flag
    // starts it here, and the list below is built from what `hist_` holds now.
    if (const std::string root = host.root(); root != hist_->root || hist_->stale)
        readHistory(hist_, root, host.poster());
    HistoryActions act;
    // A row is marked as selected only while the current tab shows a commit; otherwise `selected`
    // stays empty and matches none.
    if (const auto d = a->current(); d && d->commit && a->services().gitView.shownCommit)
        act.selected = a->services().gitView.shownCommit(*d);
    act.open = [this](size_t i) {
        const History& h = *hist_;
        // The index was taken when the row was built, and the history may have become shorter by
        // the time of the click. `paths` may also be shorter than `commits`; the commit then opens
        // with an empty path.
        if (i >= h.commits.size()) return;
        openCommit(h.root, h.commits[i], i < h.paths.size() ? h.paths[i] : std::string());
    };
    act.showAll = [this] {
        const auto a = app();
        if (!a) return;
        // The file filter goes before the read starts, so that the read covers the whole
        // repository, and the old commits go with it. The root is asked for again because it may
        // have changed since the row was drawn.
        hist_->file.clear();
        hist_->clearCommits();
        readHistory(hist_, opsOf(*a).git->root(), opsOf(*a).git->poster());
    };
    return historyList(c, *hist_, env, act, wallSeconds());
}

void GitViews::repositoryChanged(bool historyShown) {
    const auto a = app();
    if (!a) return;
    if (historyShown) {
        readHistory(hist_, opsOf(*a).git->root(), opsOf(*a).git->poster());
    } else {
        // Nothing shows the history now, so the read waits until `historyView` finds the flag.
        hist_->stale = true;
    }
}

void GitViews::fileHistory(std::string_view path) {
    const auto a = app();
    if (!a) return;
    const std::string root = opsOf(*a).git->root();
    if (root.empty()) return;
    // The path is resolved in the background, and the returned continuation then updates the
    // history. The path is copied into a string because the caller's view may be gone by then.
    platform::shell::background(
        opsOf(*a).git->poster(),
        [this, weak = app_, root, path = std::string(path)]() -> platform::shell::Continuation {
            auto rel = relativeIn(root, path);
            return [this, weak, root, rel = std::move(rel)] {
                const auto a = weak.lock();
                // Time has passed since the request: the window may have closed, its repository
                // may have changed, or the path may lie outside the root. `hist_` is touched only
                // after these checks, the last of which confirms that the app still uses this
                // object.
                if (!a || !rel || opsOf(*a).git->root() != root || gitViewsOf(*a) != this) return;
                // The root is settled before the file is set, because `file` is relative to it.
                if (hist_->root != root) hist_->resetTo(root);
                hist_->file = *rel;
                hist_->clearCommits();
                if (a->services().gitView.selectHistoryTab)
                    a->services().gitView.selectHistoryTab(*a);
                // With the git panel open the read starts now. Otherwise the history is marked
                // stale before the panel is shown, so that its first drawing reads it.
                if (a->side == SidePanel::git) {
                    readHistory(hist_, root, opsOf(*a).git->poster());
                } else {
                    hist_->stale = true;
                    opsOf(*a).sideBar->showPanel(SidePanel::git);
                }
            };
        });
}

bool GitViews::tracked(std::string_view path) const {
    const auto a = app();
    if (!a) return false;
    const BranchHost& host = *opsOf(*a).git;
    return git::tracked(*a, host.root(), host.repo().dir, path);
}

// --- comparisons ---

void GitViews::showCompare(Doc& d) {
    const auto a = app();
    if (a && plainText(d)) opsOf(*a).git->openPanel(comparePicker(*a, d.shared_from_this()));
}

void GitViews::compareClipboard(Doc& d) {
    const auto a = app();
    if (!a || !plainText(d)) return;
    // With no clipboard reader the comparison is made against empty text.
    std::string text = clipboard_ ? clipboard_() : std::string();
    compare(*a, textComparison(d, std::move(text), CompareClipboard(), "",
                               d.state.Document->Language()));
}

void GitViews::showUnsavedChanges(Doc& d) {
    const auto a = app();
    if (a && plainText(d)) compare(*a, unsavedComparison(d));
}

void GitViews::diffRun(Doc& d, editor::Command c) {
    if (Comparison* cmp = comparisonOf(d)) cmp->diff.Run(c);
}

// --- blame ---

bool GitViews::blameable() const {
    const auto a = app();
    const auto d = a ? a->current() : nullptr;
    return d && git::blameable(*d);
}

void GitViews::toggleBlame() {
    const auto a = app();
    const auto d = a ? a->current() : nullptr;
    if (!d || !git::blameable(*d)) return;
    // `blaming` creates the state if there is none, so the first toggle turns `shown` from its
    // initial value; the reading itself is left to `syncBlame`.
    std::shared_ptr<Blaming>& b = blaming(*d);
    b->shown = !b->shown;
}

std::shared_ptr<Blaming>& GitViews::blaming(Doc& d) {
    // Entries of closed documents are dropped here, whenever a state is asked for, so closing a
    // tab needs no call to this class.
    std::erase_if(blames_, [](const auto& e) { return e.second.doc.expired(); });
    Entry& e = blames_[&d];
    // The key is a bare address, which a new document can reuse. The weak pointer tells the two
    // apart, and an entry that doesn't belong to `d` is replaced instead of passing on the old
    // blame.
    if (!e.blame || e.doc.lock().get() != &d) e = {d.weak_from_this(), std::make_shared<Blaming>()};
    return e.blame;
}

std::shared_ptr<Blaming> GitViews::blamingOf(const Doc& d) const {
    const auto it = blames_.find(&d);
    // The same address check as in `blaming`, but a mismatch gives null and the map stays as it
    // is.
    if (it == blames_.end() || it->second.doc.lock().get() != &d) return nullptr;
    return it->second.blame;
}

void GitViews::staleBlame(const Doc& d) {
    if (const auto b = blamingOf(d)) b->stale = true;
}

void GitViews::syncBlame(ui::Context& c, Doc& d) {
    const auto a = app();
    if (!a) return;
    // The inline note belongs only to the current document while its editor has the focus, so a
    // second visible editor doesn't show one.
    const bool inlineOn =
        a->set && a->set->InlineBlame && a->current().get() == &d && d.state.Focused();
    std::shared_ptr<Blaming> b = blamingOf(d);
    if (!b) {
        // A document that needs no blame gets no state. The gutter doesn't count here, since
        // `toggleBlame` has already made the state when it is shown.
        if (!inlineOn || !git::blameable(d)) return;
        b = blaming(d);
    }
    // A document can stop being blameable while its state exists. Both displays are then switched
    // off, and the gutter stays off until it is toggled again.
    if (!git::blameable(d)) {
        b->shown = false;
        b->hideInline(d.state);
        return;
    }
    // Either display needs the blame data; with both off, nothing is read or mapped.
    if (inlineOn || b->shown) {
        readBlame(b, d, opsOf(*a).git->poster());
        b->mapLines(d);
    }
    // Called even when the inline note is off, with `inlineOn` telling it so. The callback lets it
    // ask for a later frame, since the note depends on time as well as on input.
    restBlame(*b, d, inlineOn, c.now(), wallSeconds(), [&c](ui::Time t) { c.requestFrameAt(t); });
}

ui::El GitViews::withBlame(ui::Context& c, Doc& d, ui::El editor) {
    const auto a = app();
    const std::shared_ptr<Blaming> b = blamingOf(d);
    if (!a || !b) return editor;
    BlameGutter g;
    g.contentFont = a->set ? a->set->ContentFont : std::string();
    // The handler holds the blame weakly, so a click after the state was dropped does nothing and
    // the handler doesn't keep it alive.
    g.open = [this, weak = std::weak_ptr(b)](const Blamed& line) {
        if (const auto b = weak.lock()) openCommit(b->root, line, line.path);
    };
    return git::withBlame(c, b, d, editor, g);
}

GitViews* gitViewsOf(const App& a) {
    return a.parts->gitViews.get();
}

ui::El historyView(ui::Context& c, App& a, const ChangesEnv& env) {
    GitViews* v = gitViewsOf(a);
    return v ? v->historyView(c, env) : ui::El();
}

std::shared_ptr<GitViews> installGitViews(window::WindowSlots& slots, window::BarsSlots& bars,
                                          const std::shared_ptr<App>& a, window::WindowView& view,
                                          std::function<std::string()> clipboard) {
    auto views = std::make_shared<GitViews>(a, std::move(clipboard));
    const std::weak_ptr<App> weak = a;
    // The slots below keep this bare pointer, so the view must outlive them. The app is held
    // weakly and checked on each call where it is needed.
    window::WindowView* v = &view;
    slots.diffView = [weak, v](ui::Context& c, int, const std::shared_ptr<Doc>& d) {
        const auto a = weak.lock();
        // The view may have no scheme yet; an empty element is drawn until it does.
        if (!a || !v->scheme) return ui::El();
        CompareFrame f;
        f.scheme = v->scheme;
        f.chrome = theme::shell(*v);
        // Read from the slots on each call, so a find bar set after this installation is still
        // picked up.
        f.findBar = v->core().slots.findBar;
        f.rel = [weak](std::string_view path) {
            const auto a = weak.lock();
            return a ? relIn(*a, path) : std::string(path);
        };
        return diffView(c, *a, d, f);
    };
    // This slot and the next hold `views` by shared pointer, so the object lives as long as either
    // of them does.
    slots.syncBlame = [views](ui::Context& c, Doc& d) { views->syncBlame(c, d); };
    slots.withBlame = [views](ui::Context& c, Doc& d, ui::El editor) {
        return views->withBlame(c, d, editor);
    };
    bars.diffCounts = [v](ui::Context& c, Doc& d) {
        return v->scheme ? diffCounts(c, d, *v->scheme, theme::shell(*v)) : ui::El();
    };
    bars.diffLayoutButton = [v](ui::Context& c, Doc& d) {
        return v->scheme ? diffLayoutButton(c, d, theme::shell(*v)) : ui::El();
    };
    if (a) a->parts->gitViews = views;
    return views;
}

void wireGitViews(Services& services) {
    // The lambda looks up the owning `Tolva` from the window's app, because comparisons with the
    // saved file may be open in other windows too.
    services.save.diskChanged = [](App& a, const std::shared_ptr<Doc>& d) {
        if (const auto t = a.tolva.lock(); t && d) diskChanged(*t, *d);
    };
}

}  // namespace tolva::app::git
