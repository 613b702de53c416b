/*
 * Runs the Find in Files panel and its search. `searchInFiles` first gathers all it needs from the
 * window (matcher, snapshots of open texts, scope and job token), shows a "searching" text in the
 * results tab, and hands the work to the background. The continuation that comes back fills the
 * tab only if its token is still accepted and a group of the window still holds the tab.
 */
#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window_parts.h"
#include "app/services/commands/command.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/project/exclude.h"
#include "app/services/project/project_ops.h"
#include "app/services/search/search.h"

namespace tolva::app::search {
namespace {

namespace shell = platform::shell;

std::vector<Source> openSources(App& a) {
    std::vector<Source> out;
    const Messages m;
    for (const std::shared_ptr<Doc>& d : a.allDocs()) {
        if (d->kind != DocKind::text) continue;
        Source s;
        // An untitled document is listed by its display name and keeps an empty `path`.
        s.name = d->path.empty() ? d->name(m) : d->path;
        s.path = d->path;
        s.d = d;
        s.open = true;
        // A snapshot keeps the search on the text as it is now, whatever is typed while it runs.
        // Without a buffer the text stays empty.
        if (d->state.Document) s.text = d->state.Document->Snapshot();
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

std::string Results::title() const {
    return FindResults();
}

Search::Search(std::weak_ptr<App> app) : app_(std::move(app)) {}

Search::~Search() {
    fif.finding.stop();
    fif.replacing.stop();
}

Search* searchOf(const App& a) {
    return a.parts->search.get();
}

bool Search::holds(const std::shared_ptr<Doc>& d) const {
    const auto a = app();
    // Accepts null, so the result of a failed lock can be passed straight in.
    return a && d && a->groupOf(d.get()) != nullptr;
}

void Search::showFindInFiles(std::string_view where) {
    const auto a = app();
    if (!a) return;
    // The find bar's options are taken over only when the panel opens; calling this again while it
    // is open keeps those chosen in the panel.
    if (!fif.open) {
        fif.caseSens = find.caseSens;
        fif.wholeWord = find.wholeWord;
        fif.regex = find.regex;
    }
    fif.open = true;
    fif.focus = true;
    if (const auto d = a->current(); d && d->kind == DocKind::text) {
        // The selection wins, then the panel's previous query, and the find bar's query comes
        // last.
        std::string q = selectionQuery(d->state);
        if (!q.empty()) fif.query = std::move(q);
    }
    if (fif.query.empty()) fif.query = find.query;
    if (!where.empty())
        fif.where = where;
    else if (fif.where.empty())
        fif.where =
            opsOf(*a).project->folders().empty() ? project::kOpenFiles : project::kOpenFolders;
}

void Search::closeFindInFiles() {
    fif.open = false;
    // Only a running replacement is stopped; a search goes on, and `searchInFiles` closes the
    // panel itself.
    fif.replacing.stop();
    if (const auto a = app()) a->focusGroup(a->focus);
}

std::optional<Prepared> Search::prepareSearch(JobSlot& job) {
    const auto a = app();
    // An empty query ends silently; only an invalid expression is reported to the user.
    if (!a || fif.query.empty()) return std::nullopt;
    auto matcher = project::FindMatcher::make(fif.query, fif.regex, fif.caseSens, fif.wholeWord);
    if (!matcher) {
        opsOf(*a).shell->notifyError(StatusInvalidRegex());
        return std::nullopt;
    }
    Prepared p;
    p.matcher = std::make_shared<const project::FindMatcher>(std::move(*matcher));
    p.sources = openSources(*a);
    p.scope = project::parseWhere(fif.where, opsOf(*a).project->folders());
    // Without settings, or with a pattern list left unset, the default excludes apply.
    const Settings* s = a->set.get();
    p.scope.folderExcl =
        project::patternsOr(s && s->FolderExcludePatterns ? &*s->FolderExcludePatterns : nullptr,
                            project::defaultFolderExcludes());
    p.scope.fileExcl =
        project::patternsOr(s && s->FileExcludePatterns ? &*s->FileExcludePatterns : nullptr,
                            project::defaultSearchExcludes());
    // Started last, so an empty query or invalid expression leaves the slot's job untouched.
    p.token = job.start();
    return p;
}

std::string Search::searchOptions() const {
    std::string names;
    auto add = [&](bool on, std::string text) {
        if (!on) return;
        if (!names.empty()) names += ", ";
        names += text;
    };
    add(fif.regex, FindRegex());
    add(fif.caseSens, FindCaseSensitive());
    add(fif.wholeWord, FindWholeWord());
    // The leading space lets callers append it directly: two options give " (first, second)", none
    // gives an empty string.
    return names.empty() ? names : " (" + names + ")";
}

void Search::searchInFiles() {
    std::optional<Prepared> p = prepareSearch(fif.finding);
    if (!p) return;
    const auto a = app();
    fif.open = false;
    const std::shared_ptr<Doc> tab = resultsTab();
    show(*tab, {FindResultsSearching(fif.query) + "\n", {}, {}});
    std::string header = fif.query;
    std::string suffix = searchOptions();
    // Copied here, like `knobs` below, so the background work does not read the window's settings.
    std::string fallback = a->set ? a->set->FallbackEncoding : std::string();
    shell::background(
        opsOf(*a).shell->poster(),
        [self = weak_from_this(), p = std::move(*p), header = std::move(header),
         suffix = std::move(suffix), fallback = std::move(fallback),
         knobs = knobs]() mutable -> shell::Continuation {
            Outcome out =
                searchFiles(p.token, *p.matcher, p.sources, fallback, kFindLimit, p.scope, knobs);
            return [self, token = p.token, out = std::move(out), query = std::move(header),
                    suffix = std::move(suffix)]() mutable {
                const auto s = self.lock();
                // The weak pointer lets the Search be destroyed meanwhile; a token that `finish`
                // refuses also drops the results.
                if (!s || !s->fif.finding.finish(token)) return;
                const auto tab = s->fif.tab.lock();
                // The tab may have been closed during the search, in which case the results have
                // nowhere to go.
                if (!s->holds(tab)) return;
                show(*tab, formatResults(FindResultsHeader(out.searched, query) + suffix, out.files,
                                         out.searched, out.matches));
            };
        });
}

}  // namespace tolva::app::search
