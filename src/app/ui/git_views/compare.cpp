/*
 * Builds comparisons of a document with another tab, a file, a given text or its own saved text,
 * and opens them as tabs. The builders fill in only the old side; `compare` is the shared last
 * step, which refuses equal texts, attaches the document's live buffer as the new side and adds
 * the tab. The picker turns open tabs and project files into rows that end in `compare` or
 * `compareFile`. Callbacks and background work hold windows and documents weakly and do nothing
 * once either is gone.
 */
#include "app/ui/git_views/compare.h"

#include "app/messages.h"
#include "app/model/files/line_endings.h"
#include "app/model/files/text_decoding.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/notices.h"
#include "app/services/commands/window_ops.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/git/branch_host.h"
#include "app/services/opening/open.h"
#include "app/services/opening/read_open.h"
#include "app/services/project/project_slots.h"
#include "app/services/slots/services.h"
#include "app/ui/panel/goto_files.h"
#include "editor/syntax/languages.h"
#include "platform/shell/background.h"
#include "platform/sys/files.h"

namespace tolva::app::git {
namespace {

// Caps both the unfiltered and the ranked list, since a project can hold far more files than a
// picker can use.
constexpr int kCandidates = 100;

std::string displayPath(App& a, std::string_view path) {
    const project::Project* p = panel::projectOf(a);
    return p ? p->rel(path) : std::string(path);
}

bool plainText(const Doc& d) {
    // The kind alone is not enough: a tab with an attached view is turned away as well, since its
    // buffer is not what the user sees.
    return d.kind == DocKind::text && !d.comparison && !d.commit && !d.results && !d.preview;
}

std::shared_ptr<Comparison> made(Doc& src, std::shared_ptr<editor::Buffer> old) {
    auto cmp = std::make_shared<Comparison>();
    // `src` must be owned by a `shared_ptr`, otherwise this reference is empty and `compare` opens
    // nothing. The new side stays unset until then.
    cmp->src = src.weak_from_this();
    cmp->diff.Old = std::move(old);
    return cmp;
}

// The file's text as a buffer with its breaks read as the open road reads
// them; none with the error when it cannot be read.
Result<std::shared_ptr<editor::Buffer>> readBuffer(const std::string& path,
                                                   const std::string& fallback) {
    auto got = readOpenWithStamp(path, Stamp{});
    if (!got) return std::unexpected(got.error());
    // A reader result with `folded` brings its text and line ends ready for the buffer. Otherwise
    // the raw bytes are decoded, with `fallback` as the encoding to fall back on, and split here.
    if (got->folded) return editor::NewBuffer(std::move(got->folded->text), got->folded->ends);
    SplitText split = splitLines(openText(got->bytes, fallback).text);
    return editor::NewBuffer(std::move(split.text));
}

}  // namespace

std::string Comparison::title() const {
    const Messages m;
    // The source's name is asked for each time, so a rename shows in the title, while `oldName`
    // stays as it was at opening. A source that is gone gives an empty name.
    const auto s = src.lock();
    const std::string name = s ? s->name(m) : std::string();
    if (unsaved) return TabUnsavedChanges(name);
    return oldName + " ↔ " + name;
}

bool Comparison::shows(const Doc& d) const {
    // An expired side locks to null, which never equals the address of `d`, so a missing old tab
    // matches nothing.
    return src.lock().get() == &d || old.lock().get() == &d;
}

std::shared_ptr<Comparison> docsComparison(Doc& src, Doc& other) {
    // The buffer is shared and not copied, so edits in the other tab reach the old side of the
    // comparison.
    auto cmp = made(src, other.state.Document);
    cmp->old = other.weak_from_this();
    cmp->oldName = other.name(Messages{});
    cmp->oldPath = other.path;
    return cmp;
}

std::shared_ptr<Comparison> textComparison(Doc& src, std::string text, std::string name,
                                           std::string path, const editor::Language* language) {
    SplitText split = splitLines(std::move(text));
    auto buf = editor::NewBuffer(std::move(split.text));
    buf->SetLanguage(language);
    auto cmp = made(src, std::move(buf));
    cmp->oldName = std::move(name);
    cmp->oldPath = std::move(path);
    return cmp;
}

std::shared_ptr<Comparison> unsavedComparison(Doc& src) {
    // The saved text gets a buffer of its own, apart from the document's; `diskChanged` refills it
    // later.
    auto buf = editor::NewBuffer(src.saved.String());
    buf->SetLanguage(src.state.Document->Language());
    auto cmp = made(src, std::move(buf));
    cmp->oldName = src.name(Messages{});
    cmp->oldPath = src.path;
    cmp->unsaved = true;
    cmp->diff.Layout = editor::DiffLayout::unified;
    cmp->diff.HunkActions = true;
    return cmp;
}

std::shared_ptr<Doc> compare(App& a, const std::shared_ptr<Comparison>& cmp) {
    const auto src = cmp->src.lock();
    if (!src || !cmp->diff.Old) return nullptr;
    const editor::Snapshot oldText = cmp->diff.Old->Snapshot();
    const editor::Snapshot newText = src->state.Document->Snapshot();
    // Checked before anything is attached or added, so equal texts leave the window's tabs as they
    // were.
    if (sameTextDiff(oldText, 0, newText).equal) {
        window::notify(a, StatusNoDifferences());
        return nullptr;
    }
    // This is the document's own buffer, so typing in the comparison edits the document itself.
    cmp->diff.New = src->state.Document;
    cmp->diff.Editable = true;
    std::shared_ptr<Doc> tab = newDoc("", "");
    tab->kind = DocKind::comparison;
    tab->comparison = cmp;
    a.groups[static_cast<size_t>(a.focus)]->docs.push_back(tab);
    a.show(tab);
    return tab;
}

void compareFile(App& a, const std::shared_ptr<Doc>& src, const std::string& path) {
    // An open tab is preferred because it may hold unsaved edits. When `path` is the source's own
    // file the check fails on purpose of `open != src`, and the text on disk is read and compared
    // with the buffer.
    if (const auto open = a.docAt(path); open && open != src && plainText(*open)) {
        compare(a, docsComparison(*src, *open));
        return;
    }
    // Looked up before the task starts, because it needs the window, which the task may only touch
    // again in its continuation.
    const std::string fallback = a.services().open.fallbackEncoding(a);
    platform::shell::background(
        opsOf(a).git->poster(),
        [weakApp = a.weak_from_this(), weakSrc = std::weak_ptr(src), path,
         fallback]() -> platform::shell::Continuation {
            // A failure travels inside `buf` to the continuation, where the window can show it.
            auto buf = readBuffer(path, fallback);
            return [weakApp, weakSrc, path, buf = std::move(buf)]() mutable {
                const auto a = weakApp.lock();
                const auto src = weakSrc.lock();
                // When the window or the document is gone the result is dropped, a read error
                // included.
                if (!a || !src) return;
                if (!buf) {
                    if (a->services().open.showError)
                        a->services().open.showError(
                            *a, DialogUnableToOpen(platform::sys::baseName(path)),
                            buf.error().message);
                    return;
                }
                (*buf)->SetLanguage(editor::LanguageFor(path));
                auto cmp = made(*src, std::move(*buf));
                cmp->oldName = platform::sys::baseName(path);
                cmp->oldPath = path;
                compare(*a, cmp);
            };
        });
}

void promptCompare(App& a, const std::shared_ptr<Doc>& src) {
    if (!a.services().open.openDialog) return;
    a.services().open.openDialog(a, [weakApp = a.weak_from_this(),
                                     weakSrc = std::weak_ptr(src)](std::vector<std::string> paths) {
        const auto a = weakApp.lock();
        const auto src = weakSrc.lock();
        // An empty choice ends here without a comparison; of several chosen files the first is
        // used.
        if (a && src && !paths.empty()) compareFile(*a, src, paths.front());
    });
}

std::vector<Item> compareCandidates(App& a, const std::shared_ptr<Doc>& src,
                                    std::string_view query) {
    // Paths already covered by the source or by a listed tab. With src/a.cpp as the source and
    // src/b.cpp open, the project's entries for both are left out, so b.cpp appears once, as a
    // tab.
    std::vector<std::string> excluded;
    if (!src->path.empty()) excluded.push_back(src->path);
    std::vector<project::GotoFile> list;
    const Messages m;
    for (const std::shared_ptr<Doc>& d : a.mru) {
        if (d == src || !plainText(*d)) continue;
        // An untitled document has no path, so its detail stays empty; it can still be picked
        // through its tab.
        list.push_back(
            panel::gotoFileOf(d->path, d->name(m), d->path.empty() ? "" : displayPath(a, d->path)));
        // Marks the entry as an open tab; the rows built below choose their action by it.
        list.back().tab = d;
        if (!d->path.empty()) excluded.push_back(d->path);
    }
    if (project::Project* p = panel::projectOf(a)) {
        for (const project::GotoFile& f : panel::cachedGotoFiles(*p))
            if (std::ranges::find(excluded, f.path) == excluded.end()) list.push_back(f);
    }
    if (query.empty()) {
        // Open tabs stand first in the list, so this cut drops project files before it drops tabs.
        if (list.size() > kCandidates) list.resize(kCandidates);
    } else {
        const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(query);
        // Ranks tabs and files together, so a well matching file can come before a recent tab. If
        // ranking gives no result, the picker simply has no candidates.
        list = fuzzy::rankTopPruned(list, kCandidates,
                                    [&](const project::GotoFile& e, int64_t threshold) {
                                        return panel::scoreGotoFile(q, e, threshold);
                                    })
                   .value_or(std::vector<project::GotoFile>{});
    }
    std::vector<Item> items;
    for (project::GotoFile& f : list) {
        Item it{.label = f.label, .detail = f.detail};
        const std::weak_ptr<App> weakApp = a.weak_from_this();
        const std::weak_ptr<Doc> weakSrc = src;
        if (const auto tab = f.tab.lock()) {
            it.hint = PanelOpenTab();
            // The row keeps a weak reference and locks it again when picked, because the tab can
            // close while the picker is open.
            it.pick = [weakApp, weakSrc, other = f.tab] {
                const auto a = weakApp.lock();
                const auto s = weakSrc.lock();
                const auto o = other.lock();
                if (a && s && o) compare(*a, docsComparison(*s, *o));
            };
        } else {
            it.pick = [weakApp, weakSrc, path = f.path] {
                const auto a = weakApp.lock();
                const auto s = weakSrc.lock();
                if (a && s) compareFile(*a, s, path);
            };
        }
        items.push_back(std::move(it));
    }
    return items;
}

Panel comparePicker(App& a, const std::shared_ptr<Doc>& src) {
    if (const auto host = project::hostOf(a)) project::indexFolders(host);
    Panel p;
    p.placeholder = PanelCompareWith(src->name(Messages{}));
    p.stale = true;
    p.list = [weakApp = a.weak_from_this(), weakSrc = std::weak_ptr(src)](
                 std::string_view query) -> std::optional<std::vector<Item>> {
        const auto a = weakApp.lock();
        const auto src = weakSrc.lock();
        // A closed window or document gives no list at all, as opposed to a list without rows.
        if (!a || !src) return std::nullopt;
        Item browse{.label = PanelBrowseFiles(), .detail = PanelBrowseFilesDetail()};
        browse.pick = [weakApp, weakSrc] {
            const auto a = weakApp.lock();
            const auto s = weakSrc.lock();
            if (a && s) promptCompare(*a, s);
        };
        std::vector<Item> rows = compareCandidates(*a, src, query);
        // Without a query, browsing is offered first. With one it goes last, below the matches, so
        // even a query that matches nothing leaves one row to pick.
        if (query.empty()) {
            rows.insert(rows.begin(), std::move(browse));
        } else {
            rows.push_back(std::move(browse));
        }
        return rows;
    };
    return p;
}

void diskChanged(Tolva& t, const Doc& d) {
    // Goes through every window, because a comparison need not sit in the same window as its
    // document.
    for (const std::shared_ptr<App>& a : t.wins)
        for (const std::shared_ptr<Doc>& tab : a->allDocs()) {
            Comparison* cmp = comparisonOf(*tab);
            // The old buffer is refilled in place, so the diff keeps pointing at the same object.
            // Comparisons with files or other tabs are left alone.
            if (cmp && cmp->unsaved && cmp->src.lock().get() == &d && cmp->diff.Old)
                cmp->diff.Old->Reset(d.saved.String());
        }
}

Comparison* comparisonOf(const Doc& d) {
    return dynamic_cast<Comparison*>(d.comparison.get());
}

}  // namespace tolva::app::git
