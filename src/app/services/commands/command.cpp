/*
 * Keeps the window commands in one table with an index by id, and runs them. `initCommands` has to
 * come first: it notes the calling thread, takes the rows from `makeCommands` and then indexes
 * them. After that `run` looks a row up and calls its action with the window. Wrappers such as
 * `withDoc` and `edit` build those actions and decide at run time, from the current document or
 * repository, whether and where the work is done. The `current...` functions serve as predicates
 * for the rows.
 */
#include "app/services/commands/command.h"

#include <thread>

#include "app/services/commands/git_row_ops.h"
#include "app/services/commands/preview_ops.h"
#include "app/services/commands/text_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/git/git_run.h"
#include "app/services/git/git_view_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/search/find_ops.h"
#include "base/assert.h"

namespace tolva::app {
namespace {

struct Commands {
    std::vector<Command> table;
    // Keys view the ids inside `table` and values point at its rows, so the table must not grow,
    // shrink or be reassigned once this is filled.
    std::unordered_map<std::string_view, const Command*> index;
    std::thread::id ui;
};

Commands& commands() {
    static Commands c;
    return c;
}

bool isTextDoc(const Doc* d) {
    return d && d->kind == DocKind::text;
}

}  // namespace

WindowOps& opsOf(App& a) {
    // Every window model gets its operations when it is made
    // (`ModelSlots::windowMade`): none is a window made some other way.
    TOLVA_ASSERT(a.ops);
    return *a.ops;
}

std::span<const Command> commandTable() {
    return commands().table;
}

const Command* findCommand(std::string_view id) {
    const auto& index = commands().index;
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

void initCommands() {
    Commands& c = commands();
    if (!c.table.empty()) return;
    c.ui = std::this_thread::get_id();
    c.table = makeCommands();
    c.index.reserve(c.table.size());
    // In table order, so a later row with the same id would win.
    for (const Command& row : c.table)
        c.index.insert_or_assign(row.id, &row);
}

void run(App& a, std::string_view id) {
    // Before `initCommands` the stored id is a default one, which equals no running thread, so the
    // check also fails for a command run too early.
    TOLVA_ASSERT(std::this_thread::get_id() == commands().ui);
    if (const Command* row = findCommand(id)) row->run(a);
}

Action withDoc(DocOperation op) {
    return [op = std::move(op)](App& a) {
        auto d = a.current();
        if (isTextDoc(d.get())) op(a, *d);
    };
}

Action withSource(DocOperation op) {
    return [op = std::move(op)](App& a) {
        auto d = a.current();
        if (!d) return;
        auto s = d->source();
        if (isTextDoc(s.get())) op(a, *s);
    };
}

Action inRepo(std::function<void(GitRowOps&)> op) {
    return [op = std::move(op)](App& a) {
        WindowOps& o = opsOf(a);
        if (o.git->root().empty())
            git::notifyNoRepository(*o.git);
        else
            op(*o.gitRows);
    };
}

Action edit(editor::Command c) {
    return [c](App& a) {
        auto d = a.current();
        if (!d) return;
        if (d->kind == DocKind::comparison)
            opsOf(a).gitViews->diffRun(*d, c);
        else if (d->kind == DocKind::text)
            d->state.Run(c);
    };
}

Action convertCase(editor::Command c, bool trim) {
    return [c, trim](App& a) {
        auto d = a.current();
        if (!d) return;
        if (d->kind == DocKind::comparison)
            opsOf(a).gitViews->diffRun(*d, c);
        else if (d->kind == DocKind::text)
            opsOf(a).text->caseSpans(*d, c, trim);
    };
}

Action quickFind(std::function<bool(editor::State&)> op) {
    return withDoc([op = std::move(op)](App& a, Doc& d) {
        // `op` goes first because it may change the selection: from a bare caret, the query is
        // what the command has just selected. Its result is dropped, so the query is taken even
        // when `op` did nothing.
        op(d.state);
        std::string query = selectionQuery(d.state);
        if (!query.empty()) opsOf(a).find->setFindQuery(query);
    });
}

std::string selectionQuery(editor::State& st) {
    editor::Selection primary = st.Selection();
    if (primary.Empty() || !st.Document) return {};
    std::string text = st.Document->Slice(primary.Start(), primary.End());
    return text.find('\n') == std::string::npos ? text : std::string();
}

bool skipNext(editor::State& st) {
    editor::Selection before = st.Selection();
    // A bare caret has no occurrence to skip, so this is a plain `selectNext`.
    if (before.Empty()) return st.Run(editor::Command::selectNext);
    if (!st.Run(editor::Command::selectNext)) return false;
    editor::Selection now = st.Selection();
    std::vector<editor::Selection> kept;
    // With A and B selected, B primary, and C found next, the loop keeps A and C is added after
    // it, so B is gone. The loop passes over C as well, or it would be in the list twice.
    for (const editor::Selection& s : st.Selections())
        if (s != before && s != now) kept.push_back(s);
    kept.push_back(now);
    st.SetSelections(kept);
    return true;
}

bool currentSaved(App& a) {
    auto d = a.current();
    return d && !d->path.empty();
}

bool currentRevertable(App& a) {
    auto d = a.current();
    return isTextDoc(d.get()) && !d->path.empty();
}

bool folderHolds(std::string_view folder, std::string_view path) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    // The character after the folder must be a slash: "/a/b" holds "/a/b/c" but not "/a/bc". The
    // length test keeps the index in range. A folder is expected without a trailing slash.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool currentInProject(App& a) {
    auto d = a.current();
    if (!d || d->path.empty()) return false;
    for (const std::string& f : opsOf(a).project->folders())
        if (folderHolds(f, d->path)) return true;
    return false;
}

bool currentMarkdown(App& a) {
    auto d = a.current();
    return d && opsOf(a).previews->markdown(*d);
}

bool currentTracked(App& a) {
    auto d = a.current();
    return d && opsOf(a).gitViews->tracked(d->path);
}

bool currentBlameable(App& a) {
    return opsOf(a).gitViews->blameable();
}

bool currentLinkable(App& a) {
    return opsOf(a).gitViews->linkable();
}

}  // namespace tolva::app
