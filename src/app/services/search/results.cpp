/*
 * Shows find results in a tab of their own and leads from a result to its place in the source.
 * `resultsTab` finds or makes the tab, and `show` fills it with text and the matching list of
 * hits. `openResult` and `stepResult` then pick a hit, share the current position in `at`, and
 * pass the hit to `openHit`.
 */
#include <algorithm>

#include "app/model/workspace/group.h"
#include "app/services/opening/open.h"
#include "app/services/search/search.h"

namespace tolva::app::search {
namespace {

Results* resultsOf(Doc& d) {
    return dynamic_cast<Results*>(d.results.get());
}

// The hit's line (kept within the document) selected from its start column
// to its end, both kept within the line: the text may have changed since.
void selectHit(Doc& d, const Hit& h) {
    d.state.ensure();
    editor::Buffer& b = *d.state.Document;
    // The inner `max` keeps the upper bound from falling below 0, which `clamp` requires.
    const int64_t line = std::clamp<int64_t>(h.line, 0, std::max<int64_t>(0, b.LineCount() - 1));
    const int64_t start = b.Offset({line, 0});
    const auto len = int64_t(b.Line(line).size());
    d.state.GoTo({line, 0});
    // If the line has shrunk to 3 bytes, a hit at 5 to 8 becomes an empty selection at its end.
    d.state.Select(start + std::clamp<int64_t>(h.start, 0, len),
                   start + std::clamp<int64_t>(h.end, 0, len));
}

}  // namespace

std::shared_ptr<Doc> Search::resultsTab() {
    const auto a = app();
    if (!a) return nullptr;
    if (auto tab = fif.tab.lock(); holds(tab)) {
        a->show(tab);
        return tab;
    }
    auto d = newDoc("", "");
    d->results = std::make_shared<Results>();
    d->kind = DocKind::results;
    d->state.ReadOnly = true;
    d->state.LineNumbers = editor::LineNumbers::none;
    d->state.NoFolding = true;
    d->state.NoIndentGuides = true;
    a->groups[size_t(a->focus)]->docs.push_back(d);
    a->show(d);
    fif.tab = d;
    return d;
}

void Search::show(Doc& d, ResultsText r) {
    d.state.ensure();
    d.state.Document->Reset(std::move(r.text));
    d.saved = d.state.Document->Snapshot();
    d.state.SetSelections({editor::Selection{0, 0}});
    if (Results* res = resultsOf(d)) {
        res->hits = std::move(r.hits);
        res->spans = std::move(r.spans);
        res->marks.clear();
        res->color = {};
        // No current result: the next step forward starts at the first hit, a step back at the
        // last.
        res->at = -1;
    }
}

void Search::openResult(Doc& results, int64_t row) {
    Results* res = resultsOf(results);
    if (!res) return;
    // The hits must be sorted by row. A file's heading row finds the first hit below it, whose
    // `head` equals that row; blank and summary rows match neither test.
    const auto it = std::lower_bound(res->hits.begin(), res->hits.end(), row,
                                     [](const Hit& h, int64_t r) { return h.row < r; });
    if (it == res->hits.end() || (it->row != row && it->head != row)) return;
    res->at = it - res->hits.begin();
    openHit(*it);
}

void Search::stepResult(int delta) {
    const auto tab = fif.tab.lock();
    Results* res = tab && holds(tab) ? resultsOf(*tab) : nullptr;
    if (!res || res->hits.empty()) return;
    const auto n = int64_t(res->hits.size());
    if (res->at >= 0)
        res->at = ((res->at + delta) % n + n) % n;
    else
        res->at = delta <= 0 ? n - 1 : 0;
    const Hit h = res->hits[size_t(res->at)];
    tab->state.GoTo({h.row, 0});
    openHit(h);
}

void Search::openHit(const Hit& h) {
    const auto a = app();
    if (!a) return;
    if (h.path.empty()) {
        const auto d = h.d.lock();
        if (!holds(d) || d->kind != DocKind::text) return;
        a->show(d);
        selectHit(*d, h);
        return;
    }
    // The selection waits for the callback, and the hit is captured by value because the caller's
    // reference may not last that long.
    open(*a, {h.path}, [h](App& w) {
        const auto d = w.docAt(h.path);
        if (d && d->kind == DocKind::text) selectHit(*d, h);
    });
}

}  // namespace tolva::app::search
