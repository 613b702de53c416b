/*
 * Lists the symbols for the "@" part of a query and makes the rows that jump to them. symbolList
 * chooses the source, ranks its symbols and builds the rows. An open document is listed at once
 * from the symbol cache. A file on disk is read by a task while the panel gets no rows; the
 * finished task stores its result in the shared SymbolFile and marks the panel stale, so the next
 * listing finds it. The generation number ties a result to the request that started it.
 */
#include "app/ui/panel/symbols.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "app/model/workspace/group.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/opening/open.h"
#include "app/services/opening/read_open.h"
#include "app/services/slots/services.h"
#include "app/ui/panel/panel.h"
#include "editor/syntax/languages.h"

namespace tolva::app::panel {
namespace {

bool plainText(const Doc& d) {
    // Comparisons and commits are ruled out separately, as the kind alone does not exclude them.
    return d.kind == DocKind::text && !d.comparison && !d.commit;
}

void resetTo(SymbolFile& sf, const std::shared_ptr<Doc>& d, std::string path) {
    // Makes a read still running drop its result, so a change of source has to go through here.
    // The resolved fields stay, as they depend on the query and the entries, not on the source.
    ++sf.gen;
    sf.d = d;
    sf.path = std::move(path);
    sf.buf.reset();
    sf.syms.clear();
    sf.loading = false;
}

// Resolves the file part to one entry, once per part and entry revision;
// false without a hit.
bool resolve(App& a, std::string_view file, SymbolFile& sf, GotoCache& cache) {
    // Called before the comparison, so that a revision it changes is seen there.
    const auto& entries = cache.list(a);
    // A miss is remembered as well, so typing on after "@" does not rank the files again.
    if (sf.resolvedName == file && sf.resolvedRev == cache.rev) return sf.resolvedHit;
    sf.resolvedName = file;
    sf.resolvedRev = cache.rev;
    const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(file);
    const auto best = fuzzy::rankTopPruned(entries, 1, [&](const GotoFile& e, int64_t threshold) {
        return scoreGotoFile(q, e, threshold);
    });
    sf.resolvedHit = best && !best->empty();
    // Weak, so that a remembered hit does not keep a closed tab alive.
    sf.resolvedD = sf.resolvedHit ? best->front().tab : std::weak_ptr<Doc>();
    sf.resolvedPath = sf.resolvedHit ? best->front().path : std::string();
    return sf.resolvedHit;
}

void startRead(App& a, const std::shared_ptr<SymbolFile>& sf, const std::shared_ptr<Panel>& asker) {
    // Works in two halves: the step reads and parses using only its own copies, and the
    // continuation it returns, run back on the UI thread, is what writes to the SymbolFile and the
    // panel.
    auto step = [path = sf->path, gen = sf->gen, weakFile = std::weak_ptr(sf),
                 weakApp = a.weak_from_this(), weakPanel = std::weak_ptr(asker),
                 symbols = a.services().symbols.symbols]() -> platform::shell::Continuation {
        std::shared_ptr<editor::Buffer> buf = readSymbols(path);
        std::vector<Symbol> syms;
        // The language can be dereferenced, since readSymbols returns no buffer without one.
        if (buf && symbols) syms = symbols(*buf->Language(), buf->textAndVersion().first);
        return [=, buf = std::move(buf), syms = std::move(syms)]() mutable {
            const auto sf = weakFile.lock();
            // Typing "first@" and then "second@" starts two reads. The first ends with an older
            // generation and stops here, before it can clear the second's loading flag.
            if (!sf || sf->gen != gen || sf->path != path) return;
            sf->buf = std::move(buf);
            sf->syms = std::move(syms);
            // Cleared even without a buffer, so a refused file ends as no rows instead of loading
            // for good.
            sf->loading = false;
            const auto a = weakApp.lock();
            const auto p = weakPanel.lock();
            if (a && isOpen(*a, p.get())) p->stale = true;
        };
    };
    if (const auto& run = a.services().symbols.run)
        run(a, std::move(step));
    else
        platform::shell::background(opsOf(a).shell->poster(), std::move(step));
}

// The first 100 symbols in order for an empty part (or spaces only), else
// the best 100, a heading losing 2 per level below the first.
std::vector<Symbol> ranked(const std::vector<Symbol>& syms, std::string_view sym) {
    const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(sym);
    const bool spaces = q.ascii && std::ranges::all_of(sym, [](char c) { return c == ' '; });
    if (sym.empty() || spaces)
        return {syms.begin(), syms.begin() + std::min<std::ptrdiff_t>(kListed, syms.size())};
    const int64_t n = int64_t(q.lower.size());
    const auto scored = fuzzy::rankTopPruned(
        syms, kListed, [&](const Symbol& s, int64_t threshold) -> fuzzy::Score {
            // Level 1 loses nothing and level 3 loses 4; the max keeps a level of 0 from gaining
            // 2.
            const int64_t penalty = 2 * std::max(s.level - 1, 0);
            // Skips the match when the highest score possible cannot beat the threshold. For
            // "setup" against a five-letter name at level 3 the bound is 500 * 5 - 100 - 5 - 4 =
            // 2391, so a threshold of 2391 or more drops it. The penalty belongs in the bound
            // because the threshold is compared with scores already reduced by it.
            if (q.ascii && fuzzy::asciiMaskInfo(s.name).ascii &&
                threshold >= (n > 0 ? 500 * n - 100 : 0) - int64_t(s.name.size()) - penalty)
                return std::nullopt;
            const fuzzy::Score m = q.match(s.name);
            if (!m) return std::nullopt;
            return *m - penalty;
        });
    return scored.value_or(std::vector<Symbol>{});
}

// Shows the document and selects the symbol's name in it.
void showSymbol(App& a, const std::shared_ptr<Doc>& d, editor::Pos pos, int64_t n) {
    a.show(d);
    selectSymbol(*d, pos, n);
}

Item symbolRow(App& a, const Symbol& s, editor::Buffer& source, const std::shared_ptr<Doc>& target,
               const std::string& path) {
    Item row;
    // Two spaces per level below the first, so level 3 gets four. The ranking used the bare name,
    // so the indent does not affect it.
    row.label = std::string(2 * std::size_t(std::max(s.level - 1, 0)), ' ') + s.name;
    // Converted now, because the row does not keep the source buffer.
    const editor::Pos pos = source.Pos(s.at);
    const int64_t n = int64_t(s.name.size());
    const std::weak_ptr<App> weakApp = a.weak_from_this();
    const std::weak_ptr<Doc> weakDoc = target;
    row.pick = [weakApp, weakDoc, path, pos, n] {
        const auto w = weakApp.lock();
        if (!w) return;
        // A closed document can still be alive elsewhere, so it must also be in one of the
        // window's groups; otherwise the path is opened.
        if (const auto d = weakDoc.lock(); d && w->groupOf(d.get()))
            return showSymbol(*w, d, pos, n);
        if (path.empty()) return;
        // The selection waits in the callback and looks the document up by path again; if none is
        // found there, nothing is selected.
        open(*w, {path}, [path, pos, n](App& at) {
            if (const auto d = at.docAt(path)) showSymbol(at, d, pos, n);
        });
    };
    if (target && target == a.current()) {
        row.preview = [weakApp, weakDoc, pos, n] {
            const auto w = weakApp.lock();
            const auto d = weakDoc.lock();
            if (!w || !d) return;
            // Has to come before the selection moves, so that Escape can return to the earlier
            // one.
            keepPeek(*w, *d);
            selectSymbol(*d, pos, n);
        };
    }
    return row;
}

}  // namespace

Rows symbolList(App& a, std::string_view file, std::string_view sym,
                const std::shared_ptr<SymbolFile>& sf, GotoCache& cache,
                const std::shared_ptr<Panel>& asker) {
    // Without a file part this is the source. If there is no current document either, the path is
    // empty too and nothing is listed.
    std::shared_ptr<Doc> target = a.current();
    std::string path;
    if (!file.empty()) {
        if (!resolve(a, file, *sf, cache)) return std::nullopt;
        target = sf->resolvedD.lock();
        // A tab closed since: its file is read instead.
        if (target && !a.groupOf(target.get())) target.reset();
        path = sf->resolvedPath;
    }
    std::vector<Symbol> syms;
    std::shared_ptr<editor::Buffer> source;
    if (target) {
        if (!plainText(*target) || !target->state.Document) return std::nullopt;
        // A path, a running read or a buffer means the last source was a file; the reset then also
        // drops that read.
        if (sf->d.lock() != target || !sf->path.empty() || sf->loading || sf->buf)
            resetTo(*sf, target, {});
        // Asked on each listing rather than kept, so the symbols follow edits.
        if (const auto& cached = a.services().symbols.cachedSymbols) syms = cached(*target);
        source = target->state.Document;
    } else {
        if (path.empty()) return std::nullopt;
        // A live `d` means the last source was an open document. The reset leaves `d` expired, so
        // listing the same path again starts no second read.
        if (sf->path != path || !sf->d.expired()) {
            resetTo(*sf, nullptr, path);
            // Set before the read starts: a runner that finishes at once clears it, and setting it
            // afterwards would leave it on.
            sf->loading = true;
            startRead(a, sf, asker);
        }
        if (sf->loading) {
            if (asker) asker->loading = true;
            return std::nullopt;
        }
        // The read ended without a buffer; the file is not tried again until the source changes.
        if (!sf->buf) return std::nullopt;
        syms = sf->syms;
        source = sf->buf;
    }
    std::vector<Item> rows;
    for (const Symbol& s : ranked(syms, sym))
        rows.push_back(symbolRow(a, s, *source, target, target ? target->path : path));
    return rows;
}

std::shared_ptr<editor::Buffer> readSymbols(const std::string& path) {
    struct stat st {};
    // Checked before anything is read; a file of exactly the limit passes.
    if (::stat(path.c_str(), &st) != 0 || st.st_size > kMaxSymbolFile) return nullptr;
    const editor::Language* language = editor::LanguageFor(path);
    if (language == nullptr) return nullptr;
    auto read = readOpenWithStamp(path, Stamp{});
    if (!read || read->kind != DocKind::text || read->folded) return nullptr;
    auto buf = editor::NewBuffer(std::move(read->bytes));
    buf->SetLanguage(language);
    return buf;
}

void selectSymbol(Doc& d, editor::Pos p, int64_t n) {
    d.state.GoTo(p);
    // Read back rather than worked out from `p`, so the selection starts where the caret really
    // landed.
    const int64_t caret = d.state.Cursor();
    d.state.Select(caret, caret + n);
}

}  // namespace tolva::app::panel
