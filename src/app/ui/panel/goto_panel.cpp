/*
 * Chooses the picker's rows by the shape of the query: an "@" goes to symbols, a location without
 * a file to the line row, the rest to files. Row actions hold the window and document weakly and
 * look at them again when picked. showGoto creates one symbol file and one entry cache per panel,
 * and the panel's list callback keeps them between keystrokes.
 */
#include "app/ui/panel/goto_panel.h"

#include <algorithm>
#include <utility>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/opening/open.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app::panel {
namespace {

Rows lineRows(App& a, const GotoLoc& loc) {
    const auto d = a.current();
    // Without a current document there is no list at all, which differs from an empty one. For ":"
    // and ":0" the row is a hint without a pick action.
    if (!d) return std::nullopt;
    Item row;
    row.detail = d->name(Messages(platform::msgfmt::currentLocale()));
    if (loc.line > 0) {
        row.label = PanelGoToLine(loc.line);
        row.pick = [weak = std::weak_ptr(d), line = loc.line, col = loc.col] {
            if (const auto doc = weak.lock()) goToLine(*doc, line, col);
        };
    } else {
        row.label = PanelTypeLine();
    }
    return std::vector<Item>{std::move(row)};
}

// A row for an entry: an open document is shown, a file opened, either at
// the location when there is one. A tab closed since opens its file, or does
// nothing for an untitled one.
Item gotoItem(App& a, const GotoFile& e, int64_t line, int64_t col) {
    Item row;
    row.label = e.label;
    row.detail = e.detail;
    row.tab = e.tab;
    // A path is set only when no live document stands behind the row.
    if (e.tab.expired()) row.path = e.path;
    row.pick = [weakApp = a.weak_from_this(), tab = e.tab, path = e.path, line, col] {
        const auto w = weakApp.lock();
        if (!w) return;
        // The document can still be alive after leaving the window, so its group is checked as
        // well; failing that, the path is opened.
        if (const auto d = tab.lock(); d && w->groupOf(d.get())) {
            w->show(d);
            goToLine(*d, line, col);
            return;
        }
        if (path.empty()) return;
        // The caret moves from the callback, in the window handed to it, and only if the document
        // is found there by path.
        open(*w, {path}, [path, line, col](App& at) {
            if (const auto d = at.docAt(path)) goToLine(*d, line, col);
        });
    };
    return row;
}

Rows fileRows(App& a, const GotoLoc& loc, GotoCache& cache) {
    const std::vector<GotoFile>& entries = cache.list(a);
    std::vector<Item> rows;
    const auto add = [&](const GotoFile& e) { rows.push_back(gotoItem(a, e, loc.line, loc.col)); };
    // Reached for an empty query: the first entries in cache order, without scoring.
    if (loc.file.empty()) {
        for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), kGotoRows); ++i)
            add(entries[i]);
        return rows;
    }
    const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(loc.file);
    const auto best = fuzzy::rankTopPruned(
        entries, kGotoRows, [&](const GotoFile& e, int64_t t) { return scoreGotoFile(q, e, t); });
    // No ranking result still returns an empty list, not an absent one.
    if (best) std::ranges::for_each(*best, add);
    return rows;
}

}  // namespace

Rows gotoList(App& a, std::string_view query, const std::shared_ptr<SymbolFile>& sf,
              GotoCache& cache, const std::shared_ptr<Panel>& asker) {
    // The last "@" splits the query, so "a@b@c" gives "a@b" and "c". This comes before the
    // location parse, which leaves colons in a symbol query alone.
    if (const auto at = query.rfind('@'); at != std::string_view::npos)
        return symbolList(a, query.substr(0, at), query.substr(at + 1), sf, cache, asker);
    const GotoLoc loc = parseGotoLoc(query);
    if (loc.ok && loc.file.empty()) return lineRows(a, loc);
    return fileRows(a, loc, cache);
}

void showGoto(App& a, std::string_view query) {
    if (const auto host = project::hostOf(a); host && !host->project().folders.empty())
        project::indexFolders(host);
    auto sf = std::make_shared<SymbolFile>();
    auto cache = std::make_shared<GotoCache>();
    // The panel itself, once stored: its list marks it loading.
    auto self = std::make_shared<std::weak_ptr<Panel>>();
    Panel p;
    p.query = query;
    // The panel owns this callback, so it holds the panel weakly to avoid a cycle. Until openPanel
    // has returned, me is null and the listing has to work without it.
    p.list = [weakApp = a.weak_from_this(), sf, cache, self](std::string_view q) -> Rows {
        const auto w = weakApp.lock();
        const auto me = self->lock();
        if (!w) return std::nullopt;
        // Cleared before listing, so that the listing can set it again.
        if (me) me->loading = false;
        return gotoList(*w, q, sf, *cache, me);
    };
    p.stale = true;
    *self = openPanel(a, std::move(p));
}

}  // namespace tolva::app::panel
